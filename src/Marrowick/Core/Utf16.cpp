/*
 * Converts between UTF-8 and UTF-16 by way of ICU strings, and writes or reads single scalars with
 * ICU's surrogate macros.
 */
#include "Marrowick/Core/Utf16.h"

#include <unicode/unistr.h>
#include <unicode/utf16.h>

namespace Marrowick::Utf16 {

std::u16string fromUtf8(std::string_view text)
{
    const icu::UnicodeString converted = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    return std::u16string(converted.getBuffer(), static_cast<std::size_t>(converted.length()));
}

std::string toUtf8(std::u16string_view text)
{
    std::string converted;
    // The false flag says the text need not end in NUL; this constructor aliases the caller's
    // buffer, so the UTF-16 is not copied before it is converted.
    icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(converted);
    return converted;
}

void appendScalar(std::u16string& text, char32_t scalar)
{
    if (scalar <= 0xFFFF) {
        text.push_back(static_cast<char16_t>(scalar));
    } else {
        // Above U+FFFF a surrogate pair is needed: U+1F600 becomes D83D DE00.
        text.push_back(static_cast<char16_t>(U16_LEAD(scalar)));
        text.push_back(static_cast<char16_t>(U16_TRAIL(scalar)));
    }
}

char32_t firstScalar(std::u16string_view text)
{
    if (text.empty())
        return 0;
    UChar32 scalar = 0;
    std::size_t index = 0;
    U16_NEXT(text.data(), index, text.size(), scalar);
    return static_cast<char32_t>(scalar);
}

} // namespace Marrowick::Utf16
