/*
 * Checks how a SearchPanelStore turns typing, moving and opening into commands on the bus. Typing
 * is tested against timers: a fake source moved forward by hand, and once the real event loop.
 * Moving and opening are tested against a fixed list of three results. Sent commands end up in the
 * RecordingBus, where take() returns them and clears the record.
 */
#include "RecordingBus.h"

#include "../EventLoopTestSupport.h"
#include "../FakeTimerSource.h"
#include "WorkspacePanel/Stores/SearchPanelStore.h"

#include <gtest/gtest.h>

using namespace PanelTesting;
using WorkspacePanel::SearchPanelStore;
using WorkspacePanelDomain::SearchPanelState;
using WorkspacePanelDomain::WorkspacePanelSearchQuery;
using WorkspacePanelDomain::WorkspacePanelSearchResult;

namespace {

WorkspacePanelCommand search(const char* text, bool caseSensitive = false)
{
    return WorkspacePanelCommand::Search { WorkspacePanelSearchQuery { text, caseSensitive } };
}

// The ids a:1, b:2 and c:3 fix the order that the selection tests step through; selected may name
// an id that is not in the list.
SearchPanelState withResults(std::optional<QString> selected = std::nullopt)
{
    return SearchPanelState { {}, { { "a:1", "a", 1, "x" }, { "b:2", "b", 2, "y" }, { "c:3", "c", 3, "z" } }, std::move(selected) };
}

} // namespace

TEST(SearchPanelStore, TypingSendsOneSearchWithTheLastTextAfterTheDelay)
{
    RecordingBus recording;
    const auto timers = std::make_shared<Testing::FakeTimerSource>();
    SearchPanelStore store(withResults("b:2"), recording.bus, timers);

    store.setQueryText("n");
    EXPECT_FALSE(store.state().selectedResultID) << "typing clears the selection at once";
    EXPECT_EQ(store.state().results.size(), 3) << "results stay until new ones arrive";
    timers->advance(200);
    store.setQueryText("ne");
    timers->advance(200);
    store.setQueryText("nee");
    // The default delay is 280 and restarts with each change: the first "n" would have been due at
    // 280, yet at 200 + 200 + 279 = 679 nothing has been sent. One more tick completes the last
    // delay.
    timers->advance(279);
    EXPECT_TRUE(recording.take().empty());
    // The query as it is when the delay ends, with a case flag set meanwhile.
    SearchPanelState changed = store.state();
    changed.query.isCaseSensitive = true;
    store.setState(changed);
    timers->advance(1);
    EXPECT_EQ(recording.take(), std::vector { search("nee", true) });
    timers->advance(10'000);
    EXPECT_TRUE(recording.take().empty());
}

TEST(SearchPanelStore, ADelayOfZeroStillWaitsForALaterTurnAndAGoneStoreSendsNothing)
{
    RecordingBus recording;
    auto store = std::make_unique<SearchPanelStore>(SearchPanelState {}, recording.bus, AppMessaging::KavrelloTimerSource::eventLoop());
    store->setQueryText("now", 0);
    EXPECT_TRUE(recording.handled.empty());
    EXPECT_TRUE(Testing::processEventsUntil([&] { return !recording.handled.empty(); }));
    EXPECT_EQ(recording.take(), std::vector { search("now") });

    store->setQueryText("later", 0);
    // Destroys the store while its search is still pending; the loop then runs so that a leftover
    // timer would get its chance to send.
    store.reset();
    Testing::drainPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(recording.take().empty());
}

TEST(SearchPanelStore, MovesOverResultsWithoutWrappingAndOpensTheSelection)
{
    struct Case {
        std::optional<QString> selected;
        int delta;
        const char* expected;
    };
    // Steps stop at both ends. With nothing selected, a positive step starts at the first result,
    // and zero or a negative one at the last. An id that is no longer listed counts as nothing
    // selected, so "gone" by 1 gives a:1.
    const Case cases[] = {
        { std::nullopt, 1, "a:1" },
        { std::nullopt, -1, "c:3" },
        { std::nullopt, 0, "c:3" },
        { "c:3", 1, "c:3" },
        { "a:1", -1, "a:1" },
        { "a:1", 1, "b:2" },
        { "gone", 1, "a:1" },
    };
    // The stores' timers come from this source, which outlives them.
    const auto timers = std::make_shared<Testing::FakeTimerSource>();
    for (const Case& c : cases) {
        RecordingBus recording;
        SearchPanelStore store(withResults(c.selected), recording.bus, timers);
        store.moveSelection(c.delta);
        EXPECT_EQ(store.state().selectedResultID, c.expected) << c.selected.value_or("-").toStdString() << " by " << c.delta;
        EXPECT_TRUE(recording.handled.empty());
    }

    RecordingBus recording;
    SearchPanelStore store(withResults("b:2"), recording.bus, timers);
    store.openSelectedResult();
    store.openResult({ "c:3", "c", 3, "z" });
    EXPECT_EQ(store.state().selectedResultID, "c:3");
    // Results replaced by a list without the selected id: nothing opens.
    SearchPanelState replaced = withResults("c:3");
    // Leaves c:3 selected but unlisted, so opening has to look the id up in the current results.
    replaced.results.removeLast();
    store.setState(replaced);
    store.openSelectedResult();
    EXPECT_EQ(recording.take(), (std::vector<WorkspacePanelCommand> { WorkspacePanelCommand::OpenSearchResult { "b:2" },
                                    WorkspacePanelCommand::OpenSearchResult { "c:3" } }));
    SearchPanelStore empty(SearchPanelState {}, recording.bus, timers);
    empty.moveSelection(1);
    EXPECT_EQ(empty.state(), SearchPanelState {});
}
