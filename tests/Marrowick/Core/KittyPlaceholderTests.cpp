// Unicode placeholder cells: the diacritics table and resolving a cell's image, placement,
// row and column.
#include "Marrowick/Core/KittyPlaceholderCell.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Marrowick;

namespace {

// Encodes by hand so that the cases below can spell a cell's text as scalars. The size of a scalar
// picks one to four bytes: 0x10EEEE takes the last branch and becomes F4 8E BB AE. Surrogates and
// values above 0x10FFFF are not rejected, so callers must pass valid scalars.
std::string utf8(const std::u32string& scalars)
{
    std::string out;
    for (const char32_t c : scalars) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The foreground colour carries the image id and the underline colour the placement id. Leaving
// the underline out is not the same as passing the default colour, but the cases below expect
// placement 0 from both.
Attribute colours(Attribute::Color foreground, std::optional<Attribute::Color> underline = std::nullopt)
{
    return Attribute(foreground, Attribute::Color::defaultColor(), CharacterStyle {}, UnderlineStyle::none, underline);
}

// Gives the mark that stands for a number: d(3) as the first mark after the placeholder means row
// 3. No bound is checked here, so the position must stay below 297.
char32_t d(std::size_t position)
{
    return KittyPlaceholderCell::diacritics()[position];
}

} // namespace

TEST(KittyPlaceholderDiacritics, AreTheUnicodeSixMarksLessTheExcludedOnes)
{
    const auto& table = KittyPlaceholderCell::diacritics();
    ASSERT_EQ(table.size(), 297u);
    EXPECT_EQ((std::vector<char32_t>(table.begin(), table.begin() + 6)), (std::vector<char32_t> { 0x305, 0x30D, 0x30E, 0x310, 0x312, 0x33D }));
    EXPECT_EQ((std::vector<char32_t>(table.end() - 3, table.end())), (std::vector<char32_t> { 0x1D242, 0x1D243, 0x1D244 }));
    // The index counts from 0, so the last of 297 marks is 296. 0x301 is a combining mark but not
    // in the table, and must give no index rather than 0, which is a real row or column.
    EXPECT_EQ(KittyPlaceholderCell::kittyPlaceholderDiacriticIndex(0x1D244), 296);
    EXPECT_FALSE(KittyPlaceholderCell::kittyPlaceholderDiacriticIndex(0x301));

    // Derived again from the Unicode data files (Debian's unicode-data).
    std::ifstream data("/usr/share/unicode/UnicodeData.txt");
    std::ifstream ages("/usr/share/unicode/DerivedAge.txt");
    // Both files are needed: one lists the marks, the other tells which Unicode version added
    // them.
    if (!data || !ages)
        GTEST_SKIP() << "unicode-data is not installed: the table's ends were checked, not its derivation";
    std::vector<std::tuple<char32_t, char32_t, double>> ranges;
    for (std::string line; std::getline(ages, line);) {
        // With no '#' in the line, find gives npos and substr keeps the whole line. Blank and
        // comment-only lines are then left without a semicolon and are passed over.
        line = line.substr(0, line.find('#'));
        const auto semicolon = line.find(';');
        if (semicolon == std::string::npos)
            continue;
        const std::string range = line.substr(0, semicolon);
        const auto dots = range.find("..");
        const char32_t first = static_cast<char32_t>(std::stoul(range.substr(0, dots), nullptr, 16));
        // An entry is either a range such as 0300..036F or a single scalar, which becomes a range
        // of one. Parsing stops at the spaces that pad the field.
        const char32_t last = dots == std::string::npos ? first : static_cast<char32_t>(std::stoul(range.substr(dots + 2), nullptr, 16));
        ranges.emplace_back(first, last, std::stod(line.substr(semicolon + 1)));
    }
    // These marks would pass the filter below but have no place in the table, so they are taken
    // out by name. Letting one back in would shift the index of every later mark.
    const std::vector<char32_t> excluded { 0x300, 0x301, 0x302, 0x303, 0x304, 0x306, 0x307, 0x308, 0x309, 0x30A, 0x30B, 0x30C, 0x30F,
        0x311, 0x313, 0x314, 0x342, 0x653, 0x654 };
    std::vector<char32_t> derived;
    for (std::string line; std::getline(data, line);) {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        for (std::string field; std::getline(stream, field, ';');)
            fields.push_back(field);
        // The fields tested are general category, combining class, bidirectional class and
        // decomposition. The last must be empty, which drops marks such as 0x340 that are only
        // another spelling of an existing one.
        if (fields.size() < 6 || fields[2] != "Mn" || fields[3] != "230" || fields[4] != "NSM" || !fields[5].empty())
            continue;
        const char32_t scalar = static_cast<char32_t>(std::stoul(fields[0], nullptr, 16));
        // The age limit keeps the table fixed: a mark added after Unicode 6.0 would otherwise land
        // in the middle and renumber those behind it.
        const bool old = std::any_of(ranges.begin(), ranges.end(),
            [&](const auto& r) { return std::get<0>(r) <= scalar && scalar <= std::get<1>(r) && std::get<2>(r) <= 6.0; });
        if (old && std::find(excluded.begin(), excluded.end(), scalar) == excluded.end())
            derived.push_back(scalar);
    }
    // Comparing whole vectors checks the order too, and the order is what gives a mark its number.
    EXPECT_EQ(derived, std::vector<char32_t>(table.begin(), table.end()));
}

TEST(KittyPlaceholderCell, ResolvesIdsFromColoursAndPositionsFromDiacritics)
{
    struct Case {
        std::u32string text;
        Attribute attribute;
        std::uint32_t imageId;
        std::uint32_t placementId;
        std::int64_t row;
        std::int64_t col;
    };
    // A true colour is read as a 24-bit number: (0, 1, 2) is 1 * 256 + 2 = 258 and (2, 1, 0) is 2
    // * 65536 + 256 = 131328. The third mark supplies the top byte of the id, so d(1) adds
    // 16777216, while d(290) stops at 0xFF instead of wrapping to 0x22. The unknown mark 0x301 is
    // skipped without using up a position, which leaves d(3) as the row and d(4) as the column.
    const Case cases[] = {
        { { 0x10EEEE, 0x305, 0x30D }, colours(Attribute::Color::ansi256(42)), 42, 0, 0, 1 },
        { { 0x10EEEE }, colours(Attribute::Color::trueColor(0, 1, 2)), 258, 0, 0, 0 },
        { { 0x10EEEE }, colours(Attribute::Color::trueColor(2, 1, 0)), 131328, 0, 0, 0 },
        { { 0x10EEEE, d(0), d(0), d(1) }, colours(Attribute::Color::ansi256(5)), 16777216 + 5, 0, 0, 0 },
        { { 0x10EEEE, d(0), d(0), d(290) }, colours(Attribute::Color::ansi256(5)), 0xFF000005u, 0, 0, 0 },
        { { 0x10EEEE, 0x301, d(3), 0x301, d(4) }, colours(Attribute::Color::ansi256(1), Attribute::Color::trueColor(0, 0, 9)), 1, 9, 3, 4 },
        { { 0x10EEEE }, colours(Attribute::Color::defaultColor(), Attribute::Color::defaultColor()), 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        // No previous cell is given, so marks that are absent fall back to 0 instead of being
        // inherited.
        const auto cell = KittyPlaceholderCell::resolve(utf8(c.text), c.attribute, 7, 3, std::nullopt, std::nullopt, std::nullopt);
        ASSERT_TRUE(cell);
        EXPECT_EQ(std::tuple(cell->imageId, cell->placementId, cell->placeholderRow, cell->placeholderCol, cell->row, cell->col),
            std::tuple(c.imageId, c.placementId, c.row, c.col, std::int64_t { 7 }, std::int64_t { 3 }));
    }
    EXPECT_FALSE(KittyPlaceholderCell::resolve("a", colours(Attribute::Color::ansi256(42)), 0, 0, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_FALSE(KittyPlaceholderCell::resolve("", colours(Attribute::Color::ansi256(42)), 0, 0, std::nullopt, std::nullopt, std::nullopt));
}

TEST(KittyPlaceholderCell, ContinuesTheCellToItsLeftWhenColoursMatch)
{
    const Attribute attribute = colours(Attribute::Color::ansi256(9), Attribute::Color::ansi256(2));
    const auto first = KittyPlaceholderCell::resolve(utf8({ 0x10EEEE, d(2), d(5), d(1) }), attribute, 4, 10, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(first);
    // Without marks the cell inherits row 2 and the top byte 1 from its neighbour and takes the
    // next column, 5 + 1 = 6. The previous cell's colours are passed separately because both must
    // match.
    const auto second = KittyPlaceholderCell::resolve(utf8({ 0x10EEEE }), attribute, 4, 11, first, attribute.fg(), attribute.underlineColor());
    const auto third = KittyPlaceholderCell::resolve(utf8({ 0x10EEEE, d(2) }), attribute, 4, 12, second, attribute.fg(), attribute.underlineColor());
    const auto fourth = KittyPlaceholderCell::resolve(utf8({ 0x10EEEE, d(2), d(8) }), attribute, 4, 13, third, attribute.fg(), attribute.underlineColor());
    ASSERT_TRUE(second && third && fourth);
    EXPECT_EQ(std::tuple(second->placeholderRow, second->placeholderCol, second->imageId), std::tuple(2, 6, 16777216u + 9));
    EXPECT_EQ(std::tuple(third->placeholderRow, third->placeholderCol, third->msb), std::tuple(2, 7, 1));
    EXPECT_EQ(std::tuple(fourth->placeholderCol, fourth->msb), std::tuple(8, 1)) << "two diacritics that continue keep the byte";

    // Foreground 10 instead of 9 breaks the run, so the row, the column and the top byte all start
    // again from 0.
    const Attribute other = colours(Attribute::Color::ansi256(10), Attribute::Color::ansi256(2));
    const auto broken = KittyPlaceholderCell::resolve(utf8({ 0x10EEEE }), other, 4, 11, first, attribute.fg(), attribute.underlineColor());
    EXPECT_EQ(std::tuple(broken->placeholderRow, broken->placeholderCol, broken->imageId), std::tuple(0, 0, 10u));
    // The colours match, but the previous cell is at column 10 and this one at 12. Only a direct
    // neighbour is continued.
    const auto gap = KittyPlaceholderCell::resolve(utf8({ 0x10EEEE }), attribute, 4, 12, first, attribute.fg(), attribute.underlineColor());
    EXPECT_EQ(gap->placeholderCol, 0) << "the previous cell is not the one just left";
}
