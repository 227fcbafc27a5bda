/*
 * Checks how screen contents become text, both for ranges of positions and for exports of a whole
 * buffer in a chosen encoding. The tests write rows through the terminal's own parser, then
 * compare the joined text, its fragments or the exported bytes. Range text joins wrapped rows and
 * drops trailing blanks, while the export writes a line feed for each row, including blank ones.
 */
#include "Marrowick/Core/Log.h"

#include "TerminalFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Marrowick::Testing {
namespace {

class TerminalTextTest : public TerminalFixture {
protected:
    // Rows count from 0 here but from 1 in the cursor sequence, so row 2 sends "\x1b[3;1H". The
    // text is parsed too and may hold escapes. Nothing is erased first, so shorter text leaves the
    // old tail in place.
    void put(std::int64_t row, std::string_view text)
    {
        feed("\x1b[" + std::to_string(row + 1) + ";1H");
        feed(text);
    }
    std::string exported(Terminal::BufferKind kind = Terminal::BufferKind::active, std::string_view encoding = "UTF-8")
    {
        auto result = t().textOfBuffer(kind, encoding);
        EXPECT_TRUE(result.has_value());
        // EXPECT_TRUE does not end the function, so a failed export must return here before result
        // is dereferenced.
        if (!result)
            return {};
        return std::string(result->data.begin(), result->data.end());
    }
};

TEST_F(TerminalTextTest, RangesGatherRowsIntoLogicalLines)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows; // screen rows 0..; "" leaves a row blank
        // Positions are column, then row, and the end column is excluded. In "reverse order" the
        // ends { 2, 1 } and { 1, 0 } are swapped, giving "bc" from column 1 of row 0 and "de" from
        // row 1.
        Position from;
        Position to;
        std::string expected;
    };
    const Case cases[] {
        { "blank row inside keeps its break", { "abc", "", "def" }, { 0, 0 }, { 3, 2 }, "abc\n\ndef" },
        { "trailing blank rows leave nothing", { "abc", "", "" }, { 0, 0 }, { 5, 2 }, "abc" },
        { "blank first row", { "", "def" }, { 0, 0 }, { 3, 1 }, "\ndef" },
        { "reverse order", { "abc", "def" }, { 2, 1 }, { 1, 0 }, "bc\nde" },
        { "equal positions", { "abc" }, { 1, 0 }, { 1, 0 }, "" },
        { "one row, half open", { "abcdefgh" }, { 2, 0 }, { 5, 0 }, "cde" },
        { "stops at the trimmed end", { "ab" }, { 0, 0 }, { 19, 0 }, "ab" },
        { "inner empty cells are spaces", { "a   b" }, { 0, 0 }, { 9, 0 }, "a   b" },
        { "a wide character once", { "\xE4\xB8\xAD" "x" }, { 0, 0 }, { 5, 0 }, "\xE4\xB8\xAD" "x" },
        { "a cluster in its cell", { "e\xCC\x81!" }, { 0, 0 }, { 5, 0 }, "e\xCC\x81!" },
        { "end row past the ring is clamped", { "abc", "def" }, { 0, 1 }, { 3, 900 }, "def" },
        { "start row past the ring", { "abc" }, { 0, 900 }, { 0, 901 }, "" },
    };
    for (const Case& c : cases) {
        makeTerminal(smallOptions());
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            put(static_cast<std::int64_t>(r), c.rows[r]);
        // Both calls must agree here because no synchronized output is in progress; a later test
        // shows where they part.
        EXPECT_EQ(t().bufferText(c.from, c.to), c.expected) << c.name;
        EXPECT_EQ(t().textInRange(c.from, c.to), c.expected) << c.name;
    }
}

TEST_F(TerminalTextTest, WrappedRowsJoinWithoutABreak)
{
    feed("0123456789abcdefghijKLM\r\nnext");
    // The 23 characters overflow a row of 20 columns. The flag sits on the continuation row and
    // tells the join to leave out a line break.
    ASSERT_TRUE(buffer().lines().read(1).isWrapped);
    EXPECT_EQ(t().bufferText({ 0, 0 }, { 4, 2 }), "0123456789abcdefghijKLM\nnext");

    const auto lines = t().logicalLines(0, 0, 4, 2, buffer());
    ASSERT_EQ(lines.size(), 2u);
    // Fields are text, row, column and length. The break is a fragment of its own with column -1
    // and counts as one character: 20 + 3 + 1 = 24.
    const std::vector<LineFragment> expectedFirst {
        { "0123456789abcdefghij", 0, 0, 20 },
        { "KLM", 1, 0, 3 },
        { "\n", 1, -1, 1 },
    };
    EXPECT_EQ(lines[0]->fragments(), expectedFirst);
    EXPECT_EQ(lines[0]->length(), 24);
    EXPECT_EQ(lines[1]->fragments(), (std::vector<LineFragment> { { "next", 2, 0, 4 } }));
    EXPECT_EQ(lines[0]->debugDescription(), "[count=3 length=24 [0123456789abcdefghij][KLM][\\n]]");
    EXPECT_EQ(Line().debugDescription(), "[]");
}

