#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Marrowick::Utf16 {

// Conversions between the engine's UTF-8 texts and the UTF-16 that ICU's regular expressions and
// grapheme segmentation work on. Ill-formed input becomes U+FFFD.
std::u16string fromUtf8(std::string_view text);
std::string toUtf8(std::u16string_view text);

// Appends one Unicode scalar (a valid scalar value) as one or two code units.
void appendScalar(std::u16string& text, char32_t scalar);

// The first scalar of UTF-16 text; U+0000 for empty text.
char32_t firstScalar(std::u16string_view text);

} // namespace Marrowick::Utf16
