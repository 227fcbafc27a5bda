#include "Marrowick/Core/CharSets.h"

#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include <string>
#include <string_view>

using namespace Marrowick;

namespace {

// Prints `text` byte by byte through `charset`, the way single bytes reach the screen.
std::u32string print(const std::optional<CharSets::Table>& charset, std::string_view text)
{
    std::u32string out;
    for (const char c : text)
        out.push_back(CharSets::translate(charset, static_cast<std::uint8_t>(c)));
    return out;
}

std::string unicodeName(char32_t c)
{
    char name[128];
    UErrorCode status = U_ZERO_ERROR;
    u_charName(static_cast<UChar32>(c), U_UNICODE_CHAR_NAME, name, sizeof name, &status);
    return U_SUCCESS(status) ? name : "";
}

} // namespace

TEST(CharSets, LineDrawingPrintsBoxCharacters)
{
    const auto dec = CharSets::table('0');
    ASSERT_TRUE(dec);
    EXPECT_EQ(print(dec, "lqqk"), U"┌──┐");
    EXPECT_EQ(print(dec, "x x"), U"│ │");
    EXPECT_EQ(print(dec, "mqqj"), U"└──┘");
    // Bytes below the graphics range are not keys and print as themselves.
    EXPECT_EQ(print(dec, "AZ_"), U"AZ_");
    EXPECT_EQ(CharSets::table('2'), dec);
}

// Checks every code point of the special-graphics set against its Unicode character name, an
// independent record of what each glyph is.
TEST(CharSets, SpecialGraphicsCodePointsNameTheRightGlyphs)
{
    const std::pair<std::uint8_t, const char*> expected[] = {
        { 0x60, "BLACK DIAMOND" },
        { 0x61, "MEDIUM SHADE" },
        { 0x62, "SYMBOL FOR HORIZONTAL TABULATION" },
        { 0x63, "SYMBOL FOR FORM FEED" },
        { 0x64, "SYMBOL FOR CARRIAGE RETURN" },
        { 0x65, "SYMBOL FOR LINE FEED" },
        { 0x66, "DEGREE SIGN" },
        { 0x67, "PLUS-MINUS SIGN" },
        { 0x68, "SYMBOL FOR NEWLINE" },
        { 0x69, "SYMBOL FOR VERTICAL TABULATION" },
        { 0x6A, "BOX DRAWINGS LIGHT UP AND LEFT" },
        { 0x6B, "BOX DRAWINGS LIGHT DOWN AND LEFT" },
        { 0x6C, "BOX DRAWINGS LIGHT DOWN AND RIGHT" },
        { 0x6D, "BOX DRAWINGS LIGHT UP AND RIGHT" },
        { 0x6E, "BOX DRAWINGS LIGHT VERTICAL AND HORIZONTAL" },
        { 0x6F, "HORIZONTAL SCAN LINE-1" },
        { 0x70, "HORIZONTAL SCAN LINE-3" },
        { 0x71, "BOX DRAWINGS LIGHT HORIZONTAL" },
        { 0x72, "HORIZONTAL SCAN LINE-7" },
        { 0x73, "HORIZONTAL SCAN LINE-9" },
        { 0x74, "BOX DRAWINGS LIGHT VERTICAL AND RIGHT" },
        { 0x75, "BOX DRAWINGS LIGHT VERTICAL AND LEFT" },
        { 0x76, "BOX DRAWINGS LIGHT UP AND HORIZONTAL" },
        { 0x77, "BOX DRAWINGS LIGHT DOWN AND HORIZONTAL" },
        { 0x78, "BOX DRAWINGS LIGHT VERTICAL" },
        { 0x79, "LESS-THAN OR EQUAL TO" },
        { 0x7A, "GREATER-THAN OR EQUAL TO" },
        { 0x7B, "GREEK SMALL LETTER PI" },
        { 0x7C, "NOT EQUAL TO" },
        { 0x7D, "POUND SIGN" },
        { 0x7E, "MIDDLE DOT" },
    };
    const CharSets::Table& dec = CharSets::decSpecialGraphics;
    EXPECT_EQ(dec.count(), std::size(expected));
    for (const auto& [byte, name] : expected) {
        const auto mapped = dec.lookup(byte);
        ASSERT_TRUE(mapped) << std::hex << int(byte);
        EXPECT_EQ(unicodeName(*mapped), name) << std::hex << int(byte);
    }
}

