/*
 * Drives the history service through its commands and compares both the changed snapshot and the
 * returned event. The service keeps no history of its own: the caller passes a snapshot in and it
 * is changed in place, so the tests can share one constant service. A result without a value means
 * that the command had nothing to do.
 */
#include "NavigationHistoryApplication/NavigationHistoryService.h"
#include "NavigationHistoryTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace NavigationHistoryApplication {
namespace {

using NavigationHistoryTesting::fileAt;
using C = NavigationHistoryCommand;
using E = NavigationHistoryEvent;

// At most 100 entries a list, and visits up to 3 lines apart count as one place.
const NavigationHistoryService service(NavigationHistoryPolicy(100, 3));

TEST(NavigationHistoryService, VisitsCoalesceWithinTheLineDistanceOnly)
{
    NavigationHistorySnapshot history;
    const auto visited = service.apply(C::Visit { fileAt("/a", 10) }, history);
    EXPECT_EQ(visited, E(E::HistoryChanged { history }));
    EXPECT_EQ(history.current, fileAt("/a", 10));
    EXPECT_TRUE(history.backStack.isEmpty());
    service.apply(C::Visit { fileAt("/b", 1) }, history);
    service.apply(C::GoBack {}, history);
    ASSERT_EQ(history.forwardStack.size(), 1);

    service.apply(C::Visit { fileAt("/a", 12) }, history);
    EXPECT_EQ(history.current, fileAt("/a", 12));
    EXPECT_EQ(history.forwardStack.size(), 1) << "a coalesced visit keeps the forward list";
    service.apply(C::Visit { fileAt("/a", 16) }, history);
    EXPECT_EQ(history.backStack, QList { fileAt("/a", 12) });
    EXPECT_TRUE(history.forwardStack.isEmpty());

    struct Row {
        NavigationLocation current;
        NavigationLocation next;
        bool coalesces;
    };
    NavigationLocation prompt = fileAt("/a");
    prompt.selection = NavigationHistoryDomain::NavigationSelection::TerminalPrompt { 1 };
    // Differing ids do not matter when the target agrees; a place with a line and one without stay
    // apart, and so do two equal terminal prompts. In the last row the distance does not fit in 64
    // bits: wrapped round it would be -1 and look close.
    const Row rows[] = {
        { fileAt("/a", std::nullopt, "1"), fileAt("/a", std::nullopt, "2"), true },
        { fileAt("/a"), fileAt("/a", 1), false },
        { prompt, prompt, false },
        { fileAt("/a", std::numeric_limits<qint64>::min()), fileAt("/a", std::numeric_limits<qint64>::max()), false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(service.coalesces(row.current, row.next), row.coalesces);
}

TEST(NavigationHistoryService, ListsAreTrimmedSeparately)
{
    NavigationHistorySnapshot history;
    // The last of the 102 visits is current and 101 were pushed, so the oldest, /f0, falls off.
    for (int i = 0; i < 102; ++i)
        service.apply(C::Visit { fileAt(QStringLiteral("/f%1").arg(i)) }, history);
    ASSERT_EQ(history.backStack.size(), 100);
    EXPECT_EQ(history.backStack.front(), fileAt("/f1"));
    EXPECT_EQ(history.current, fileAt("/f101"));
    // Values out of range are raised to the smallest usable ones.
    const NavigationHistoryPolicy clamped(0, -5);
    EXPECT_EQ(clamped.maximumEntries, 1);
    EXPECT_EQ(clamped.coalescingLineDistance, 0);
}

TEST(NavigationHistoryService, BackForwardAndJump)
{
    NavigationHistorySnapshot history;
    for (const char* path : { "/a", "/b", "/a", "/c" })
        service.apply(C::Visit { fileAt(path) }, history);
    // The back list is now /a, /b, /a and the current place /c.
    const NavigationHistorySnapshot before = history;
    EXPECT_EQ(service.apply(C::GoBack {}, history), E(E::NavigationRequested { fileAt("/a") }));
    service.apply(C::GoForward {}, history);
    EXPECT_EQ(history, before);
    EXPECT_EQ(service.apply(C::GoForward {}, history), std::nullopt);
    EXPECT_EQ(history, before);

    EXPECT_EQ(service.apply(C::JumpTo { { "file:/c" } }, history), E(E::NavigationRequested { fileAt("/c") }));
    EXPECT_EQ(history, before) << "jumping to the current place changes nothing";
    // The id matches the first and the third entry. The first is taken out and made current, the
    // other two stay in the back list, and /c moves to the forward list.
    service.apply(C::JumpTo { { "file:/a" } }, history);
    EXPECT_EQ(history.backStack, (QList { fileAt("/b"), fileAt("/a") })) << "the older of two entries is taken";
    EXPECT_EQ(history.forwardStack, QList { fileAt("/c") });
    EXPECT_EQ(service.apply(C::JumpTo { { "nowhere" } }, history), std::nullopt);

    // Without a current place, going back has nothing to put on the forward list.
    NavigationHistorySnapshot noCurrent { { fileAt("/a") }, std::nullopt, { fileAt("/z") } };
    service.apply(C::GoBack {}, noCurrent);
    EXPECT_EQ(noCurrent.current, fileAt("/a"));
    EXPECT_EQ(noCurrent.forwardStack, QList { fileAt("/z") });

    NavigationHistorySnapshot empty;
    // Clearing reports a change even when the list was already empty.
    EXPECT_EQ(service.apply(C::ClearForward {}, empty), E(E::HistoryChanged { empty }));
}

TEST(NavigationHistoryService, RetainingReplacesARejectedCurrentPlace)
{
    // The newest kept entry of the back list, /b, becomes current and leaves that list.
    NavigationHistorySnapshot history { { fileAt("/a"), fileAt("/gone") , fileAt("/b") }, fileAt("/gone"), { fileAt("/gone"), fileAt("/c") } };
    const auto keep = [](const NavigationLocation& location) { return location.title != "gone"; };
    const auto event = service.retainLocations(keep, history);
    EXPECT_EQ(history, (NavigationHistorySnapshot { { fileAt("/a") }, fileAt("/b"), { fileAt("/c") } }));
    EXPECT_EQ(event, E(E::HistoryChanged { history }));
    // Nothing is left to reject, so no event comes back.
    EXPECT_EQ(service.retainLocations(keep, history), std::nullopt);

    // With both lists empty there is no replacement, and the current place is cleared.
    NavigationHistorySnapshot lone { {}, fileAt("/gone"), {} };
    service.retainLocations(keep, lone);
    EXPECT_EQ(lone.current, std::nullopt);
}

} // namespace
} // namespace NavigationHistoryApplication
