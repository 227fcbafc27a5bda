/*
 * Tests the table that gives link payloads small codes, which terminal cells store in place of the
 * text. The terminals of a process share the table, so a sweep may free a code only when none of
 * them holds it, be it in scrollback, on the inactive screen or in a frozen snapshot. The tests
 * plant links, keep a cell's atom, sweep, and check whether that atom still resolves. Those that
 * exhaust the table report through the exit code of a child process.
 */
#include "Marrowick/Core/TinyAtom.h"

#include "TerminalFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Marrowick::Testing {
namespace {

// Builds an OSC 8 hyperlink: opened with empty parameters, then the text, then closed by an empty
// target so that later output is unlinked. The stored payload starts after "8;", which is why the
// expected values begin with ';'.
std::string link(std::string_view target, std::string_view text)
{
    return "\x1b]8;;" + std::string(target) + "\x07" + std::string(text) + "\x1b]8;;\x07";
}

// `row` counts from the top of the scrollback, not of the screen. The atom is returned by value,
// so it can be checked after its cell has been overwritten or destroyed.
TinyAtom atomAt(Terminal& terminal, std::int64_t col, std::int64_t row)
{
    return terminal.buffer().lines().read(row)[col].payload;
}

TEST(PayloadAtoms, SweepKeepsWhatAnyPaneShows)
{
    auto first = std::make_unique<TerminalHarness>();
    auto second = std::make_unique<TerminalHarness>();
    first->feed(link("https://pane-one.test", "one"));
    second->feed(link("https://pane-two.test", "two"));
    const TinyAtom one = atomAt(first->t(), 0, 0);
    const TinyAtom two = atomAt(second->t(), 0, 0);
    ASSERT_NE(one.code, 0);
    ASSERT_NE(two.code, 0);
    ASSERT_NE(one, two);

    // Swept through the first pane, yet the second pane's cells have to count as well.
    first->t().releaseUnusedPayloadAtoms();
    EXPECT_EQ(two.payload(), ";https://pane-two.test") << "another pane still shows it";
    EXPECT_EQ(first->t().linkAt(LinkLookupLocation::buffer({ 1, 0 }), LinkLookupMode::explicitOnly), "https://pane-one.test");

    second.reset();
    first->t().releaseUnusedPayloadAtoms();
    EXPECT_FALSE(two.payload()) << "its pane is gone";
    EXPECT_EQ(one.payload(), ";https://pane-one.test");
}

TEST(PayloadAtoms, SweepSeesTheSynchronizedOutputSnapshotAndTheOtherScreen)
{
    TerminalHarness pane;
    pane.feed(link("https://frozen.test", "abc"));
    const TinyAtom frozen = atomAt(pane.t(), 0, 0);
    pane.t().beginSynchronizedOutput();
    pane.feed("\rxyz"); // the live screen no longer shows the link; the snapshot still does
    ASSERT_FALSE(atomAt(pane.t(), 0, 0).code);

    Terminal::sweepPayloadAtoms();
    EXPECT_EQ(frozen.payload(), ";https://frozen.test");
    EXPECT_EQ(pane.t().linkAt(LinkLookupLocation::buffer({ 0, 0 }), LinkLookupMode::explicitOnly), "https://frozen.test");

    // Ending the synchronized output drops the snapshot, the last thing that held `frozen`, so the
    // sweep below can free it.
    pane.t().endSynchronizedOutput();
    // The link now only lives on the screen that is not active.
    pane.t().activateAlternateBuffer(std::nullopt);
    pane.feed("\r" + link("https://alt.test", "q"));
    pane.t().activateNormalBuffer(false);
    Terminal::sweepPayloadAtoms();
    EXPECT_FALSE(frozen.payload());
    EXPECT_EQ(pane.t().altBuffer().lines().read(0)[0].resolvedPayload(), ";https://alt.test");
}

// Calling `registerPayload` directly on a full table just fails, though the fillers are unused;
// the sweep comes with the link that is fed. Three live atoms remain after it: the two kept ones
// and the new one.
TEST(PayloadAtomsDeathTest, AFullTableIsSweptAndCodesAreReused)
{
    // In a child process, so the exhausted table does not leak into other tests.
    EXPECT_EXIT(
        {
            TerminalHarness first;
            TerminalHarness second;
            first.feed(link("https://kept-one.test", "a"));
            second.feed(link("https://kept-two.test", "b"));
            const TinyAtom keptOne = atomAt(first.t(), 0, 0);
            const TinyAtom keptTwo = atomAt(second.t(), 0, 0);
            // Fill every remaining code with payloads no cell shows.
            int filler = 0;
            while (TinyAtom::registerPayload("filler" + std::to_string(filler++)))
                continue;
            const bool full = TinyAtom::lastAtomCode() == TinyAtom::maximumCode && !TinyAtom::registerPayload("more");

            // The next link finds the table full, sweeps, and takes the lowest freed code.
            first.feed("\r\n" + link("https://after-sweep.test", "c"));
            const TinyAtom fresh = atomAt(first.t(), 0, 1);
            const bool ok = full && fresh.code != 0 && fresh != keptOne && fresh != keptTwo
                && fresh.payload() == ";https://after-sweep.test" && keptOne.payload() == ";https://kept-one.test"
                && keptTwo.payload() == ";https://kept-two.test"
                && TinyAtom::liveCount() == 3
                && first.t().linkAt(LinkLookupLocation::buffer({ 0, 1 }), LinkLookupMode::explicitOnly) == "https://after-sweep.test";
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A sweep that frees nothing is followed by a pause: the next 1024 links go unmarked, and the one
// after them sweeps again. Each link is one character wide, starting at the screen's top left, so
// link 1024 (counted from 0) sits at column 24, row 5, and the next at column 25, with no
// scrolling.
TEST(PayloadAtomsDeathTest, ATableFullOfShownAtomsIsNotSweptForEveryLink)
{
    EXPECT_EXIT(
        {
            TerminalHarness pane(TerminalOptions { .cols = 200, .rows = 10, .scrollback = 400 });
            for (int i = 0; i < 400; ++i)
                pane.feed("\r\n");
            Terminal::sweepPayloadAtoms(); // whatever the parent process left unused
            // Every code held by a cell of the scrollback.
            std::int64_t held = 0;
            while (auto atom = TinyAtom::registerPayload("held" + std::to_string(held))) {
                // The atom must be placed in a cell or a sweep would free it. Rows hold 200 each,
                // so number 451 lands in row 2, column 51.
                pane.t().normalBuffer().lines()[held / 200].set(held % 200, CharData { .code = 'h', .payload = *atom });
                ++held;
            }
            pane.feed("\x1b[H");
            const std::int64_t top = pane.buffer().yBase();
            bool ok = held > 60000 && top > 330;

            pane.feed(link("https://full-1.test", "a")); // fails after a fruitless sweep
            ok = ok && atomAt(pane.t(), 0, top).code == 0;

            // One atom falls out of use, but the next links do not sweep yet.
            const TinyAtom released = pane.t().normalBuffer().lines().read(0)[0].payload;
            pane.t().normalBuffer().lines()[0].set(0, CharData { .code = 'h' });
            for (int i = 0; i < 1024; ++i)
                pane.feed(link("https://waiting.test/" + std::to_string(i), "w"));
            ok = ok && atomAt(pane.t(), 1024 % 200, top + 1024 / 200).code == 0 && released.payload() == "held0";

            pane.feed(link("https://after-cooldown.test", "c"));
            const TinyAtom marked = atomAt(pane.t(), 1025 % 200, top + 1025 / 200);
            ok = ok && marked == released && marked.payload() == ";https://after-cooldown.test";
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PayloadAtoms, FreedCodesAreIssuedOnlyAfterFreshOnesRunOut)
{
    const std::int64_t before = TinyAtom::lastAtomCode();
    const auto temporary = TinyAtom::registerPayload("unshown-payload");
    ASSERT_TRUE(temporary);
    Terminal::sweepPayloadAtoms();
    EXPECT_FALSE(temporary->payload());
    // With `before` at 10 the temporary atom took 11, and the next must be 12 although 11 is free
    // again. Near the end of the table no fresh code may be left, so the check is skipped.
    if (before + 2 <= TinyAtom::maximumCode) {
        EXPECT_EQ(TinyAtom::registerPayload("next-payload")->code, before + 2)
            << "fresh codes first, so a stale handle stays unresolved as long as possible";
    }
}

} // namespace
} // namespace Marrowick::Testing
