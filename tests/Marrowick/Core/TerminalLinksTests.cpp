/*
 * Checks how links are found at a position in the buffer. Explicit links come from OSC 8 sequences
 * and are stored as a payload in the cells; implicit ones are recognised in the text itself, even
 * where it runs over several rows. Tests feed output, then inspect the marked cells or ask for the
 * link under a cell. Columns count from zero and column ranges exclude their end, while rows are
 * absolute buffer rows unless a screen location is used. Many inputs are measured against the
 * default width of 20 columns, so changing a character or the width can move a link off the edge
 * it is meant to touch.
 */
#include "TerminalFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Marrowick::Testing {
namespace {

using ColumnRange = LinkMatch::ColumnRange;
using RowRange = LinkMatch::RowRange;

// The payload is passed through unchanged, so a test can add an `id=` before the semicolon or
// leave the semicolon out.
std::string open(std::string_view payload) { return "\x1b]8;" + std::string(payload) + "\x07"; }
const std::string close = "\x1b]8;;\x07";

// Adds two ways to look at a link: the payload marks in the cells, and the lookup by position.
class LinkTest : public TerminalFixture {
protected:
    // Columns of an absolute row whose cells carry a payload.
    std::vector<std::int64_t> markedColumns(std::int64_t row)
    {
        std::vector<std::int64_t> columns;
        const BufferLine& line = buffer().lines().read(row);
        for (std::int64_t col = 0; col < line.dataSize(); ++col) {
            if (line[col].hasPayload())
                columns.push_back(col);
        }
        return columns;
    }
    // The row is absolute, not a screen row. The result is empty when the cell has no link of the
    // requested kind.
    std::optional<LinkMatch> at(std::int64_t col, std::int64_t row, LinkLookupMode mode = LinkLookupMode::explicitAndImplicit)
    {
        return t().linkMatch(LinkLookupLocation::buffer({ col, row }), mode);
    }
};

using Columns = std::vector<std::int64_t>;

TEST_F(LinkTest, OscLinkCoversExactlyThePrintedCells)
{
    // `go ` fills columns 0 to 2, so the link's text sits in 3 to 5 and `def` starts at 6.
    feed("go " + open(";https://a.test/x") + "abc" + close + "def");
    EXPECT_EQ(markedColumns(0), (Columns { 3, 4, 5 })) << "not the cell under the cursor at the end";
    for (std::int64_t col = 3; col <= 5; ++col) {
        // Asking for explicit links alone keeps the text matcher from supplying the answer. Each
        // of the three cells must report the same whole link.
        const auto link = at(col, 0, LinkLookupMode::explicitOnly);
        ASSERT_TRUE(link) << col;
        EXPECT_EQ(*link, (LinkMatch { "https://a.test/x", 0, ColumnRange { 3, 6 }, true, { RowRange { 0, ColumnRange { 3, 6 } } } }));
    }
    // The cells on either side of the link; 6 is also the excluded end of its range.
    EXPECT_FALSE(at(6, 0, LinkLookupMode::explicitOnly));
    EXPECT_FALSE(at(2, 0, LinkLookupMode::explicitOnly));
}

TEST_F(LinkTest, OscLinkBoundaries)
{
    struct Case {
        const char* name;
        std::string input;
        // An empty inner list expects a row without marks. Rows beyond those listed are not
        // checked.
        std::vector<Columns> rows; // marked columns of rows 0, 1, ...
    };
    const std::string url = open(";https://b.test");
    // Sizes are chosen for 20 columns. `1;20H` puts `a` in column 19 and wraps `bc` to the next
    // row. After 20 dashes the cursor still waits on the last column, yet the link must begin on
    // row 1. From column 18, 23 letters fill 2 cells, then 20, then 1. When the cursor ends up
    // before the link's start, nothing is marked.
    const Case cases[] {
        { "empty link", "ab" + url + close, { {} } },
        { "one character", url + "x" + close, { { 0 } } },
        { "starts in the last column", "\x1b[1;20H" + url + "abc" + close, { { 19 }, { 0, 1 } } },
        { "ends in pending wrap", "\x1b[1;18H" + url + "abc" + close + "d", { { 17, 18, 19 }, {} } },
        { "opened in pending wrap", std::string(20, '-') + url + "xy" + close, { {}, { 0, 1 } } },
        { "closed after a line break", url + "abc\r\n" + close + "zz", { { 0, 1, 2 }, {} } },
        { "spans a whole row", "\x1b[1;19H" + url + std::string(23, 'q') + close, { { 18, 19 }, Columns { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 }, { 0 } } },
        { "nothing printed after moving back", "abc\r" + url + close, { {} } },
        { "cursor moved up before the end", "\r\n" + url + "abc\x1b[A" + close, { {}, {} } },
        { "second open replaces the first", open(";https://one.test") + "ab" + url + "cd" + close, { { 2, 3 } } },
        { "wide character with its spacer", url + "\xE4\xB8\xAD" + close + "z", { { 0, 1 } } },
    };
    for (const Case& c : cases) {
        // A new terminal for each case brings the text back to row 0 and removes earlier marks.
        makeTerminal(smallOptions());
        feed(c.input);
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(markedColumns(static_cast<std::int64_t>(r)), c.rows[r]) << c.name << ", row " << r;
        // No link may be left open after the closing sequence, even when it marked no cells.
        EXPECT_FALSE(t().hyperLinkTracking) << c.name;
    }
}

TEST_F(LinkTest, ExplicitLinksAreReportedPerRow)
{
    // The text starts in column 17, so `abc` ends the first row and `def` begins the second. Each
    // half of an explicit link reports its own row only, unlike the wrapped implicit links tested
    // further down.
    feed("\x1b[1;18H" + open("id=9;https://c.test/long") + "abcdef" + close);
    const auto upper = at(19, 0);
    const auto lower = at(1, 1);
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->text, "https://c.test/long") << "the identifier stays out of the target";
    EXPECT_EQ(upper->rowRanges, (std::vector<RowRange> { { 0, { 17, 20 } } }));
    EXPECT_EQ(lower->rowRanges, (std::vector<RowRange> { { 1, { 0, 3 } } }));
}

