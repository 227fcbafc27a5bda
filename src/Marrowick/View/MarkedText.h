#pragma once

#include <QList>
#include <QString>
#include <QTextLayout>

#include <algorithm>
#include <cstdint>

namespace Marrowick {

// Text an input method is composing, with the formats it marked on it (clauses, the converted
// part). Positions are UTF-16 code units.
struct MarkedText {
    QString text;
    QList<QTextLayout::FormatRange> formats;

    std::int64_t length() const { return text.size(); }

    // The part from `location` of `length` units, with the formats that overlap it moved along.
    MarkedText mid(std::int64_t location, std::int64_t length) const
    {
        MarkedText part { text.mid(static_cast<qsizetype>(location), static_cast<qsizetype>(length)), {} };
        const auto end = location + length;
        for (const auto& range : formats) {
            const auto start = std::max<std::int64_t>(range.start, location);
            const auto stop = std::min<std::int64_t>(range.start + range.length, end);
            if (stop > start)
                part.formats.append({ static_cast<int>(start - location), static_cast<int>(stop - start), range.format });
        }
        return part;
    }
};

} // namespace Marrowick
