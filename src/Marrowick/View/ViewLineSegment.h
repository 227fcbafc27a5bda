#pragma once

#include "Marrowick/View/TextAttributes.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace Marrowick {

// One horizontal piece of a drawn row whose characters all take the same number of columns.
// Character n of the segment is the text of one cell (a scalar or a whole grapheme cluster, or a
// space standing in for an empty or custom-drawn cell) and occupies the columns
// column + n x columnWidth up to column + (n + 1) x columnWidth - 1. Drawing maps every glyph back
// to the character whose text produced it, so clusters that shape to several glyphs stay in
// their cell.
struct ViewLineSegment {
    // One attribute run: a stretch of the string with the attributes of the cells it came from.
    struct Run {
        qsizetype start = 0; // UTF-16 offset into `string`
        qsizetype length = 0;
        std::int64_t firstCharacter = 0; // index of its first character (cell group)
        std::int64_t characterSpan = 0; // characters it covers
        std::shared_ptr<const TextAttributes> attributes;
    };

    // The segment's text and its runs in order; every UTF-16 unit belongs to exactly one run.
    struct AttributedString {
        QString string;
        std::vector<Run> runs;
        // Where each character's text starts in `string`, one entry per character.
        std::vector<qsizetype> characterStarts;

        bool isEmpty() const { return string.isEmpty(); }
        std::int64_t characters() const { return static_cast<std::int64_t>(characterStarts.size()); }
        // The text of character n.
        QStringView character(std::int64_t n) const
        {
            const auto index = static_cast<std::size_t>(n);
            const qsizetype begin = characterStarts[index];
            const qsizetype end = index + 1 < characterStarts.size() ? characterStarts[index + 1] : string.size();
            return QStringView(string).mid(begin, end - begin);
        }
    };

    std::int64_t column = 0;
    std::int64_t columnWidth = 1;
    // Attributed pieces appended (one per run, one per stand-in space).
    std::int64_t characterCount = 0;
    AttributedString attributedString;
};

} // namespace Marrowick
