#include "TerminalFixture.h"

#include <gtest/gtest.h>

namespace Marrowick::Testing {
namespace {

using Range = Terminal::RowRange;

TEST_F(TerminalFixture, DirtyRangesGrowUntilCleared)
{
    EXPECT_FALSE(t().dirtyRange());
    t().markRowsDirty(3, 7);
    EXPECT_EQ(t().dirtyRange(), (Range { 3, 7 }));
    t().clearDirtyRanges();
    EXPECT_FALSE(t().dirtyRange());
    EXPECT_FALSE(t().scrollInvariantDirtyRange());

    t().extendRefreshRange(5);
    t().extendRefreshRange(2);
    t().extendRefreshRange(-1);
    EXPECT_EQ(t().dirtyRange(), (Range { 2, 5 }));
    EXPECT_EQ(t().scrollInvariantDirtyRange(), (Range { 2, 5 }));

    t().clearDirtyRanges();
    t().extendRefreshRange(4, true);
    EXPECT_EQ(t().dirtyRange(), (Range { 4, 4 }));
    EXPECT_FALSE(t().scrollInvariantDirtyRange()) << "scroll marks leave the line-index range alone";
}

TEST_F(TerminalFixture, ScrollInvariantRangeCountsFromTheView)
{
    for (int i = 0; i < 50; ++i)
        feed("\r\n");
    ASSERT_EQ(buffer().yDisp(), 46);
    t().clearDirtyRanges();
    t().extendRefreshRange(3);
    EXPECT_EQ(t().scrollInvariantDirtyRange(), (Range { 49, 49 }));

    t().refreshAll();
    EXPECT_EQ(t().dirtyRange(), (Range { 0, 5 }));
    EXPECT_EQ(t().scrollInvariantDirtyRange(), (Range { 46, 51 }));
}

TEST_F(TerminalFixture, PrintingMarksTheRowsItTouches)
{
    feed("\x1b[3;1Hhello");
    EXPECT_EQ(t().dirtyRange(), (Range { 0, 2 })) << "the cursor's move marks its old row";
    t().clearDirtyRanges();
    feed("\xc3\xa9");
    EXPECT_EQ(t().dirtyRange(), (Range { 2, 2 }));
}

TEST_F(TerminalFixture, SynchronizedOutputTellsTheDelegateOnceEachWay)
{
    feed("\x1b[?2026h\x1b[?2026h");
    EXPECT_TRUE(t().synchronizedOutputActive());
    t().clearDirtyRanges();
    feed("\x1b[?2026l");
    EXPECT_FALSE(t().synchronizedOutputActive());
    EXPECT_FALSE(t().synchronizedOutputBuffer());
    EXPECT_EQ(delegate.details("synchronizedOutputChanged"), (std::vector<std::string> { "true", "false" }));
    EXPECT_EQ(t().dirtyRange(), (Range { 0, 4 }));
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "ending cancels the deadline";

    delegate.clear();
    t().clearDirtyRanges();
    feed("\x1b[?2026l");
    EXPECT_TRUE(delegate.calls.empty()) << "end without begin does nothing";
    EXPECT_FALSE(t().dirtyRange());
}

// Nothing can draw or read the screen while a feed runs: an update that begins and ends in one
// feed needs no frozen copy and no deadline. One that a feed leaves open gets both.
TEST_F(TerminalFixture, AnUpdateWholeInOneFeedTakesNoSnapshotNorDeadline)
{
    feed("\x1b[?2026h\x1b[1;1Hframe one\x1b[?2026l\x1b[?2026h\x1b[1;1Hframe two\x1b[?2026l");
    EXPECT_EQ(delegate.details("synchronizedOutputChanged"), (std::vector<std::string> { "true", "false", "true", "false" }));
    EXPECT_FALSE(delegate.snapshotAtLastBegin);
    EXPECT_EQ(scheduler.scheduledCount, 0u) << "no deadline was armed";
    EXPECT_EQ(row(0), "frame two");
    EXPECT_EQ(t().dirtyRange(), (Range { 0, 4 })) << "the end still redraws the whole screen";

    // The last update of the feed is still open when it returns: it shows the screen as it began.
    feed("\x1b[?2026h\x1b[1;1Hframe three\x1b[?2026l\x1b[?2026h\x1b[1;1H\x1b[2Khalf");
    EXPECT_TRUE(delegate.snapshotAtLastBegin);
    ASSERT_NE(t().synchronizedOutputBuffer(), nullptr);
    EXPECT_EQ(row(*t().synchronizedOutputBuffer(), 0), "frame three");
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    feed(" done\x1b[?2026l");
    EXPECT_EQ(row(0), "half done");
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(TerminalFixture, SynchronizedOutputEndsOneSecondAfterTheLastBegin)
{
    feed("\x1b[?2026h");
    scheduler.advance(0.6);
    feed("\x1b[?2026h");
    scheduler.advance(0.6);
    EXPECT_TRUE(t().synchronizedOutputActive()) << "the second begin moved the deadline";
    scheduler.advance(0.5);
    EXPECT_FALSE(t().synchronizedOutputActive());
    EXPECT_EQ(delegate.details("synchronizedOutputChanged"), (std::vector<std::string> { "true", "false" }));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(TerminalFixture, ASchedulerSwitchMovesTheDeadlineAndDetachingLetsGoOfBothHosts)
{
    feed("\x1b[?2026h");
    ManualScheduler next;
    t().setScheduler(&next);
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "the old scheduler keeps no task of the terminal";
    EXPECT_EQ(next.pendingCount(), 1u);
    next.advance(1.1);
    EXPECT_FALSE(t().synchronizedOutputActive());

    // Without a scheduler the deadline is not armed; without a delegate nothing is told.
    feed("\x1b[?2026h");
    t().detachHost();
    EXPECT_EQ(next.pendingCount(), 0u);
    EXPECT_EQ(t().delegate(), nullptr);
    EXPECT_EQ(t().scheduler(), nullptr);
    delegate.clear();
    feed("\x07\x1b]0;title\x07\x1b[?2026l\x1b[c");
    next.advance(10);
    EXPECT_TRUE(delegate.calls.empty());
}

// A host destroyed while a terminal still holds it is a programming error that debug builds
// stop at once instead of leaving the terminal a dangling pointer.
TEST(TerminalHost, AHostDestroyedBeforeItsTerminalLetGoStopsADebugBuild)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the check is compiled into debug builds only";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto delegate = std::make_unique<RecordingDelegate>();
            Terminal terminal(delegate.get());
            delegate.reset();
        },
        "still holds it");
    EXPECT_DEATH(
        {
            auto scheduler = std::make_unique<ManualScheduler>();
            Terminal terminal(nullptr, {}, scheduler.get());
            scheduler.reset();
        },
        "still holds it");
    // Cleared first, either host may go.
    auto delegate = std::make_unique<RecordingDelegate>();
    auto scheduler = std::make_unique<ManualScheduler>();
    Terminal terminal(delegate.get(), {}, scheduler.get());
    terminal.detachHost();
    delegate.reset();
    scheduler.reset();
    terminal.feed("still works\x07");
    EXPECT_EQ(terminal.buffer().x(), 11);
#endif
}

TEST_F(TerminalFixture, ATimeoutAfterTheTerminalIsGoneDoesNothing)
{
    feed("\x1b[?2026h");
    terminal.reset();
    scheduler.advance(2);
    EXPECT_EQ(delegate.count("synchronizedOutputChanged"), 1u);
}

TEST_F(TerminalFixture, TheSnapshotStaysFrozenWhileTheProgramWrites)
{
    feed("top\r\n");
    for (int i = 0; i < 8; ++i)
        feed("old " + std::to_string(i) + "\r\n");
    feed("screen");
    const std::int64_t oldYBase = buffer().yBase();
    const std::string before = screen();

    feed("\x1b[?2026h");
    const Buffer* snapshot = t().synchronizedOutputBuffer();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(&t().displayBuffer(), snapshot);
    EXPECT_FALSE(t().synchronizedOutputBufferIsAlternate());

    // Overwrite the screen, scroll new lines in, write into a scrollback line directly, and
    // reach lines the ring creates on demand.
    feed("\x1b[1;1HNEW\x1b[5;1H");
    for (int i = 0; i < 7; ++i)
        feed("\r\nfresh " + std::to_string(i));
    buffer().lines()[0].set(0, CharData { .code = 'Z', .width = 1 });
    buffer().lines()[1].set(1, CharData { .code = 'Q', .width = 1 });

    EXPECT_EQ(snapshot->yBase(), oldYBase);
    EXPECT_EQ(row(*snapshot, 0), "old 4");
    std::string frozen;
    for (std::int64_t r = 0; r < 5; ++r)
        frozen += (r > 0 ? "|" : "") + row(*snapshot, r);
    EXPECT_EQ(frozen, before);
    EXPECT_EQ(rowTextOf(t(), snapshot->lines().read(0)), "top");
    EXPECT_EQ(rowTextOf(t(), snapshot->lines().read(1)), "old 0");
    EXPECT_EQ(snapshot->lines().count(), oldYBase + 5);
    EXPECT_EQ(row(4), "fresh 6");

    feed("\x1b[?2026l");
    EXPECT_EQ(&t().displayBuffer(), &buffer());
    EXPECT_EQ(row(4), "fresh 6");
}

TEST_F(TerminalFixture, TheSnapshotOwnsTheLinesTheRingHadNotCreatedYet)
{
    CircularBufferLineList& lines = buffer().lines();
    const std::int64_t last = lines.count();
    lines.setCount(last + 1); // a slot whose line the ring makes when first read
    feed("\x1b[?2026h");
    lines[last].set(0, CharData { .code = 'L', .width = 1 });
    EXPECT_EQ(t().synchronizedOutputBuffer()->lines().read(last)[0], CharData::nullCell);
    EXPECT_EQ(lines.read(last)[0].code, 'L');
}

TEST_F(TerminalFixture, TheSnapshotRemembersWhichScreenItShows)
{
    t().activateAlternateBuffer(std::nullopt);
    feed("alt text\x1b[?2026h");
    EXPECT_TRUE(t().synchronizedOutputBufferIsAlternate());
    t().activateNormalBuffer(false);
    feed("normal");
    EXPECT_TRUE(t().synchronizedOutputBufferIsAlternate());
    EXPECT_EQ(row(*t().synchronizedOutputBuffer(), 0), "alt text");
}

} // namespace
} // namespace Marrowick::Testing
