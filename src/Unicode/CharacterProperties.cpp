/*
 * Answers questions about characters from ICU's property data and changes the case of UTF-16 text.
 * The category tests share one mask check, and both case conversions share one routine with a
 * quick path for ASCII. The single-unit lower-casing reads a table of 256 blocks of 256 entries; a
 * block is computed on its first lookup, published atomically and then shared by all threads.
 */
#include "Unicode/CharacterProperties.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <array>
#include <atomic>
#include <memory>

namespace Unicode {

namespace {

bool inCategories(char32_t c, uint32_t mask)
{
    // The macro turns the character's category into a single bit, so one AND tests several
    // categories at once.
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
    // Wider than the N* categories: the ideograph U+4E00 is a letter by category yet has a numeric
    // type.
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
            // Only letters of the opposite case move: 'A' (65) plus 32 is 'a' (97), and digits and
            // punctuation stay as they are.
            if (u >= asciiFirst && u <= asciiLast)
                u = static_cast<char16_t>(u + asciiShift);
        }
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    const auto length = static_cast<int32_t>(text.size());
    // Full mapping can turn one unit into as many as three, as upper-casing U+0390 does, so the
    // buffer is sized for that worst case.
    out.resize(static_cast<size_t>(length) * 3 + 4);
    const int32_t written = mapping(out.data(), static_cast<int32_t>(out.size()), text.data(), length, "", &status);
    // A failed mapping gives back the text unchanged rather than a partial result.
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

namespace {

using StandaloneBlock = std::array<char16_t, 256>;

bool standsAlone(UChar32 c)
{
    switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_OTHER:
    case U_GCB_CONTROL:
    case U_GCB_LF:
        return true;
    // Classes that can join a neighbour, such as Extend or the Hangul syllable types, end up here.
    default:
        return false;
    }
}

char16_t computeStandaloneLower(char16_t u)
{
    // Surrogates pair up; final sigma depends on its neighbours; CR joins a following LF.
    if (U16_IS_SURROGATE(u) || u == 0x3a3 || u == u'\r' || !standsAlone(u))
        return 0;
    UChar lower[4];
    UErrorCode status = U_ZERO_ERROR;
    const UChar one = u;
    // Requiring a length of 1 rejects U+0130, whose lower case is an "i" followed by a combining
    // dot.
    if (u_strToLower(lower, 4, &one, 1, "", &status) != 1 || U_FAILURE(status) || U16_IS_SURROGATE(lower[0]))
        return 0;
    // The lower-case unit is tested as well as the original. A quick-check answer of "maybe" is
    // refused too, since such a character can compose with the one before it.
    if (!standsAlone(lower[0]) || u_getCombiningClass(lower[0]) != 0
        || u_getIntPropertyValue(lower[0], UCHAR_NFC_QUICK_CHECK) != UNORM_YES)
        return 0;
    return lower[0];
}

const StandaloneBlock& standaloneBlock(unsigned index)
{
    static std::array<std::atomic<const StandaloneBlock*>, 256> blocks {};
    // Acquire pairs with the release in the exchange below, so a thread that sees the pointer also
    // sees the filled entries.
    if (const StandaloneBlock* block = blocks[index].load(std::memory_order_acquire))
        return *block;
    auto made = std::make_unique<StandaloneBlock>();
    for (unsigned low = 0; low < 256; ++low)
        (*made)[low] = computeStandaloneLower(char16_t(index << 8 | low));
    // Two threads may fill the same block; the first kept, the same either way. Kept for the
    // process's life.
    const StandaloneBlock* expected = nullptr;
    if (blocks[index].compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
        return *made.release();
    // The exchange failed, so expected now holds the other thread's block, and this thread's copy
    // is freed on return.
    return *expected;
}

} // namespace

char16_t standaloneLower(char16_t u)
{
    // The high byte picks the block and the low byte the entry: 0x0141 is entry 0x41 of block 1.
    return standaloneBlock(u >> 8)[u & 0xff];
}

char32_t firstScalar(std::u16string_view text)
{
    if (text.empty())
        return 0xFFFF;
    UChar32 c = 0;
    int32_t i = 0;
    // Joins a surrogate pair into one scalar; the length keeps it from reading past a lead
    // surrogate at the end.
    U16_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
    return static_cast<char32_t>(c);
}

} // namespace Unicode
