#include "Unicode/CharacterProperties.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace Unicode {

namespace {

bool inCategories(char32_t c, uint32_t mask)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & mask) != 0;
}

} // namespace

bool isWhiteSpace(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool isLetter(char32_t c)
{
    return inCategories(c, U_GC_L_MASK);
}

bool isMark(char32_t c)
{
    return inCategories(c, U_GC_M_MASK);
}

bool isNumber(char32_t c)
{
    return inCategories(c, U_GC_N_MASK);
}

bool isNumeric(char32_t c)
{
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isLowercaseLetter(char32_t c)
{
    return inCategories(c, U_GC_LL_MASK);
}

bool isUppercaseOrTitlecaseLetter(char32_t c)
{
    return inCategories(c, U_GC_LU_MASK | U_GC_LT_MASK);
}

bool isBlank(char32_t c)
{
    return c == U'\t' || inCategories(c, U_GC_ZS_MASK);
}

namespace {

using CaseMapping = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// Full case mapping with the root locale; ASCII needs no tables, and most text is ASCII.
std::u16string mapCase(std::u16string_view text, CaseMapping mapping, char16_t asciiFirst, char16_t asciiLast, int asciiShift)
{
    bool ascii = true;
    for (char16_t u : text) {
        if (u >= 0x80) {
            ascii = false;
            break;
        }
    }
    std::u16string out(text);
    if (ascii) {
        for (char16_t& u : out) {
            if (u >= asciiFirst && u <= asciiLast)
                u = static_cast<char16_t>(u + asciiShift);
        }
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    const auto length = static_cast<int32_t>(text.size());
    out.resize(static_cast<size_t>(length) * 3 + 4);
    const int32_t written = mapping(out.data(), static_cast<int32_t>(out.size()), text.data(), length, "", &status);
    if (U_FAILURE(status))
        return std::u16string(text);
    out.resize(static_cast<size_t>(written));
    return out;
}

} // namespace

std::u16string toLower(std::u16string_view text)
{
    return mapCase(text, u_strToLower, u'A', u'Z', 32);
}

std::u16string toUpper(std::u16string_view text)
{
    return mapCase(text, u_strToUpper, u'a', u'z', -32);
}

char32_t firstScalar(std::u16string_view text)
{
    if (text.empty())
        return 0xFFFF;
    UChar32 c = 0;
    int32_t i = 0;
    U16_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
    return static_cast<char32_t>(c);
}

} // namespace Unicode
