#include "SearchTestSupport.h"

#include <gtest/gtest.h>

namespace Marrowick::Testing {
namespace {

const std::string x18(18, 'x');
const std::string x19(19, 'x');
const std::string x20(20, 'x');

// ---- Logical line text ----------------------------------------------------------------------

struct TextCase {
    const char* name;
    std::string feed;
    std::int64_t row;
    std::string text;
    std::vector<std::int64_t> offsets;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class LogicalLineText : public ::testing::TestWithParam<TextCase> { };

TEST_P(LogicalLineText, JoinsWrappedRowsAndKeepsOneCharacterPerCell)
{
    SearchHarness h;
    h.feed(GetParam().feed);
    const auto entry = h.search.lineCache.logicalLineText(GetParam().row, true);
    EXPECT_EQ(utf8(entry.text), GetParam().text);
    EXPECT_EQ(entry.offsets, GetParam().offsets);
}

INSTANTIATE_TEST_SUITE_P(Search, LogicalLineText,
    ::testing::Values(
        TextCase { "trailingEmptyCellsTrimmed", "abc", 0, "abc", { 0 } },
        TextCase { "emptyCellsInsideReadAsBlanks", "a\x1b[4Gb", 0, "a  b", { 0 } },
        TextCase { "wrappedRowsJoined", "abcdefghijklmnopqrstuvwxy", 0, "abcdefghijklmnopqrstuvwxy", { 0, 20 } },
        TextCase { "wideSpacerSkipped", "中a", 0, "中a", { 0 } },
        TextCase { "blankLeftByWrappedWideCharacterDropped", x19 + "中z", 0, x19 + "中z", { 0, 19 } },
        // The last column is the first wide character's own spacer: both characters stay.
        TextCase { "wideAtRowEndBeforeWideKept", x18 + "中文", 0, x18 + "中文", { 0, 19 } },
        TextCase { "rowOutsideBuffer", "abc", 99, "", { 0 } },
        TextCase { "emptyRow", "abc", 1, "", { 0 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Search, ClusterCellsAreOneCharacterEach)
{
    SearchHarness h;
    // e + combining acute joins into one cell; thumbs up with a skin tone is one wide cell.
    h.feed("e\xCC\x81x \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!");
    const auto entry = h.search.lineCache.logicalLineText(0, true);
    EXPECT_EQ(utf8(entry.text), "e\u0301x \U0001F44D\U0001F3FD!");
    EXPECT_EQ(entry.characterCount(), 5);
    EXPECT_EQ(utf8(entry.character(0)), "e\u0301");
    EXPECT_EQ(utf8(entry.character(3)), "\U0001F44D\U0001F3FD");
    // UTF-16 offsets inside a character belong to no character.
    EXPECT_EQ(entry.characterIndex(2), 1);
    EXPECT_EQ(entry.characterIndex(1), std::nullopt);
    EXPECT_EQ(entry.characterIndex(5), std::nullopt);
}

// ---- Columns and character indexes ----------------------------------------------------------

TEST(Search, ColumnsAndCharacterIndexesMapBothWays)
{
    SearchHarness h;
    // Row 0: 中 文 a b c (wide characters take two columns); rows 1-2: one line of 25 cells.
    h.feed("中文abc\r\nabcdefghijklmnopqrstuvwxy");
    auto& engine = h.search.engine;
    struct Case {
        std::int64_t row, col, index;
    };
    for (const Case& c : { Case { 0, 0, 0 }, Case { 0, 2, 1 }, Case { 0, 4, 2 }, Case { 0, 6, 4 }, Case { 1, 22, 22 } }) {
        EXPECT_EQ(engine.stringOffset(c.row, c.col), c.index) << c.row << "/" << c.col;
    }
    EXPECT_EQ(engine.cellColumn(0, 1), 2);
    EXPECT_EQ(engine.cellColumn(0, 2), 4);
    EXPECT_EQ(engine.cellColumn(0, 5), 7); // one past the text
    EXPECT_EQ(engine.cellColumn(2, 3), 3);
    EXPECT_EQ(engine.cellColumn(99, 3), 0);
}

// ---- Matching within a line -----------------------------------------------------------------

struct MatchCase {
    const char* name;
    std::string feed;
    std::string term;
    SearchOptions options;
    Hit hit;
    std::string term2 = {}; // the result's term when it differs from the search term
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class FirstMatch : public ::testing::TestWithParam<MatchCase> { };

TEST_P(FirstMatch, FromTheTop)
{
    SearchHarness h;
    h.feed(GetParam().feed);
    const auto result = h.search.findNext(GetParam().term, GetParam().options);
    EXPECT_EQ(hitOf(result), GetParam().hit);
    if (result) {
        EXPECT_EQ(result->term, GetParam().term2.empty() ? GetParam().term : GetParam().term2);
    }
}

INSTANTIATE_TEST_SUITE_P(Search, FirstMatch,
    ::testing::Values(
        // A term split by a wrap: row 0 ends with "nee", row 1 starts with "dle".
        MatchCase { "acrossWrap", std::string(17, 'x') + "needle zz", "needle", {}, Hit { { 17, 0, 6 } } },
        // Ends exactly at the row's end: it ends at column 0 of the next row.
        MatchCase { "endsAtRowEnd", std::string(17, 'x') + "endabc", "end", {}, Hit { { 17, 0, 3 } } },
        // Each wide character before the hit moves it one column further.
        MatchCase { "afterWideCharacters", "中文 ok", "ok", {}, Hit { { 5, 0, 2 } } },
        MatchCase { "afterEmoji", "\xF0\x9F\x98\x80x\xE4\xB8\xADok", "中ok", {}, Hit { { 3, 0, 4 } } },
        MatchCase { "afterEmojiCluster", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDok", "ok", {}, Hit { { 2, 0, 2 } } },
        MatchCase { "wideInsideWrappedHit", x19 + "中ab", "x中a", {}, Hit { { 18, 0, 5 } } },

        // Case and canonical equivalence.
        MatchCase { "asciiIgnoresCase", "Hello World", "hello", {}, Hit { { 0, 0, 5 } } },
        MatchCase { "asciiCaseSensitive", "Hello World", "hello", caseSensitive, std::nullopt },
        MatchCase { "unicodeCaseFolding", "\xC3\x89" "COLE", "\xC3\xA9" "cole", {}, Hit { { 0, 0, 5 } } },
        MatchCase { "sharpSFoldsToSs", "STRASSE", "stra\xC3\x9F" "e", {}, Hit { { 0, 0, 7 } } },
        MatchCase { "precomposedMatchesDecomposed", "caf\xC3\xA9!", "cafe\xCC\x81", caseSensitive, Hit { { 0, 0, 4 } } },
        MatchCase { "decomposedMatchesPrecomposed", "cafe\xCC\x81!", "caf\xC3\xA9", caseSensitive, Hit { { 0, 0, 4 } } },
        MatchCase { "baseLetterDoesNotMatchAccented", "caf\xC3\xA9", "cafe", {}, std::nullopt },
        MatchCase { "malformedUtf8TermMatchesNothing", "abc", "a\xFF", {}, std::nullopt },

        // Whole word: a rejected occurrence does not hide a later one on the same line.
        MatchCase { "wholeWordSkipsUnderscoreJoined", "foo_bar foo", "foo", wholeWord, Hit { { 8, 0, 3 } } },
        MatchCase { "wholeWordInParentheses", "(foo)", "foo", wholeWord, Hit { { 1, 0, 3 } } },
        MatchCase { "wholeWordAtLineEdges", "foo", "foo", wholeWord, Hit { { 0, 0, 3 } } },
        MatchCase { "wholeWordPunctuation", "a-foo.b", "foo", wholeWord, Hit { { 2, 0, 3 } } },
        MatchCase { "wholeWordInsideWord", "foobar", "foo", wholeWord, std::nullopt },
        MatchCase { "wholeWordSeesPreviousRow", x20 + "foo", "foo", wholeWord, std::nullopt },
        MatchCase { "wholeWordAfterBlankAtRowEnd", x19 + " foo", "foo", wholeWord, Hit { { 0, 1, 3 } } },

        // Regular expressions report the matched text.
        MatchCase { "regexMatchedText", "abc 123 def", "\\d+", regex, Hit { { 4, 0, 3 } }, "123" },
        MatchCase { "regexAcrossWrap", std::string(18, 'x') + "12345", "\\d+", regex, Hit { { 18, 0, 5 } }, "12345" },
        MatchCase { "regexIgnoresCase", "hello", "HEL+O", regex, Hit { { 0, 0, 5 } }, "hello" },
        MatchCase { "regexCaseSensitive", "hello", "HEL+O", { .caseSensitive = true, .regex = true }, std::nullopt },
        // The first match from the start is empty: the search goes on to the next one.
        MatchCase { "regexSkipsEmptyMatch", "aaxx", "x*", regex, Hit { { 2, 0, 2 } }, "xx" },
        // A match inside a cell's cluster is no match; the next one is.
        MatchCase { "regexSkipsMatchInsideCluster", "e\xCC\x81" "e", "e", regex, Hit { { 1, 0, 1 } }, "e" },
        MatchCase { "regexWholeWordGoesOn", "foox fooo", "fo+", { .regex = true, .wholeWord = true }, Hit { { 5, 0, 4 } }, "fooo" },
        // Each continuation row is searched from where it begins, so "^" holds there too.
        MatchCase { "regexAnchorsAtAContinuationRowsStart", x20 + "bcd", "^b", regex, Hit { { 0, 1, 1 } }, "b" },
        MatchCase { "regexInvalid", "(((", "(", regex, std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Search, PatternIsCompiledOncePerTermAndOptions)
{
    SearchHarness h;
    for (int i = 0; i < 12; ++i)
        h.feed("line without it\r\n");
    auto& engine = h.search.engine;
    EXPECT_EQ(h.next("\\d{3}", regex), std::nullopt);
    EXPECT_EQ(engine.compiledPatternCount(), 1);
    EXPECT_EQ(h.previous("\\d{3}", regex), std::nullopt);
    EXPECT_EQ(engine.compiledPatternCount(), 1);
    EXPECT_EQ(h.next("\\d{3}", { .caseSensitive = true, .regex = true }), std::nullopt);
    EXPECT_EQ(engine.compiledPatternCount(), 2);
    // An invalid pattern is not retried on every line either.
    EXPECT_EQ(h.next("(", regex), std::nullopt);
    EXPECT_EQ(engine.compiledPatternCount(), 3);
}

TEST(Search, FindInLogicalLineCarriesContinuationRowsToTheFirstRow)
{
    SearchHarness h;
    h.feed("abcdefghijklmnopqrstuvwxyz");
    auto& engine = h.search.engine;
    h.search.lineCache.prepare();

    Position forward { 2, 1 };
    EXPECT_EQ(hitOf(engine.findInLogicalLine("x", forward, std::nullopt, false)), Hit({ 3, 1, 1 }));
    EXPECT_EQ(forward, (Position { 22, 0 }));
    // Before the position: "w" at column 2 of row 1 is not wholly before column 2.
    Position before { 22, 0 };
    EXPECT_EQ(hitOf(engine.findInLogicalLine("w", before, std::nullopt, true)), std::nullopt);
    EXPECT_EQ(hitOf(engine.findInLogicalLine("v", before, std::nullopt, true)), Hit({ 1, 1, 1 }));

    // In reverse a continuation row only adds its width to the column.
    Position reverse { 3, 1 };
    EXPECT_EQ(engine.findInLogicalLine("a", reverse, std::nullopt, true), std::nullopt);
    EXPECT_EQ(reverse, (Position { 23, 1 }));
}

} // namespace
} // namespace Marrowick::Testing
