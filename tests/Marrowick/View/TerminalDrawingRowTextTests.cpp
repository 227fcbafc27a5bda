// Rows as segments of one column width with attribute runs: widths, runs, clusters, stand-ins
// for custom-drawn cells, selection columns and colours, and link highlighting.
#include "DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Marrowick {
namespace {

using Testing::DrawingFixture;
using Color8 = Attribute::Color;

// The default for cell(), so cells made without an attribute can be matched later against what the
// view returns from getAttributes(plain, ...).
const Attribute plain = Attribute::defaultAttribute;
// Differs from plain in its foreground alone, palette colour 1 over the default background, which
// is enough to start a new run.
const Attribute red(Color8::ansi256(1), Color8::defaultColor());

// Takes a single code point, with 0 for an empty cell. Clusters of several code points have no
// char32_t of their own, so tests that need them build CharData directly from a code the terminal
// hands out.
CharData cell(char32_t code, const Attribute& attribute = plain, int width = 1)
{
    return CharData { .code = static_cast<std::int32_t>(code), .width = static_cast<std::int8_t>(width), .attribute = attribute };
}

// A line of `cols` cells from the given ones, empty cells after them.
BufferLine lineOf(std::int64_t cols, const std::vector<CharData>& cells)
{
    // The number of given cells is not checked against cols, so callers must pass no more than the
    // line holds. Columns past the given cells stay as the constructor left them.
    BufferLine line(cols);
    for (std::size_t i = 0; i < cells.size(); ++i)
        line.set(static_cast<std::int64_t>(i), cells[i]);
    return line;
}

// What a segment looks like, for comparing whole rows at once.
struct SegmentShape {
    std::int64_t column;
    std::int64_t columnWidth;
    std::u16string text;
    // Counts characters, one per cell the segment draws, not UTF-16 units: an e with a combining
    // accent is two units in text but one here.
    std::int64_t characters;
    friend bool operator==(const SegmentShape&, const SegmentShape&) = default;
};

// Must stay in the namespace of SegmentShape, where argument-dependent lookup lets the test
// framework find it. Without it a failed comparison would not print readable columns and text.
std::ostream& operator<<(std::ostream& out, const SegmentShape& s)
{
    return out << "{" << s.column << ", " << s.columnWidth << ", \"" << QString::fromStdU16String(s.text).toStdString()
               << "\", " << s.characters << "}";
}

// Leaves out the runs and characterCount, so a test that depends on how the text is split has to
// check those on the layout itself.
std::vector<SegmentShape> shapes(const RowTextLayout& layout)
{
    std::vector<SegmentShape> result;
    for (const ViewLineSegment& segment : layout.segments) {
        result.push_back({ segment.column, segment.columnWidth, segment.attributedString.string.toStdU16String(),
            segment.attributedString.characters() });
    }
    return result;
}

TEST(TerminalDrawingRowText, PlainRowIsOneSegmentOfOneRun)
{
    DrawingFixture f;
    const BufferLine line = lineOf(5, { cell('a'), cell('b'), cell('c') });
    const RowTextLayout layout = f.view.buildRowText(0, line, 5);
    // Columns 3 and 4 were never set and come out as spaces, so the text still covers all five
    // columns.
    EXPECT_EQ(shapes(layout), (std::vector<SegmentShape> { { 0, 1, u"abc  ", 5 } }));
    // characterCount counts the pieces of the segment, not its characters: one run of five cells
    // gives 1.
    ASSERT_EQ(layout.segments[0].characterCount, 1);
    ASSERT_EQ(layout.segments[0].attributedString.runs.size(), 1u);
    EXPECT_EQ(layout.segments[0].attributedString.runs[0].attributes, f.view.getAttributes(plain, false));
    EXPECT_TRUE(layout.blockElements.empty());
    EXPECT_TRUE(layout.boxDrawings.empty());
    EXPECT_FALSE(layout.images);
}

TEST(TerminalDrawingRowText, WidthChangesSplitSegments)
{
    DrawingFixture f;
    // The wide character takes columns 1 and 2. The zero-width cell at column 2 is its second half
    // and adds no text, so b starts a new segment at column 3.
    const BufferLine line = lineOf(4, { cell('a'), cell(U'\u4e2d', plain, 2), cell(0, plain, 0), cell('b') });
    EXPECT_EQ(shapes(f.view.buildRowText(0, line, 4)),
        (std::vector<SegmentShape> { { 0, 1, u"a", 1 }, { 1, 2, u"\u4e2d", 1 }, { 3, 1, u"b", 1 } }));
}

TEST(TerminalDrawingRowText, ShortLinesRepeatTheirLastCell)
{
    DrawingFixture f;
    BufferLine line(2);
    line.set(0, cell('a'));
    line.set(1, cell('z', red));
    // Four columns are asked of a two-cell line. Columns 2 and 3 repeat the z together with its
    // red attribute, so the second run spans three characters, from 1 to 3.
    const RowTextLayout layout = f.view.buildRowText(0, line, 4);
    EXPECT_EQ(shapes(layout), (std::vector<SegmentShape> { { 0, 1, u"azzz", 4 } }));
    ASSERT_EQ(layout.segments[0].attributedString.runs.size(), 2u);
    EXPECT_EQ(layout.segments[0].attributedString.runs[1].firstCharacter, 1);
    EXPECT_EQ(layout.segments[0].attributedString.runs[1].characterSpan, 3);
}

TEST(TerminalDrawingRowText, RunsFollowAttributesAndCharactersFollowCells)
{
    DrawingFixture f;
    Terminal& terminal = f.view.getTerminal();
    // The codes are asked of the terminal belonging to the view that lays out the line, because a
    // cluster's code stands for a whole string and not for a code point.
    const std::int32_t cluster = terminal.codeForCharacter("e\u0301");
    const std::int32_t family = terminal.codeForCharacter("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    BufferLine line(6);
    line.set(0, cell('a'));
    line.set(1, CharData { .code = cluster, .width = 1, .attribute = red });
    // The emoji, like the family below, is given width 1 so that all six cells stay in one
    // segment. A width of 2 would split the row.
    line.set(2, cell(U'\U0001F600', red));
    line.set(3, cell('b', red));
    line.set(4, cell(0));
    line.set(5, CharData { .code = family, .width = 1, .attribute = plain });
    const RowTextLayout layout = f.view.buildRowText(0, line, 6);
    ASSERT_EQ(layout.segments.size(), 1u);
    const ViewLineSegment::AttributedString& text = layout.segments[0].attributedString;
    EXPECT_EQ(text.characters(), 6);
    EXPECT_EQ(text.character(1).toString(), QString::fromUtf8("e\u0301"));
    EXPECT_EQ(text.character(2).toString(), QString::fromUcs4(U"\U0001F600", 1));
    EXPECT_EQ(text.character(3).toString(), QStringLiteral("b"));
    EXPECT_EQ(text.character(4).toString(), QStringLiteral(" "));
    EXPECT_EQ(text.character(5).toString(), QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467"));

    // Runs: a | e\u0301 😀 b (red) | space and the family (plain); each knows its cells.
    ASSERT_EQ(text.runs.size(), 3u);
    EXPECT_EQ(layout.segments[0].characterCount, 3);
    // Pairs of first character and span, in cells. Cell 4 is empty but plain, so its space joins
    // the family in the last run.
    const std::vector<std::pair<std::int64_t, std::int64_t>> spans { { 0, 1 }, { 1, 3 }, { 4, 2 } };
    for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(text.runs[i].firstCharacter, spans[i].first) << i;
        EXPECT_EQ(text.runs[i].characterSpan, spans[i].second) << i;
        // start is a place in the string, while firstCharacter counts cells. They drift apart
        // after a cluster: the last run begins at character 4, but the text before it is 1 + 2 + 2
        // + 1 = 6 UTF-16 units long.
        EXPECT_EQ(text.runs[i].start, text.characterStarts[static_cast<std::size_t>(spans[i].first)]) << i;
    }
    EXPECT_EQ(text.runs[1].attributes, f.view.getAttributes(red, false));
}

TEST(TerminalDrawingRowText, CustomGlyphCellsBecomeItemsAndKeepTheirPlace)
{
    // Both blocks lay out this same line, so the glyph setting alone accounts for the different
    // results. It holds two box-drawing cells, at columns 1 and 4, and two block elements, at
    // columns 2 and 3.
    const BufferLine line = lineOf(6, { cell('a'), cell(U'\u2500', red), cell(U'\u2588', red), cell(U'\u2593'),
                                          cell(U'\u257F'), cell('b') });
    {
        DrawingFixture f;
        const RowTextLayout layout = f.view.buildRowText(0, line, 6);
        // Four spaces stand in for the custom cells, which keeps b as character 5 and so in column
        // 5.
        EXPECT_EQ(shapes(layout), (std::vector<SegmentShape> { { 0, 1, u"a    b", 6 } }));
        ASSERT_EQ(layout.boxDrawings.size(), 2u);
        EXPECT_EQ(layout.boxDrawings[0], (BoxDrawingRenderItem { 1, 1, 0x2500, f.palette(1) }));
        EXPECT_EQ(layout.boxDrawings[1].column, 4);
        // This cell has the default foreground, which resolves to the view's own colour, where the
        // red cell above took palette entry 1.
        EXPECT_EQ(layout.boxDrawings[1].foregroundColor, f.view.nativeForegroundColor());
        ASSERT_EQ(layout.blockElements.size(), 2u);
        EXPECT_EQ(layout.blockElements[0].column, 2);
        EXPECT_EQ(layout.blockElements[0].codePoint, 0x2588u);
        EXPECT_EQ(layout.blockElements[0].rects, (std::vector<BlockElementRect> { { 0, 8, 0, 8, BlockAlpha::full } }));
        // The dark shade covers the same 8 by 8 area as the full block and differs from it only in
        // alpha.
        EXPECT_EQ(layout.blockElements[1].rects, (std::vector<BlockElementRect> { { 0, 8, 0, 8, BlockAlpha::dark } }));
        // Stand-in spaces are pieces of their own.
        EXPECT_EQ(layout.segments[0].characterCount, 6);
    }
    {
        DrawingFixture f;
        f.view.setCustomBlockGlyphs(false);
        const RowTextLayout layout = f.view.buildRowText(0, line, 6);
        // With the setting off the characters stay in the text at the same columns, and no render
        // items are made.
        EXPECT_EQ(shapes(layout), (std::vector<SegmentShape> { { 0, 1, u"a\u2500\u2588\u2593\u257Fb", 6 } }));
        EXPECT_TRUE(layout.boxDrawings.empty());
        EXPECT_TRUE(layout.blockElements.empty());
    }
}

TEST(TerminalDrawingRowText, SelectionColumnsOfARow)
{
    // 10 columns; the terminal's last column is 9.
    struct Case {
        Position start;
        Position end;
        std::int64_t row;
        // The range is half open, and a row without selected cells gives nullopt instead of an
        // empty range.
        std::optional<TerminalView::ColumnRange> expected;
    };
    using R = TerminalView::ColumnRange;
    // Swapped ends give the same range. The later end is exclusive, so 2 to 6 covers columns 2 to
    // 5, but an end on the last column includes it: 2 to 9 gives { 2, 10 }. Over several rows, the
    // first runs from its start to 10, middle rows are full and the last stops at the end column.
    // An end at column 0 therefore selects nothing on its row, and neither do equal ends or
    // columns past the grid.
    const std::vector<Case> cases {
        { { 2, 5 }, { 6, 5 }, 5, R { 2, 6 } },
        { { 6, 5 }, { 2, 5 }, 5, R { 2, 6 } },
        { { 2, 5 }, { 9, 5 }, 5, R { 2, 10 } },
        { { 9, 5 }, { 2, 5 }, 5, R { 2, 10 } },
        { { 2, 5 }, { 6, 5 }, 4, std::nullopt },
        { { 4, 5 }, { 4, 5 }, 5, std::nullopt },
        { { 3, 2 }, { 4, 5 }, 2, R { 3, 10 } },
        { { 3, 2 }, { 4, 5 }, 3, R { 0, 10 } },
        { { 3, 2 }, { 4, 5 }, 5, R { 0, 4 } },
        { { 3, 2 }, { 9, 5 }, 5, R { 0, 10 } },
        { { 3, 2 }, { 4, 5 }, 6, std::nullopt },
        { { 4, 5 }, { 3, 2 }, 2, R { 3, 10 } },
        { { 4, 5 }, { 3, 2 }, 4, R { 0, 10 } },
        { { 4, 5 }, { 3, 2 }, 5, R { 0, 4 } },
        { { 9, 5 }, { 3, 2 }, 5, R { 0, 10 } },
        { { 4, 5 }, { 3, 2 }, 1, std::nullopt },
        { { 3, 2 }, { 0, 5 }, 5, std::nullopt },
        { { 12, 5 }, { 14, 5 }, 5, std::nullopt },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TerminalView::selectionColumns(c.start, c.end, c.row, 10, 10), c.expected)
            << c.start.col << "," << c.start.row << " - " << c.end.col << "," << c.end.row << " row " << c.row;
    }
}

TEST(TerminalDrawingRowText, SelectedCellsRunApartWithTheSelectionColour)
{
    DrawingFixture f;
    f.view.setSelectedTextBackgroundColor(QColor(1, 2, 3));
    // The end column is exclusive, so b and c are selected. The row, 7, is matched against the
    // first argument of buildRowText.
    f.view.selection = std::pair { Position { 1, 7 }, Position { 3, 7 } };
    const BufferLine line = lineOf(5, { cell('a'), cell('b'), cell('c'), cell('d'), cell('e') });

    const RowTextLayout layout = f.view.buildRowText(7, line, 5);
    const auto& runs = layout.segments.at(0).attributedString.runs;
    // All five cells share one attribute, so the selection alone causes the split into a, bc and
    // de.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_FALSE(runs[0].attributes->selectionBackground);
    EXPECT_EQ(runs[1].attributes->selectionBackground, QColor(1, 2, 3));
    EXPECT_EQ(runs[1].firstCharacter, 1);
    EXPECT_EQ(runs[1].characterSpan, 2);
    EXPECT_FALSE(runs[2].attributes->selectionBackground);
    // The cached entry is not touched.
    EXPECT_FALSE(f.view.getAttributes(plain, false)->selectionBackground);
    // Other rows are not selected.
    EXPECT_EQ(f.view.buildRowText(6, line, 5).segments.at(0).attributedString.runs.size(), 1u);
}

TEST(TerminalDrawingRowText, LinkHighlightModes)
{
    const auto payload = TinyAtom::registerPayload(";https://example.com");
    ASSERT_TRUE(payload);
    CharData linked = cell('l');
    linked.payload = *payload;
    // Columns 0-1 plain, 2-3 carry a payload; the pointer is over columns 0-1 of row 3.
    const BufferLine line = lineOf(4, { cell('a'), cell('b'), linked, linked });
    // The entry for row 2 must not affect row 3. Of the two entries for row 3, only the first is
    // expected to highlight, which leaves columns 2 and 3 unlit in hover mode.
    const std::vector<TerminalView::LinkRowRange> hovered { { 2, { 0, 4 } }, { 3, { 0, 2 } }, { 3, { 2, 4 } } };

    struct Case {
        LinkHighlightMode mode;
        bool hover;
        std::vector<bool> highlighted; // per column
    };
    // The hover mode follows the hovered range and ignores payloads, while the always mode does
    // the reverse. The two modifier modes highlight nothing here, since no modifier is ever
    // reported to the view.
    const std::vector<Case> cases {
        { LinkHighlightMode::hover, true, { true, true, false, false } },
        { LinkHighlightMode::hover, false, { false, false, false, false } },
        { LinkHighlightMode::hoverWithModifier, true, { false, false, false, false } },
        { LinkHighlightMode::always, true, { false, false, true, true } },
        { LinkHighlightMode::always, false, { false, false, true, true } },
        { LinkHighlightMode::alwaysWithModifier, false, { false, false, false, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " hover " << c.hover);
        // A new view for each case keeps a hovered range from carrying over into the cases without
        // one.
        DrawingFixture f;
        f.view.setLinkHighlightMode(c.mode);
        if (c.hover)
            f.view.setLinkHighlightRange(hovered);
        const RowTextLayout layout = f.view.buildRowText(3, line, 4);
        const ViewLineSegment::AttributedString& text = layout.segments.at(0).attributedString;
        for (const ViewLineSegment::Run& run : text.runs) {
            // Checking column by column keeps the test independent of where the runs split. Every
            // cell has width 1, so a character's index is also its column.
            for (std::int64_t col = run.firstCharacter; col < run.firstCharacter + run.characterSpan; ++col) {
                EXPECT_EQ(run.attributes == f.view.getAttributes(plain, true), c.highlighted[static_cast<std::size_t>(col)])
                    << col;
            }
        }
    }
    // Balances the registration above, once the last layout that reads the linked cells is done.
    TinyAtom::release(*payload);
}

TEST(TerminalDrawingRowText, ImagesArePassedOnAsTheLineHoldsThem)
{
    // The least an image needs to exist: fixed sizes, and a column that stays 0 because setCol
    // does nothing.
    class Picture final : public TerminalImage {
    public:
        std::int64_t pixelWidth() const override { return 4; }
        std::int64_t pixelHeight() const override { return 4; }
        std::int64_t col() const override { return 0; }
        void setCol(std::int64_t) override { }
    };
    DrawingFixture f;
    BufferLine line(3);
    // Both pictures report the same size and column, so they differ only as objects. Shared
    // pointers compare by address, which makes the comparison below check for the same objects in
    // the same order.
    line.images = BufferLine::Images { std::make_shared<Picture>(), std::make_shared<Picture>() };
    const RowTextLayout layout = f.view.buildRowText(0, line, 3);
    // Stops the test here if the layout holds no images, before the next line dereferences them.
    ASSERT_TRUE(layout.images);
    EXPECT_EQ(*layout.images, *line.images);
}

} // namespace
} // namespace Marrowick