TEST_F(LinkTest, PayloadWithoutTargetIsNoLink)
{
    feed(open("no-semicolon") + "abc" + close);
    // Without a semicolon the payload is still stored in the cells, but the lookup finds no target
    // in it and reports no link.
    EXPECT_EQ(markedColumns(0), (Columns { 0, 1, 2 }));
    EXPECT_FALSE(at(1, 0, LinkLookupMode::explicitOnly));
    EXPECT_EQ(t().payloadAtom(1, 0, buffer()), buffer().lines().read(0)[1].payload.code);
}

TEST_F(LinkTest, LinkEndingBelowScrolledLinesMarksAbsoluteRows)
{
    for (int i = 0; i < 7; ++i)
        feed("line\r\n");
    ASSERT_EQ(buffer().yBase(), 3);
    feed("ab" + open(";https://d.test") + "xyz" + close);
    // Base 3 plus screen row 4 gives absolute row 7; using the screen row alone would look at the
    // wrong line.
    const std::int64_t row = buffer().yBase() + buffer().y();
    EXPECT_EQ(markedColumns(row), (Columns { 2, 3, 4 }));
    EXPECT_EQ(t().linkAt(LinkLookupLocation::screen({ 3, buffer().y() }), LinkLookupMode::explicitOnly), "https://d.test");
}

TEST_F(LinkTest, RepeatedLinkSharesOneAtom)
{
    // The count is shared by the whole process, so the test compares with the value before its own
    // links, not with a fixed number.
    const std::int64_t before = TinyAtom::liveCount();
    // Each round prints four letters and a blank, so the copies start in columns 0, 5 and 10.
    for (int i = 0; i < 3; ++i)
        feed(open(";https://repeated.test/e") + "link" + close + " ");
    const std::uint16_t code = buffer().lines().read(0)[0].payload.code;
    // Code 0 would mean that nothing was marked, and the comparisons below would then hold between
    // unmarked cells.
    ASSERT_NE(code, 0);
    EXPECT_EQ(buffer().lines().read(0)[5].payload.code, code);
    EXPECT_EQ(buffer().lines().read(0)[10].payload.code, code);
    EXPECT_EQ(TinyAtom::liveCount(), before + 1);
    // Adjacent copies of one link read as one link.
    feed("\r\n" + open(";https://repeated.test/e") + "ab" + close + open(";https://repeated.test/e") + "cd" + close);
    EXPECT_EQ(at(0, 1)->range, (ColumnRange { 0, 4 }));
}

