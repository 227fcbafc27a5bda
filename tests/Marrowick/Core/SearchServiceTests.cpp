/*
 * Runs a SearchService over a terminal of 20 columns and 5 rows and checks what successive
 * searches return. Tests feed bytes, search forward or backward, and compare hits as (col, row,
 * size), with row 0 the oldest line kept. Steps within a test build on one another, because the
 * service remembers the term, the options and the last hit and goes on from there. Cached line
 * text is a second state: it outlives rewritten cells until it expires, the line count changes or
 * it is dropped, so the cache tests move the harness clock by hand.
 */
#include "SearchTestSupport.h"

#include <gtest/gtest.h>

namespace Marrowick::Testing {
namespace {

// Five rows of 20 columns: "foo" at (0,0); one spanning rows 1-2 from (18,1); (6,2); "FOO" at
// (6,4).
void feedFoos(SearchHarness& h)
{
    h.feed("foo one\r\n" + std::string(18, 'x') + "foo two foo\r\nnothing\r\nthree FOO");
}

TEST(SearchWalk, FindNextStepsForwardAcrossWrappedRowsAndWrapsToTheTop)
{
    SearchHarness h;
    feedFoos(h);
    // Hits are given in the coordinates of the row they start on: the third foo is 26 cells into
    // the line that begins on row 1, which is column 6 of row 2. Default options ignore case, so
    // FOO counts too, and the fifth search is back at the first hit.
    const std::vector<Hit> expected { Hit({ 0, 0, 3 }), Hit({ 18, 1, 3 }), Hit({ 6, 2, 3 }), Hit({ 6, 4, 3 }), Hit({ 0, 0, 3 }) };
    std::vector<Hit> hits;
    for (std::size_t i = 0; i < expected.size(); ++i)
        hits.push_back(h.next("foo"));
    EXPECT_EQ(hits, expected);
}

TEST(SearchWalk, FindPreviousStepsBackwardFromTheEndAndWrapsToTheBottom)
{
    SearchHarness h;
    feedFoos(h);
    // With no current hit a backward search begins at the end of the buffer, so the last hit comes
    // first and the fifth call wraps from the top back to it.
    const std::vector<Hit> expected { Hit({ 6, 4, 3 }), Hit({ 6, 2, 3 }), Hit({ 18, 1, 3 }), Hit({ 0, 0, 3 }), Hit({ 6, 4, 3 }) };
    std::vector<Hit> hits;
    for (std::size_t i = 0; i < expected.size(); ++i)
        hits.push_back(h.previous("foo"));
    EXPECT_EQ(hits, expected);
}

TEST(SearchWalk, DirectionsMixAroundTheCurrentHit)
{
    SearchHarness h;
    feedFoos(h);
    EXPECT_EQ(h.next("foo"), Hit({ 0, 0, 3 }));
    EXPECT_EQ(h.next("foo"), Hit({ 18, 1, 3 }));
    EXPECT_EQ(h.next("foo"), Hit({ 6, 2, 3 }));
    // Turning round steps from the current hit, so the hit just returned at (6,2) is not reported
    // a second time.
    EXPECT_EQ(h.previous("foo"), Hit({ 18, 1, 3 }));
    EXPECT_EQ(h.previous("foo"), Hit({ 0, 0, 3 }));
    EXPECT_EQ(h.next("foo"), Hit({ 18, 1, 3 }));
}

TEST(SearchWalk, RegexStepsBackwardThroughMatchesOfOneLine)
{
    SearchHarness h;
    h.feed("1 22 333\r\nnone");
    // A backward search still yields whole matches: 333 from column 5, not just its last digit at
    // column 7.
    EXPECT_EQ(h.previous("\\d+", regex), Hit({ 5, 0, 3 }));
    EXPECT_EQ(h.previous("\\d+", regex), Hit({ 2, 0, 2 }));
    EXPECT_EQ(h.previous("\\d+", regex), Hit({ 0, 0, 1 }));
    EXPECT_EQ(h.previous("\\d+", regex), Hit({ 5, 0, 3 }));
}

TEST(SearchWalk, OnlyOccurrenceIsFoundAgain)
{
    SearchHarness h;
    h.feed("only here\r\nand\r\nmore");
    EXPECT_EQ(h.next("only"), Hit({ 0, 0, 4 }));
    // The search wraps all the way round and may return the hit it started from, in both
    // directions.
    EXPECT_EQ(h.next("only"), Hit({ 0, 0, 4 }));
    EXPECT_EQ(h.previous("only"), Hit({ 0, 0, 4 }));
    EXPECT_EQ(h.next("absent"), std::nullopt);
    // A search that finds nothing also clears the earlier selection, so no stale hit stays marked.
    EXPECT_EQ(h.search.lastSelection, std::nullopt);
}

TEST(SearchWalk, LongerTermKeepsTheCurrentHitWhenItStillMatches)
{
    SearchHarness h;
    h.feed("fo foo fool food");
    EXPECT_EQ(h.next("fo"), Hit({ 0, 0, 2 }));
    EXPECT_EQ(h.next("fo"), Hit({ 3, 0, 2 }));
    EXPECT_EQ(h.next("foo"), Hit({ 3, 0, 3 }));   // typed on: stays
    EXPECT_EQ(h.next("foo"), Hit({ 7, 0, 3 }));   // same term: moves on
    EXPECT_EQ(h.previous("fool"), Hit({ 7, 0, 4 })); // typed on backwards: stays
    EXPECT_EQ(h.previous("fool"), Hit({ 7, 0, 4 })); // the only one
    // Shortening the term is a change of term as well, so the match at the current start, column
    // 7, is reported before the next call steps back to column 3.
    EXPECT_EQ(h.previous("foo"), Hit({ 7, 0, 3 }));
    EXPECT_EQ(h.previous("foo"), Hit({ 3, 0, 3 }));
}

TEST(SearchWalk, StartsFromTheViewsSelection)
{
    SearchHarness h;
    feedFoos(h);
    // The view's selection, its ends in either order, stands for the current hit.
    h.search.useSelection(true, { 9, 2 }, { 6, 2 });
    // The ends were passed in reverse and are stored in document order, so that "after the
    // selection" means the same whichever way the user dragged.
    EXPECT_EQ(h.search.lastSelection, (SearchSelection { { 6, 2 }, { 9, 2 } }));
    EXPECT_EQ(h.next("foo"), Hit({ 6, 2, 3 })); // a new term looks at the selection's start first
    h.search.useSelection(true, { 6, 2 }, { 9, 2 });
    EXPECT_EQ(h.next("foo"), Hit({ 6, 4, 3 })); // the same term continues after it
    // With no active selection the two positions are ignored and the current hit is forgotten, so
    // even an unchanged term starts from the top.
    h.search.useSelection(false, { 6, 2 }, { 9, 2 });
    EXPECT_EQ(h.search.lastSelection, std::nullopt);
    EXPECT_EQ(h.next("foo"), Hit({ 0, 0, 3 }));
}

TEST(SearchWalk, ContinuesAfterAHitBehindABlankLeftByAWrappedWideCharacter)
{
    SearchHarness h;
    // Row 0: 19 x and the blank the wide character left; row 1: 中abab.
    h.feed(std::string(19, 'x') + "中abab");
    // In the joined text the blank is dropped: 19 x, then 中 at index 19 and the first a at index
    // 20. On screen that a is at column 2 of row 1, because 中 takes two columns. Continuing from a
    // hit has to convert between the two counts, or the next search would repeat or skip an "ab".
    EXPECT_EQ(h.next("ab"), Hit({ 2, 1, 2 }));
    EXPECT_EQ(h.next("ab"), Hit({ 4, 1, 2 }));
    EXPECT_EQ(h.next("ab"), Hit({ 2, 1, 2 }));
}

TEST(SearchWalk, OldestRowIsSearchedWhenItsLineBeganBeyondTheScrollback)
{
    TerminalOptions options = TerminalHarness::smallOptions();
    options.scrollback = 2;
    SearchHarness h(options);
    h.feed("first\r\n" + std::string(20, 'x') + "yyyyyneedle\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6");
    const auto& lines = h.t().displayBuffer().lines();
    // Nine rows were written and 5 + 2 are kept, so "first" and the row of x are gone. Row 0 is
    // now "yyyyyneedle", still flagged as wrapped although the row it continues no longer exists.
    ASSERT_EQ(lines.count(), 7);
    ASSERT_TRUE(lines.read(0).isWrapped);
    EXPECT_EQ(h.next("needle"), Hit({ 5, 0, 6 }));
    // Forgets the hit so that the backward search starts from the bottom and has to reach row 0 by
    // itself.
    h.search.reset();
    EXPECT_EQ(h.previous("needle"), Hit({ 5, 0, 6 }));
}

TEST(SearchWalk, ReadsTheDisplayedBufferDuringSynchronizedOutput)
{
    SearchHarness h;
    h.feed("apple");
    // Synchronized output freezes what is displayed: grape overwrites apple in the live buffer
    // while the search still sees apple.
    h.feed("\x1b[?2026h\x1b[Hgrape");
    EXPECT_EQ(h.next("grape"), std::nullopt);
    EXPECT_EQ(h.next("apple"), Hit({ 0, 0, 5 }));
    h.feed("\x1b[?2026l");
    // Ending the synchronized output changes neither the line count nor the clock, so without this
    // the cached "apple" would still be searched.
    h.search.invalidate();
    EXPECT_EQ(h.next("grape"), Hit({ 0, 0, 5 }));
}

// ---- Line cache -----------------------------------------------------------------------------

TEST(SearchCache, KeptForFifteenSecondsWhileTheLineCountStays)
{
    SearchHarness h;
    h.feed("apple");
    EXPECT_EQ(h.next("apple"), Hit({ 0, 0, 5 }));
    // The cache does not watch the buffer: rewritten text is not seen until it is rebuilt.
    h.feed("\x1b[Hgrape");
    h.now += 14.9;
    EXPECT_EQ(h.next("grape"), std::nullopt);
    EXPECT_EQ(h.next("apple"), Hit({ 0, 0, 5 }));
    // The searches at 1014.9 renewed the cache, so its age is counted from them: at 1029.9 it is
    // 15, which already counts as expired.
    h.now += 15;
    EXPECT_EQ(h.next("grape"), Hit({ 0, 0, 5 }));
}

TEST(SearchCache, ARecentSearchRenewsTheFifteenSeconds)
{
    SearchHarness h;
    h.feed("apple");
    EXPECT_EQ(h.next("apple"), Hit({ 0, 0, 5 }));
    h.feed("\x1b[Hgrape");
    for (int i = 0; i < 3; ++i) {
        // After three rounds the lines are 30 seconds old, yet each search finds the cache only 10
        // seconds old and renews it, even when nothing matches.
        h.now += 10;
        EXPECT_EQ(h.next("grape"), std::nullopt);
    }
}

TEST(SearchCache, RebuiltWhenTheLineCountChanges)
{
    SearchHarness h;
    h.feed("apple");
    EXPECT_EQ(h.next("apple"), Hit({ 0, 0, 5 }));
    // Two line feeds on the bottom row push two lines into the scrollback, taking the count from 5
    // to 7. The clock stands still, so the count alone causes the rebuild; grape remains at
    // absolute row 0.
    h.feed("\x1b[Hgrape\x1b[5;1H\r\n\r\n");
    EXPECT_EQ(h.t().displayBuffer().lines().count(), 7);
    EXPECT_EQ(h.next("grape"), Hit({ 0, 0, 5 }));
}

TEST(SearchCache, InvalidateDropsLinesAndHitButKeepsTheTerm)
{
    SearchHarness h;
    h.feed("apple apple");
    EXPECT_EQ(h.next("apple", caseSensitive), Hit({ 0, 0, 5 }));
    h.feed("\x1b[2;1Hgrape");
    h.search.invalidate();
    EXPECT_FALSE(h.search.lineCache.linesCache.has_value());
    EXPECT_EQ(h.search.lastResult, std::nullopt);
    EXPECT_EQ(h.search.lastSelection, std::nullopt);
    EXPECT_EQ(h.search.state.cachedSearchTerm, "apple");
    EXPECT_EQ(h.search.state.lastSearchOptions, caseSensitive);

    // The view hands its selection back: the same term continues after the current hit, and
    // the new output is seen.
    h.search.useSelection(true, { 0, 0 }, { 5, 0 });
    // Had the term been dropped as well, apple would count as new and be reported at the
    // selection's start, column 0, again.
    EXPECT_EQ(h.next("apple", caseSensitive), Hit({ 6, 0, 5 }));
    EXPECT_EQ(h.next("grape"), Hit({ 0, 1, 5 }));
}

TEST(SearchCache, ResetAndEmptyTermForgetTheSearch)
{
    // Runs the same checks for both ways of forgetting a search; they differ in what happens to
    // the cached lines.
    for (const bool byReset : { true, false }) {
        SearchHarness h;
        h.feed("apple");
        EXPECT_EQ(h.next("apple", caseSensitive), Hit({ 0, 0, 5 }));
        if (byReset)
            h.search.reset();
        else
            EXPECT_EQ(h.next(""), std::nullopt);
        EXPECT_EQ(h.search.lastResult, std::nullopt);
        EXPECT_EQ(h.search.lastSelection, std::nullopt);
        EXPECT_EQ(h.search.state.cachedSearchTerm, std::nullopt);
        EXPECT_EQ(h.search.state.lastSearchOptions, std::nullopt);
        // Only a reset drops the cached lines.
        EXPECT_EQ(h.search.lineCache.linesCache.has_value(), !byReset);
    }
}

// ---- What the view does with a hit ----------------------------------------------------------

TEST(SearchService, HitBecomesASelectionEndingOnTheCellAfterIt)
{
    SearchHarness h;
    struct Case {
        SearchResult result;
        SearchSelection selection;
    };
    // The end is col + size, carried at the width of 20: 17 + 6 = 23 becomes column 3 of the next
    // row, and 17 + 3 = 20 becomes column 0. Nothing is clamped to the lines in use, and a size of
    // zero gives a collapsed selection.
    const Case cases[] = {
        { { "a", 3, 2, 4 }, { { 3, 2 }, { 7, 2 } } },
        { { "a", 17, 4, 6 }, { { 17, 4 }, { 3, 5 } } },  // across a wrap
        { { "a", 17, 0, 3 }, { { 17, 0 }, { 0, 1 } } },  // ends with its row
        { { "a", 5, 1, 0 }, { { 5, 1 }, { 5, 1 } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(h.search.selectionForResult(c.result), c.selection);

    h.feed(std::string(17, 'x') + "needle");
    ASSERT_TRUE(h.search.findNext("needle", {}).has_value());
    EXPECT_EQ(h.search.lastSelection, (SearchSelection { { 17, 0 }, { 3, 1 } }));
    EXPECT_EQ(h.search.lastResult, (SearchResult { "needle", 17, 0, 6 }));
}

TEST(SearchService, ScrollTargetCentresTheHitWithinTheScrollback)
{
    SearchHarness h;
    for (int i = 0; i < 30; ++i)
        h.feed("line " + std::to_string(i) + "\r\n");
    // 31 lines: 26 in the scrollback, the screen shows rows 26-30.
    ASSERT_EQ(h.t().displayBuffer().lines().count(), 31);
    ASSERT_EQ(h.t().displayBuffer().yDisp(), 26);
    struct Case {
        std::int64_t row;
        std::optional<std::int64_t> top;
    };
    // Rows 28 and 26 are on screen and need no move. For the others the top is the row less half
    // the screen, 5 / 2 = 2, held between 0 and 26: 25 gives 23 and 3 gives 1, while row 0 would
    // give -2 and row 40 would give 38.
    for (const Case& c : { Case { 28, std::nullopt }, Case { 26, std::nullopt }, Case { 25, 23 }, Case { 3, 1 },
             Case { 0, 0 }, Case { 40, 26 } }) {
        EXPECT_EQ(h.search.scrollTargetForRow(c.row), c.top) << c.row;
    }
    // The alternate screen has no scrollback to move through.
    h.t().activateAlternateBuffer(std::nullopt);
    ASSERT_TRUE(h.t().isAlternateBufferActive());
    EXPECT_EQ(h.search.scrollTargetForRow(0), std::nullopt);
}

} // namespace
} // namespace Marrowick::Testing
