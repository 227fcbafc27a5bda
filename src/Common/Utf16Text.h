#pragma once

#include <QString>

#include <string_view>

namespace Common {

// UTF-16 code units as a QString, each kept: QString::fromUtf16 and fromStdU16String take a
// leading U+FEFF for a byte order mark and drop it, which changes a user's text.
inline QString qStringFromUtf16(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

} // namespace Common