TEST_F(LinkTest, ImplicitLinksOnOneRow)
{
    struct Case {
        std::string text;
        // The column asked about; some cases pick a cell just outside the link to show where it
        // ends.
        std::int64_t col;
        std::optional<std::string> link;
    };
    // Surrounding brackets, quotes and closing punctuation stay out of the link. A `$` directly
    // before `https` prevents a match, while `$HOME/` may begin a path. Inside quotes a path may
    // contain a blank.
    const Case cases[] {
        { "see https://ex.test/a, ok", 8, "https://ex.test/a" },
        { "(mailto:me@ex.test).", 3, "mailto:me@ex.test" },
        { "$https://ex.test/b", 5, std::nullopt },
        { "x https://ex.test/b", 5, "https://ex.test/b" },
        { "cat ./build/out.txt", 8, "./build/out.txt" },
        { "open ~/notes.md now", 7, "~/notes.md" },
        { "ls /etc/hosts", 5, "/etc/hosts" },
        { "at src/main.cpp:12", 5, "src/main.cpp:12" },
        { "cd $HOME/work.d", 6, "$HOME/work.d" },
        { "see https://ex.test/a", 2, std::nullopt }, // on the word before
        { "see https://ex.test/a", 3, std::nullopt }, // on the blank before
        { "plain words only", 3, std::nullopt },
        { "url=\"https://q.test/a\" next", 8, "https://q.test/a" },
        { "<https://q.test/b>", 3, "https://q.test/b" },
        { "ls \"/tmp/my dir/\" x", 5, "/tmp/my dir/" },
        // Trailing blanks belong to a path only at the very end of the text.
        { "at /tmp/file.txt   |", 5, "/tmp/file.txt" },
        { "at /tmp/file.txt   ", 5, "/tmp/file.txt   " },
        { "go http://[::1]:8080/x", 5, "http://[::1]:8080/x" },
        // A bracket that never closes must not send the matcher into endless backtracking.
        { "https://[" + std::string(30, ':') + "x", 3, std::nullopt },
    };
    for (const Case& c : cases) {
        // With 40 columns each text fits on one row, so wrapping plays no part; the longest, with
        // 30 colons, is exactly 40 characters.
        makeTerminal(TerminalOptions { .cols = 40, .rows = 3 });
        feed(c.text);
        const auto link = at(c.col, 0);
        // Comparing optionals checks in one step whether a link was found and what its text is.
        EXPECT_EQ(link ? std::optional(link->text) : std::nullopt, c.link) << c.text;
        EXPECT_FALSE(at(c.col, 0, LinkLookupMode::explicitOnly)) << c.text;
    }
}

TEST_F(LinkTest, ImplicitLinkDeepInsideAVeryLongLine)
{
    // One logical line of 18,020 characters over 91 rows of 200 columns; the URL starts at
    // character 9,010, column 10 of the line's row 45.
    makeTerminal(TerminalOptions { .cols = 200, .rows = 5, .scrollback = 200 });
    std::string prose;
    for (int i = 0; i < 500; ++i)
        prose += "lorem ipsum dolor ";
    // The prose is 9,000 characters; without its first 10 it is 8,990, and 20 blanks bring the URL
    // to character 9,010. The URL with its blank adds 20 and the second prose 8,990, which makes
    // 18,020.
    feed(prose.substr(10) + std::string(20, ' ') + "https://deep.test/x " + prose.substr(10));
    // The cursor ends on the last of the 91 rows, so the first one lies 90 above it. Five rows and
    // 200 lines of scrollback hold them all.
    const std::int64_t firstRow = buffer().yBase() + buffer().y() - 90;
    // These two checks make sure that the rows found really are the start and the end of one
    // wrapped line before the lookup relies on them.
    ASSERT_FALSE(buffer().lines().read(firstRow).isWrapped);
    ASSERT_TRUE(buffer().lines().read(firstRow + 90).isWrapped);
    const auto link = at(15, firstRow + 45);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text, "https://deep.test/x");
    EXPECT_EQ(link->rowRanges, (std::vector<RowRange> { { firstRow + 45, { 10, 29 } } }));
}