// The twelve bytes a national set may replace, printed through each set. These are the ISO 646
// national variants (and DEC's own NRCS choices for Dutch, Swiss and the French sets).
TEST(CharSets, NationalSetsReplaceTheirBytes)
{
    constexpr std::string_view bytes = "#@[\\]^_`{|}~";
    const std::pair<const char*, std::u32string_view> rows[] = {
        { "A", U"£@[\\]^_`{|}~" },
        { "B", U"#@[\\]^_`{|}~" },
        { "4", U"£¾ĳ½|^_`¨f¼´" },
        { "5C", U"#@ÄÖÅÜ_éäöåü" },
        { "6E", U"#ÄÆØÅÜ_äæøåü" },
        { "7H", U"#ÉÄÖÅÜ_éäöåü" },
        { "=", U"ùàéçêîèôäöüû" },
        { "K", U"#§ÄÖÜ^_`äöüß" },
        { "Q", U"#àâçêî_ôéùèû" },
        { "R", U"£à°ç§^_`éùè¨" },
        { "Y", U"£§°çé^_ùàòèì" },
        { "Z", U"£§¡Ñ¿^_`°ñç~" },
    };
    for (const auto& [designators, printed] : rows) {
        for (const char* d = designators; *d; ++d) {
            const auto table = CharSets::table(static_cast<std::uint8_t>(*d));
            ASSERT_TRUE(table) << *d;
            EXPECT_EQ(print(table, bytes), printed) << "designator " << *d;
            // Nothing outside the twelve bytes is touched.
            EXPECT_EQ(print(table, "AZaz09$"), U"AZaz09$") << "designator " << *d;
        }
    }
    EXPECT_TRUE(CharSets::unitedStates.isEmpty());
    EXPECT_EQ(CharSets::dutch.count(), 9u);
    EXPECT_EQ(CharSets::swiss.count(), 12u);
}

TEST(CharSets, OnlyKnownDesignatorsHaveTables)
{
    const std::string_view known = "02AB45C6E7H=KQRYZ";
    for (int b = 0; b < 256; ++b) {
        const bool expected = b < 0x80 && known.find(static_cast<char>(b)) != std::string_view::npos;
        EXPECT_EQ(CharSets::table(static_cast<std::uint8_t>(b)).has_value(), expected) << std::hex << b;
    }
    // Designators on one row share one table; different sets stay apart.
    EXPECT_EQ(CharSets::table('5'), CharSets::table('C'));
    EXPECT_EQ(CharSets::table('7'), CharSets::table('H'));
    EXPECT_NE(CharSets::table('5'), CharSets::table('7')); // Finnish and Swedish differ only at '@'
    EXPECT_EQ(CharSets::Table {}, CharSets::unitedStates);
}

TEST(CharSets, IntermediatesChooseTheGSet)
{
    const std::pair<char, int> slots[] = { { '(', 0 }, { ')', 1 }, { '*', 2 }, { '+', 3 }, { '-', 1 }, { '.', 2 }, { '/', 3 } };
    for (const auto& [intermediate, slot] : slots)
        EXPECT_EQ(CharSets::designationSlot(static_cast<std::uint8_t>(intermediate)), slot) << intermediate;
    for (const char other : { ',', '$', '%', '!', ' ', '#', '0' })
        EXPECT_FALSE(CharSets::designationSlot(static_cast<std::uint8_t>(other))) << other;
}

TEST(CharSets, TranslationLeavesNonKeysAndHighBytesAlone)
{
    // Without a set nothing is translated, even bytes the graphics set would map.
    EXPECT_EQ(print(std::nullopt, "lqqk#"), U"lqqk#");
    // The empty United States set is present but maps nothing.
    EXPECT_EQ(print(CharSets::unitedStates, "lqqk#"), U"lqqk#");
    // DEL and bytes from 0x80 up are never translated, whatever the set.
    for (const std::uint8_t b : { std::uint8_t { 0x7F }, std::uint8_t { 0x80 }, std::uint8_t { 0xC3 }, std::uint8_t { 0xE9 }, std::uint8_t { 0xFF } }) {
        EXPECT_EQ(CharSets::translate(CharSets::decSpecialGraphics, b), b);
        EXPECT_FALSE(CharSets::decSpecialGraphics.contains(b));
    }
}
