#pragma once

#include <string>
#include <string_view>

namespace Unicode {

// Character properties from ICU's data, for scalars (a lone surrogate is its own scalar here).
// Editing rules test single UTF-16 units or a grapheme's first scalar with these.

// Unicode White_Space, line breaks included.
bool isWhiteSpace(char32_t c);
// General category L* (letters).
bool isLetter(char32_t c);
// General category M* (combining marks).
bool isMark(char32_t c);
// General category N* (numbers of every kind).
bool isNumber(char32_t c);
// The Numeric_Type property is set: digits, decimals and other numeric characters.
bool isNumeric(char32_t c);
// General category Ll.
bool isLowercaseLetter(char32_t c);
// General categories Lu and Lt.
bool isUppercaseOrTitlecaseLetter(char32_t c);
// White space that is not a line break: the space separators (Zs) and the tab.
bool isBlank(char32_t c);

// Full lower-casing with the root locale (one scalar may become several, as U+0130 does).
std::u16string toLower(std::u16string_view text);
// Full upper-casing with the root locale (ß becomes SS).
std::u16string toUpper(std::u16string_view text);

// The full root-locale lower case of a basic-plane code unit when that is one code unit which is
// composed (NFC) and a grapheme cluster of its own whatever stands beside it; 0 otherwise. A text of
// such units lower-cases and composes unit by unit, each unit a cluster. Read from a table filled
// block by block on first use; safe from any thread.
char16_t standaloneLower(char16_t u);

// The first scalar of a text (a lone surrogate stands for itself); U+FFFF for empty text.
char32_t firstScalar(std::u16string_view text);

} // namespace Unicode