TEST_F(LinkTest, ImplicitLinkColumnsFollowWideCharactersAndClusters)
{
    makeTerminal(TerminalOptions { .cols = 40, .rows = 3 });
    // A wide character, an emoji with a skin-tone modifier (one cluster code), an accented letter
    // made of two scalars: the URL's columns still line up with its cells.
    feed("\xE4\xB8\xAD \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD e\xCC\x81 https://w.test/p x");
    const auto link = at(12, 0);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text, "https://w.test/p");
    // The wide character takes columns 0 and 1, the emoji 3 and 4, the accented letter 6, with
    // blanks between. The URL therefore starts at 8 and its 16 characters end before 24. Counting
    // bytes or scalars would give other columns.
    EXPECT_EQ(link->range, (ColumnRange { 8, 24 }));
    EXPECT_FALSE(link->isExplicit);
}

TEST_F(LinkTest, ImplicitLinkAcrossAWrappedRow)
{
    // The URL has 24 characters and starts in column 3, so 17 fit on the first row and 7 go to the
    // second.
    feed("go https://wrap.test/abcdef tail");
    ASSERT_TRUE(buffer().lines().read(1).isWrapped);
    const auto upper = at(5, 0);
    const auto lower = at(2, 1);
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->text, "https://wrap.test/abcdef");
    EXPECT_EQ(lower->text, upper->text);
    // Both halves return the full text and the same list of rows; `range` and `row` describe just
    // the row that was asked about.
    const std::vector<RowRange> rows { { 0, { 3, 20 } }, { 1, { 0, 7 } } };
    EXPECT_EQ(upper->rowRanges, rows);
    EXPECT_EQ(lower->rowRanges, rows);
    EXPECT_EQ(upper->range, (ColumnRange { 3, 20 }));
    EXPECT_EQ(lower->range, (ColumnRange { 0, 7 }));
    EXPECT_EQ(upper->row, 0);
    EXPECT_EQ(lower->row, 1);
}

TEST_F(LinkTest, ImplicitLinkBrokenByANewlineAtTheRightEdge)
{
    // A program broke the URL itself at the edge: the rows are not wrapped, but the upper one
    // reaches the edge and the pattern runs across the break.
    feed("see https://edge.tes\r\nt/path rest");
    // Makes sure the terminal did not wrap the line itself, so the join can only come from the
    // text at the edge.
    ASSERT_FALSE(buffer().lines().read(1).isWrapped);
    const auto lower = at(2, 1);
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->text, "https://edge.test/path");
    EXPECT_EQ(lower->rowRanges, (std::vector<RowRange> { { 0, { 4, 20 } }, { 1, { 0, 6 } } }));
    // This range names its first and last row, both included, unlike the column ranges.
    EXPECT_EQ(t().softWrappedSpan(0, buffer()), (Terminal::RowRange { 0, 1 }));

    // Far from the edge, the same break ends the URL.
    makeTerminal(smallOptions());
    // Without `see ` the URL ends in column 15, four cells short of the edge, so the rows must not
    // be joined.
    feed("https://edge.tes\r\nt/path");
    EXPECT_EQ(at(4, 0)->text, "https://edge.tes");
    EXPECT_FALSE(t().softWrappedSpan(0, buffer()));
}