TEST_F(TerminalTextTest, FragmentLengthsCountCharactersNotBytes)
{
    // These are 7 bytes over 4 columns but only 3 characters, so each way of counting gives a
    // different number.
    put(0, "e\xCC\x81" "a\xE4\xB8\xAD");
    const auto lines = t().logicalLines(0, 0, 10, 0, buffer());
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0]->fragments().size(), 1u);
    EXPECT_EQ(lines[0]->fragments()[0].length, 3) << "e+accent, a, and the wide character";
}

TEST_F(TerminalTextTest, StyledEmptyRowIsNotBlank)
{
    put(0, "abc");
    put(2, "def");
    Attribute coloured = Attribute::defaultAttribute;
    coloured.setBg(Attribute::Color::ansi256(4));
    // The cells are set directly with code 0, so row 3 has a background but no text.
    for (std::int64_t col = 0; col < 20; ++col)
        buffer().lines()[3].set(col, CharData { .code = 0, .width = 1, .attribute = coloured });
    // Row 1 is blank and row 3 (the last of the range) is styled: its break is kept, row 1's too.
    EXPECT_EQ(t().bufferText({ 0, 0 }, { 5, 3 }), "abc\n\ndef\n");
}

TEST_F(TerminalTextTest, TextInRangeReadsTheSnapshotBufferTextTheLiveScreen)
{
    put(0, "before");
    t().beginSynchronizedOutput();
    // Six characters again, so the live row is fully overwritten and no letter of "before" can
    // remain.
    put(0, "after!");
    EXPECT_EQ(t().textInRange({ 0, 0 }, { 6, 0 }), "before");
    EXPECT_EQ(t().bufferText({ 0, 0 }, { 6, 0 }), "after!");
}

TEST_F(TerminalTextTest, TextOfLineClampsAndDoesNotTrim)
{
    put(0, "ab\xE4\xB8\xAD" "c");
    const BufferLine& line = buffer().lines().read(0);
    struct Case {
        std::int64_t from, to;
        std::string expected;
    };
    // The wide character fills columns 2 and 3, and c is at 4. A range ending at 3 still includes
    // the whole character, and 15 to 99 clamps to column 20, leaving five spaces.
    const Case cases[] {
        { -5, 3, "ab\xE4\xB8\xAD" },
        { 0, 8, "ab\xE4\xB8\xAD" "c   " },
        { 3, 5, "c" }, // starts on the spacer, which is skipped
        { 15, 99, "     " },
        { 4, 4, "" },
        { 30, 40, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(t().textOfLine(line, c.from, c.to), c.expected) << c.from << ".." << c.to;
}

TEST_F(TerminalTextTest, BufferExportWritesRealTextOneLinePerRow)
{
    // An emoji (a cluster code), a combining sequence, a wide character with its spacer, and an
    // empty cell inside the row.
    put(0, "\xF0\x9F\x98\x80 e\xCC\x81 \xE4\xB8\xAD|");
    // The cursor moves three columns without writing, and those untouched cells must export as
    // spaces, not NUL bytes.
    put(1, "a\x1b[3Cb");
    const std::string text = exported();
    EXPECT_EQ(text, "\xF0\x9F\x98\x80 e\xCC\x81 \xE4\xB8\xAD|\na   b\n\n\n\n");
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST_F(TerminalTextTest, BufferExportChoosesTheBuffer)
{
    put(0, "normal");
    t().activateAlternateBuffer(std::nullopt);
    put(0, "alt");
    EXPECT_EQ(exported(Terminal::BufferKind::normal).substr(0, 7), "normal\n");
    EXPECT_EQ(exported(Terminal::BufferKind::alt).substr(0, 4), "alt\n");
    EXPECT_EQ(exported(Terminal::BufferKind::active).substr(0, 4), "alt\n");
}

TEST_F(TerminalTextTest, BufferExportReportsRowsTheEncodingCannotHold)
{
    put(0, "plain");
    put(1, "caf\xC3\xA9");
    put(2, "end");
    std::vector<std::string> logged;
    const LogSink previous = setLogSink([&](std::string_view line, LogLevel) { logged.emplace_back(line); });
    const auto result = t().textOfBuffer(Terminal::BufferKind::active, "US-ASCII");
    // The sink refers to the local vector, so the previous one is restored before any ASSERT can
    // leave the test early.
    setLogSink(previous);

    ASSERT_TRUE(result);
    EXPECT_EQ(std::string(result->data.begin(), result->data.end()), "plain\ncaf?\nend\n\n\n")
        << "the row keeps its place and its line feed";
    EXPECT_EQ(result->unconvertibleRows, (std::vector<std::int64_t> { 1 }));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("row 1"), std::string::npos) << logged[0];

    EXPECT_EQ(t().textOfBuffer(Terminal::BufferKind::active, "no-such-encoding").error(), Terminal::TextExportError::unknownEncoding);
    const auto latin1 = t().textOfBuffer(Terminal::BufferKind::active, "ISO-8859-1");
    ASSERT_TRUE(latin1);
    EXPECT_TRUE(latin1->unconvertibleRows.empty());
    // Index 9 follows "plain", its line feed and "caf"; in this encoding the accented letter is
    // the single byte 0xE9.
    EXPECT_EQ(latin1->data[5 + 1 + 3], 0xE9);
}

} // namespace
} // namespace Marrowick::Testing
