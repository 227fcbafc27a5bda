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
    // The deadline's task outlives the update, and finds nothing to end when it fires.
    scheduler.advance(1.5);
    EXPECT_EQ(delegate.details("synchronizedOutputChanged"), (std::vector<std::string> { "true", "false" }));
    EXPECT_EQ(scheduler.pendingCount(), 0u);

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
    EXPECT_EQ(scheduler.scheduledCount, 1u);
}

// Whether an update ends in the feed that began it is told by the end sequence itself, not by
// other private modes, question marks in text or an end cut short by the feed's end.
TEST_F(TerminalFixture, OnlyAWholeEndSequenceLaterInTheFeedSparesTheSnapshot)
{
    struct Case {
        const char* after;
        bool snapshot;
    };
    const Case cases[] = {
        { "\x1b[?25l what? \x1b[?2026l", false },
        { "?\x1b[?2026l", false },
        { "\x1b[?25l ?2026l [?2026l \x1b?2026l", true },
        { "x\x1b[?2026", true },
        { "\x1b[?2025l\x1b[?2027l", true },
        { "", true },
    };
    for (const Case& c : cases) {
        makeTerminal(smallOptions());
        feed(std::string("\x1b[?2026h") + c.after);
        EXPECT_EQ(delegate.snapshotAtLastBegin, c.snapshot) << c.after;
    }
}

// A program that sends update after update, each split across two reads, keeps one deadline:
// a begin moves it on, and its one task, when it fires early, waits for what is left, so about
// one timer a second is armed instead of one an update. An update left open still ends a
// second after its own begin.
TEST_F(TerminalFixture, UpdatesSplitAcrossFeedsShareOneDeadline)
{
    for (int frame = 0; frame < 300; ++frame) {
        feed("\x1b[?2026h\x1b[1;1H\x1b[2Kframe " + std::to_string(frame));
        scheduler.advance(0.005);
        feed("\x1b[?2026l");
        scheduler.advance(0.005);
    }
    EXPECT_EQ(row(0), "frame 299");
    EXPECT_LE(scheduler.scheduledCount, 4u) << "3 s of updates";
    EXPECT_EQ(delegate.count("synchronizedOutputChanged"), 600u) << "no update ended by the deadline";

    feed("\x1b[?2026h\x1b[2;1Hopen");
    scheduler.advance(0.999);
    EXPECT_TRUE(t().synchronizedOutputActive());
    scheduler.advance(0.002);
    EXPECT_FALSE(t().synchronizedOutputActive());
    EXPECT_EQ(row(1), "open");
}

// Rows that an update erases whole before it rewrites them are not copied from the snapshot that
// shares them: the live row becomes another line, and the snapshot's lines come back as spares
// that the next update's rows take, while every snapshot still shows its screen as it began.
TEST_F(TerminalFixture, AnUpdateThatErasesSharedRowsReusesTheLinesOfTheLastSnapshot)
{
    const auto frame = [&](const std::string& name) {
        std::string text;
        for (int r = 1; r <= 5; ++r)
            text += "\x1b[" + std::to_string(r) + ";1H\x1b[2K" + name + " " + std::to_string(r);
        return text;
    };
    feed(frame("zero"));
    feed("\x1b[?2026h");
    const Buffer* first = t().synchronizedOutputBuffer();
    ASSERT_NE(first, nullptr);
    std::vector<const BufferLine*> before;
    for (std::int64_t r = 0; r < 5; ++r)
        before.push_back(&first->lines().read(first->yBase() + r));
    feed(frame("one"));
    EXPECT_EQ(row(*first, 0), "zero 1");
    EXPECT_EQ(row(*first, 4), "zero 5");
    EXPECT_EQ(row(4), "one 5");
    feed("\x1b[?2026l");
    EXPECT_EQ(buffer().lines().spareLineCount(), 5u);

    feed("\x1b[?2026h");
    EXPECT_EQ(t().synchronizedOutputBuffer(), first) << "one snapshot buffer serves every update";
    feed(frame("two"));
    EXPECT_EQ(row(*t().synchronizedOutputBuffer(), 2), "one 3");
    EXPECT_EQ(buffer().lines().spareLineCount(), 0u);
    for (std::int64_t r = 0; r < 5; ++r) {
        const BufferLine* live = &buffer().lines().read(buffer().yBase() + r);
        EXPECT_NE(std::find(before.begin(), before.end(), live), before.end()) << "row " << r << " took a spare line";
    }
    feed("\x1b[?2026l");
    EXPECT_EQ(screen(), "two 1|two 2|two 3|two 4|two 5");
}

// Every whole-row erase keeps the snapshot as it was, and leaves the live row's flags as an
// erase of an unshared row does.
TEST_F(TerminalFixture, ErasingRowsDuringAnUpdateLeavesTheSnapshotAlone)
{
    struct Case {
        const char* erase;
        const char* live;
        bool secondRowWrapped;
    };
    const Case cases[] = {
        { "\x1b[2;1H\x1b[2K", "aaaa||cccc|dddd|eeee", false },
        { "\x1b[2;1H\x1b[0K", "aaaa||cccc|dddd|eeee", false },
        { "\x1b[2;20H\x1b[1K", "aaaa||cccc|dddd|eeee", false },
        { "\x1b[3;1H\x1b[J", "aaaa|bbbb|||", true },
        { "\x1b[2J", "||||", false },
    };
    for (const Case& c : cases) {
        makeTerminal(smallOptions());
        feed("aaaa\r\nbbbb\r\ncccc\r\ndddd\r\neeee");
        buffer().lines()[buffer().yBase() + 1].isWrapped = true;
        feed("\x1b[?2026h");
        const Buffer* snapshot = t().synchronizedOutputBuffer();
        ASSERT_NE(snapshot, nullptr);
        feed(c.erase);
        std::string frozen;
        for (std::int64_t r = 0; r < 5; ++r)
            frozen += (r > 0 ? "|" : "") + row(*snapshot, r);
        EXPECT_EQ(frozen, "aaaa|bbbb|cccc|dddd|eeee") << c.erase;
        EXPECT_TRUE(snapshot->lines().read(snapshot->yBase() + 1).isWrapped) << c.erase;
        EXPECT_EQ(buffer().lines().read(buffer().yBase() + 1).isWrapped, c.secondRowWrapped) << c.erase;
        EXPECT_EQ(screen(), c.live) << c.erase;
        feed("\x1b[?2026l");
        EXPECT_EQ(screen(), c.live) << c.erase;
    }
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