TEST_F(LinkTest, ALinkEndingShortOfTheRightEdgeEndsThere)
{
    // 20 columns: the URL stops one or more cells before the edge, and the next line starts
    // with characters a link may hold (git's remote lines, a prompt).
    struct Case {
        const char* name;
        const char* upper;
        const char* lower;
    };
    // The first text is 19 characters long and the second 17, which leaves one and three cells
    // free in a row of 20.
    const Case cases[] = {
        { "one cell short, then git's next line", "r:  https://g.io/w1", "remote:" },
        { "three cells short, then a prompt", "https://g.io/w1-l", "me@box:~$ ls" },
    };
    for (const Case& c : cases) {
        makeTerminal(smallOptions());
        feed(std::string(c.upper) + "\r\n" + c.lower);
        const std::string url = std::string(c.upper).substr(std::string(c.upper).find("https"));
        // Two less than the length is the last but one character of the upper row, which lies
        // inside the URL in both cases.
        const auto link = at(static_cast<std::int64_t>(std::string(c.upper).size()) - 2, 0);
        ASSERT_TRUE(link) << c.name;
        EXPECT_EQ(link->text, url) << c.name;
        EXPECT_FALSE(t().softWrappedSpan(0, buffer())) << c.name;
    }
}

TEST_F(LinkTest, ContinuationRowIndentationIsNotPartOfTheLink)
{
    // The upper row fills all 20 columns. The lower one continues after three blanks, so its part
    // of the link covers columns 3 to 8.
    feed("see https://edge.tes\r\n   t/path");
    EXPECT_TRUE(t().isSoftWrapped(0, 1, buffer()));
    EXPECT_FALSE(at(1, 1)) << "the blank before the continued text";
    const auto link = at(4, 1);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text, "https://edge.test/path");
    EXPECT_EQ(link->range, (ColumnRange { 3, 9 }));
    EXPECT_FALSE(at(15, 1)) << "after the row's trimmed end";
}

TEST_F(LinkTest, SoftWrapNeedsLinkCharactersAtTheBreak)
{
    // The accented letter lands in column 19, the last cell. The row is full, but that character
    // cannot continue a link, so the rows stay separate.
    feed("see https://edge.te\xC3\xA9\r\nt/path");
    EXPECT_FALSE(t().isSoftWrapped(0, 1, buffer())) << "a non-link character at the upper edge";
    const auto edges = t().rowContentEdges(0, buffer());
    ASSERT_TRUE(edges);
    // The edges are the first and last columns with content, each with its text: `s` in 0 and the
    // accented letter in 19.
    EXPECT_EQ(*edges, (RowContentEdges { 0, "s", 19, "\xC3\xA9" }));
}

TEST_F(LinkTest, RowContentEdgesSeeAWideCharacterThroughItsSpacer)
{
    feed("  a \xE4\xB8\xAD   ");
    // The wide character starts in column 4 and its spacer is in 5. The right edge is reported at
    // 5, with the character's text and not the empty spacer.
    EXPECT_EQ(t().rowContentEdges(0, buffer()), (RowContentEdges { 2, "a", 5, "\xE4\xB8\xAD" }));
    // Neither a blank row nor a row outside the buffer has edges.
    EXPECT_FALSE(t().rowContentEdges(2, buffer()));
    EXPECT_FALSE(t().rowContentEdges(99, buffer()));
}

TEST_F(LinkTest, LookupClampsAndScreenLocationsCountFromTheView)
{
    for (int i = 0; i < 12; ++i)
        feed("row" + std::to_string(i) + "\r\n");
    feed("https://view.test");
    const std::int64_t urlRow = buffer().yBase() + buffer().y();
    buffer().setYDisp(buffer().yBase() - 5);
    EXPECT_FALSE(t().linkAt(LinkLookupLocation::screen({ 3, buffer().y() }), LinkLookupMode::explicitAndImplicit));
    EXPECT_EQ(t().linkAt(LinkLookupLocation::screen({ 3, urlRow - buffer().yDisp() }), LinkLookupMode::explicitAndImplicit),
        "https://view.test");

    EXPECT_EQ(t().clampToBuffer(LinkLookupLocation::buffer({ -4, 9999 }), buffer()), (Position { 0, buffer().lines().count() - 1 }));
    EXPECT_EQ(t().clampToBuffer(LinkLookupLocation::screen({ 99, -50 }), buffer()), (Position { 19, 0 }));
}

} // namespace
} // namespace Marrowick::Testing
