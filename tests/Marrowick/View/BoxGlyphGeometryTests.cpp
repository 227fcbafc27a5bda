/*
 * Checks box drawing geometry against two kinds of expected values: arms parsed from Unicode
 * character names, and shapes worked out by hand for small cells. The parser turns a name into
 * four arm styles, which are compared with the table lookup over the whole block. The geometry
 * tests then ask for shapes at given cell sizes and thicknesses. Straight parts are painted into a
 * text grid and compared as pixels, while a separate test compares the raw rectangles, because the
 * grid hides order and overlap. Arcs and diagonals are compared value by value.
 */
#include "Marrowick/View/BoxArms.h"
#include "Marrowick/View/BoxGlyphGeometry.h"

#include "UnicodeNames.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace Marrowick {

// Readable failures for rectangle lists.
void PrintTo(const BoxGlyphGeometry::PixelRect& r, std::ostream* out)
{
    *out << "[" << r.x0 << "," << r.x1 << ")x[" << r.y0 << "," << r.y1 << ")";
}

namespace {

using Testing::unicodeName;

using S = BoxLineStyle;
using Rect = BoxGlyphGeometry::PixelRect;

// Reads the arms from a name such as "BOX DRAWINGS LIGHT DOWN AND HORIZONTAL" (the weight comes
// first and applies to what follows) or "BOX DRAWINGS UP HEAVY AND LEFT DOWN LIGHT" (the weight
// follows the directions it applies to). Names of dashes, arcs and diagonals give nothing.
std::optional<BoxArms> armsFromName(const std::string& name)
{
    std::istringstream stream(name);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    // Requiring three words leaves at least one after the two prefix words are erased, so words[0]
    // can be read below.
    if (words.size() < 3 || words[0] != "BOX" || words[1] != "DRAWINGS")
        return std::nullopt;
    words.erase(words.begin(), words.begin() + 2);

    auto weight = [](const std::string& w) -> std::optional<S> {
        if (w == "LIGHT" || w == "SINGLE")
            return S::light;
        if (w == "HEAVY")
            return S::heavy;
        if (w == "DOUBLE")
            return S::double_;
        return std::nullopt;
    };
    auto directions = [](const std::string& w) -> std::vector<int> { // 0 up, 1 right, 2 down, 3 left
        if (w == "UP")
            return {0};
        if (w == "RIGHT")
            return {1};
        if (w == "DOWN")
            return {2};
        if (w == "LEFT")
            return {3};
        if (w == "VERTICAL")
            return {0, 2};
        if (w == "HORIZONTAL")
            return {1, 3};
        return {};
    };

    // A direction the name does not mention keeps none, so "LIGHT UP" gives light, none, none,
    // none.
    S arms[4] = {S::none, S::none, S::none, S::none};
    // The first word settles how the whole name is read. "DOWN LIGHT AND RIGHT UP HEAVY" starts
    // with a direction, so 2 waits in pending until LIGHT, then 1 and 0 wait until HEAVY: up and
    // right are heavy, down is light, left is none.
    const bool weightFirst = weight(words[0]).has_value();
    std::optional<S> current;
    std::vector<int> pending;
    for (const std::string& w : words) {
        if (w == "AND")
            continue;
        // In a weight-first name pending is empty here and only current changes. "LIGHT LEFT AND
        // HEAVY RIGHT" therefore gives a light left arm and a heavy right arm.
        if (auto style = weight(w)) {
            current = style;
            for (int d : pending)
                arms[d] = *style;
            pending.clear();
            continue;
        }
        const std::vector<int> ds = directions(w);
        if (ds.empty())
            return std::nullopt; // DASH, ARC, DIAGONAL ...
        for (int d : ds) {
            // current is set at this point: when the name starts with a weight, the first pass of
            // the loop stored it before any direction was reached.
            if (weightFirst)
                arms[d] = *current;
            else
                pending.push_back(d);
        }
    }
    return BoxArms(arms[0], arms[1], arms[2], arms[3]);
}

TEST(BoxArmsTest, LineCharactersHaveTheArmsTheirUnicodeNamesState)
{
    int lineCharacters = 0;
    for (uint32_t cp = 0x2500; cp <= 0x257F; ++cp) {
        const std::string name = unicodeName(cp);
        const auto expected = armsFromName(name);
        // Both sides are optionals, so the lookup must also return nothing for the dashes, arcs
        // and diagonals.
        EXPECT_EQ(boxArmsForCodePoint(cp), expected) << name;
        lineCharacters += expected.has_value();
    }
    // Without this count, names that failed to parse could go unnoticed wherever the lookup
    // returned nothing as well. 109 names must yield arms.
    EXPECT_EQ(lineCharacters, 128 - 19); // 12 dashes, 4 arcs, 3 diagonals are drawn otherwise
    // The direct neighbours of the block on both sides, and zero.
    for (uint32_t cp : {0x24FFu, 0x2580u, 0u})
        EXPECT_FALSE(boxArmsForCodePoint(cp).has_value());
    // The packed layout: up in the lowest byte, left in the highest.
    EXPECT_EQ(BoxArms(S::light, S::heavy, S::double_, S::none).rawValue, 0x00030201u);
}

// The straight parts as text, '#' for a filled pixel, for readable failures.
std::vector<std::string> picture(const std::vector<Rect>& rects, int64_t w, int64_t h)
{
    // Rectangles are half-open and must lie inside the w by h cell, since the grid is indexed
    // without a bounds check.
    std::vector<std::string> rows(std::size_t(h), std::string(std::size_t(w), '.'));
    // A pixel filled twice looks the same as one filled once, so two lists with the same union
    // give the same picture.
    for (const Rect& r : rects) {
        for (int64_t y = r.y0; y < r.y1; ++y) {
            for (int64_t x = r.x0; x < r.x1; ++x)
                rows[std::size_t(y)][std::size_t(x)] = '#';
        }
    }
    return rows;
}

struct LineCase {
    const char* what;
    uint32_t codePoint;
    int64_t widthPx;
    int64_t heightPx;
    int64_t baseThicknessPx;
    int64_t minThicknessPx;
    std::vector<Rect> expected; // union of these pixels
};

// The expected bands start at (cell - thickness) / 2, rounded down. In a 9 x 18 cell a light row
// starts at (18 - 1) / 2 = 8, a heavy one at (18 - 2) / 2 = 8, and a double line, three pixels
// across with its gap, at (18 - 3) / 2 = 7, which fills rows 7 and 9.
TEST(BoxGlyphGeometryTest, StraightPartsLieOnTheCentredBands)
{
    auto rows = [](int64_t y0, int64_t y1, int64_t w) { return Rect {0, y0, w, y1}; };
    auto columns = [](int64_t x0, int64_t x1, int64_t h) { return Rect {x0, 0, x1, h}; };
    // Light dashes are each followed by a gap, and spare pixels go to the first dashes: 10 pixels
    // less three gaps of 1 leave 7, split 3, 2, 2. With gaps of 3, 20 pixels leave 11, split 4, 4,
    // 3. The heavy dashes of ╍ start one pixel in, which puts half of a 2 pixel gap at each end.
    const std::vector<LineCase> cases = {
        {"─ one row", 0x2500, 9, 18, 1, 1, {rows(8, 9, 9)}},
        {"━ two rows", 0x2501, 9, 18, 1, 1, {rows(8, 10, 9)}},
        {"═ rows 7 and 9", 0x2550, 9, 18, 1, 1, {rows(7, 8, 9), rows(9, 10, 9)}},
        {"┼", 0x253C, 9, 18, 1, 1, {rows(8, 9, 9), columns(4, 5, 18)}},
        {"╵ reaches the bottom of the centre band", 0x2575, 9, 18, 1, 1, {Rect {4, 0, 5, 9}}},
        {"┴ stops at the top of the line", 0x2534, 9, 18, 1, 1, {Rect {4, 0, 5, 8}, rows(8, 9, 9)}},
        {"─ at two device pixels per point", 0x2500, 18, 36, 3, 2, {rows(16, 19, 18)}},
        {"┃ heavy is twice light", 0x2503, 18, 36, 3, 2, {columns(6, 12, 36)}},
        {"╔ nests its strokes", 0x2554, 9, 18, 1, 1,
            {Rect {3, 7, 9, 8}, Rect {3, 7, 4, 18}, Rect {5, 9, 9, 10}, Rect {5, 9, 6, 18}}},
        {"╬ four nested corners", 0x256C, 9, 18, 1, 1,
            {Rect {0, 7, 4, 8}, Rect {3, 0, 4, 8}, Rect {5, 0, 6, 8}, Rect {5, 7, 9, 8}, Rect {0, 9, 4, 10},
                Rect {3, 9, 4, 18}, Rect {5, 9, 6, 18}, Rect {5, 9, 9, 10}}},
        {"╦ straight top stroke, T below", 0x2566, 9, 18, 1, 1,
            {rows(7, 8, 9), Rect {0, 9, 4, 10}, Rect {3, 9, 4, 18}, Rect {5, 9, 9, 10}, Rect {5, 9, 6, 18}}},
        {"┿ heavy passes through the light crossing", 0x253F, 9, 18, 1, 1, {rows(8, 10, 9), columns(4, 5, 18)}},
        {"┄ in a 10 pixel cell", 0x2504, 10, 18, 1, 1, {Rect {0, 8, 3, 9}, Rect {4, 8, 6, 9}, Rect {7, 8, 9, 9}}},
        {"┆ in a 20 pixel cell", 0x2506, 9, 20, 1, 1, {Rect {4, 0, 5, 4}, Rect {4, 7, 5, 11}, Rect {4, 14, 5, 17}}},
        {"┄ too short: one solid line", 0x2504, 5, 10, 1, 1, {rows(4, 5, 5)}},
        {"┄ too short: the base thickness, not the light one", 0x2504, 5, 10, 1, 2, {rows(4, 5, 5)}},
        {"╌ gap at most light", 0x254C, 20, 18, 1, 1, {Rect {0, 8, 9, 9}, Rect {10, 8, 19, 9}}},
        {"╎ gap at most heavy", 0x254E, 9, 20, 1, 1, {Rect {4, 0, 5, 8}, Rect {4, 10, 5, 18}}},
        {"╍ heavy dashes", 0x254D, 20, 18, 1, 1, {Rect {1, 8, 9, 10}, Rect {11, 8, 19, 10}}},
        {"╭ straight parts", 0x256D, 10, 20, 1, 1, {Rect {4, 12, 5, 20}, Rect {7, 9, 10, 10}}},
        {"╯ straight parts", 0x256F, 10, 20, 1, 1, {Rect {4, 0, 5, 7}, Rect {0, 9, 2, 10}}},
        {"thick lines stay inside a tiny cell", 0x254B, 2, 3, 5, 1, {rows(0, 3, 2)}},
    };
    for (const LineCase& c : cases) {
        const BoxGlyphGeometry geometry
            = boxGlyphGeometry(c.codePoint, c.widthPx, c.heightPx, c.baseThicknessPx, c.minThicknessPx);
        EXPECT_EQ(picture(geometry.rects, c.widthPx, c.heightPx), picture(c.expected, c.widthPx, c.heightPx)) << c.what;
        // An empty rectangle leaves no mark in the picture, so each one is also checked to have a
        // positive size and to stay within the cell.
        for (const Rect& r : geometry.rects) {
            EXPECT_TRUE(0 <= r.x0 && r.x0 < r.x1 && r.x1 <= c.widthPx) << c.what;
            EXPECT_TRUE(0 <= r.y0 && r.y0 < r.y1 && r.y1 <= c.heightPx) << c.what;
        }
    }
}

// Where an arm ends inside the centre band does not show once painted, but it decides which
// pixels are filled twice: a lone half line reaches across the band, an arm meeting a line stops
// at it.
TEST(BoxGlyphGeometryTest, ArmsEndWhereTheJoinRulesSay)
{
    struct ArmCase {
        const char* what;
        uint32_t codePoint;
        std::vector<Rect> expected; // in drawing order: up, right, down, left
    };
    // Vectors compare element by element, so the order counts too. For ╿ the heavy arm takes
    // columns 3 and 4 and ends at row 9, while the light arm starts at row 8, so the pixel at
    // column 4, row 8 is filled twice.
    const std::vector<ArmCase> cases = {
        {"╵ alone", 0x2575, {Rect {4, 0, 5, 9}}},
        {"┴: the up arm stops at the line", 0x2534, {Rect {4, 0, 5, 8}, Rect {4, 8, 9, 9}, Rect {0, 8, 5, 9}}},
        {"╿ heavy up, light down", 0x257F, {Rect {3, 0, 5, 9}, Rect {4, 8, 5, 18}}},
        {"┝ the light line spans the heavy arm's band", 0x251D,
            {Rect {4, 0, 5, 10}, Rect {5, 8, 9, 10}, Rect {4, 8, 5, 18}}},
    };
    for (const ArmCase& c : cases)
        EXPECT_EQ(boxGlyphGeometry(c.codePoint, 9, 18, 1, 1).rects, c.expected) << c.what;
}

TEST(BoxGlyphGeometryTest, RoundedCornerArcsCurveAroundTheCrossing)
{
    // In a 10 x 20 cell with thickness 1 the lines cross at (4.5, 9.5) and the radius is 3.
    struct ArcCase {
        uint32_t codePoint;
        BoxGlyphGeometry::Arc expected;
    };
    // Each centre is the crossing moved by the radius towards the open side: for ╭ 4.5 + 3 = 7.5
    // and 9.5 + 3 = 12.5, for ╮ the x is 4.5 - 3 = 1.5. The last four values span the rectangle
    // between that centre and the opposite cell corner, which leaves a quarter of the circle.
    const std::vector<ArcCase> cases = {
        {0x256D, {7.5, 12.5, 3, 0.5, 0, 0, 7.5, 12.5}}, // ╭
        {0x256E, {1.5, 12.5, 3, 0.5, 1.5, 0, 10, 12.5}}, // ╮
        {0x256F, {1.5, 6.5, 3, 0.5, 1.5, 6.5, 10, 20}}, // ╯
        {0x2570, {7.5, 6.5, 3, 0.5, 0, 6.5, 7.5, 20}}, // ╰
    };
    for (const ArcCase& c : cases) {
        const BoxGlyphGeometry geometry = boxGlyphGeometry(c.codePoint, 10, 20, 1, 1);
        ASSERT_TRUE(geometry.arc.has_value());
        EXPECT_EQ(*geometry.arc, c.expected) << std::hex << c.codePoint;
        EXPECT_TRUE(geometry.diagonals.empty());
    }
    // Thick lines in a small cell leave no room for a hole: the inner radius is not positive.
    const BoxGlyphGeometry thick = boxGlyphGeometry(0x256D, 4, 8, 4, 1);
    ASSERT_TRUE(thick.arc.has_value());
    EXPECT_LE(thick.arc->radius - thick.arc->halfThickness, 0);
}

// The overshoot is 0.25 across and 0.5 down, the same 1 to 2 ratio as the 10 x 20 cell, so the
// lengthened line still passes exactly through the corners.
TEST(BoxGlyphGeometryTest, DiagonalsRunCornerToCornerSlightlyBeyondTheCell)
{
    const BoxGlyphGeometry rising = boxGlyphGeometry(0x2571, 10, 20, 1, 1); // ╱
    ASSERT_EQ(rising.diagonals.size(), 1u);
    EXPECT_EQ(rising.diagonals[0], (BoxGlyphGeometry::Diagonal {10.25, -0.5, -0.25, 20.5, 1}));
    const BoxGlyphGeometry falling = boxGlyphGeometry(0x2572, 10, 20, 1, 1); // ╲
    ASSERT_EQ(falling.diagonals.size(), 1u);
    EXPECT_EQ(falling.diagonals[0], (BoxGlyphGeometry::Diagonal {-0.25, -0.5, 10.25, 20.5, 1}));
    // ╳ draws both; a stroke thicker than one pixel gains one more.
    const BoxGlyphGeometry cross = boxGlyphGeometry(0x2573, 10, 20, 2, 1);
    ASSERT_EQ(cross.diagonals.size(), 2u);
    // A base thickness of 2 gives 3 here, while the base of 1 above stayed 1.
    EXPECT_EQ(cross.diagonals[0].lineWidth, 3);
    EXPECT_EQ(cross.diagonals[1].lineWidth, 3);
    EXPECT_TRUE(cross.rects.empty());
}

TEST(BoxGlyphGeometryTest, CodePointsOutsideTheRangeHaveNoShapes)
{
    // The first two values sit just outside either end of the block; the largest 32-bit value
    // would expose a range check that wraps around.
    for (uint32_t cp : {0x24FFu, 0x2580u, 0x41u, 0xFFFFFFFFu}) {
        const BoxGlyphGeometry geometry = boxGlyphGeometry(cp, 9, 18, 1, 1);
        EXPECT_TRUE(geometry.rects.empty() && !geometry.arc && geometry.diagonals.empty()) << std::hex << cp;
    }
}

} // namespace
} // namespace Marrowick
