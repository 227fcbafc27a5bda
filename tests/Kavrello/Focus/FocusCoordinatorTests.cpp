/*
 * Checks how the focus coordinator picks the target that has the keyboard and which effects it
 * sets off. It keeps a desired target, an overlay for the command palette, a history of targets
 * and a navigation map of pages. While the palette is up it is the focused target, and requests
 * change only the desired target beneath it, which is activated when the palette closes. The tests
 * drive the coordinator directly, without a window, and read its state, its signals and a log of
 * its effects.
 */
#include "Kavrello/Focus/KavrelloFocusCoordinator.h"
#include "FocusTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Kavrello {
namespace {

using namespace Testing;
using Target = KavrelloFocusTarget;

// A coordinator whose effects write what they were asked to do, in order.
struct RecordedCoordinator {
    // The effects set below capture this object's address, so it must not be moved or copied while
    // the coordinator is in use.
    KavrelloFocusCoordinator coordinator;
    std::vector<std::string> effects;

    RecordedCoordinator()
    {
        // The callbacks are matched by position: activate a pane, cancel a pane, place the caret,
        // focus the palette's field, record the target. Swapping two of the same type would still
        // compile and only show as wrong log entries.
        coordinator.setEffects({
            [this](const TerminalPaneID& pane) { effects.push_back("activate " + pane.rawValue.toStdString()); },
            [this](const TerminalPaneID& pane) { effects.push_back("cancel " + pane.rawValue.toStdString()); },
            [this] { effects.push_back("caret"); },
            [this] { effects.push_back("paletteField"); },
            [this](const Target& target) { effects.push_back("recorded " + target.description().toStdString()); },
        });
    }
};

TEST(KavrelloFocusCoordinator, StateTableWithEffectsInOrder)
{
    using Step = std::function<void(KavrelloFocusCoordinator&)>;
    const Step requestA = [](auto& c) { c.requestFocus(pane("A")); };
    const Step requestB = [](auto& c) { c.requestFocus(pane("B")); };
    const Step requestEditor = [](auto& c) { c.requestFocus(Target::editorPanel()); };
    const Step requestLeft = [](auto& c) { c.requestFocus(Target::leftPanel()); };
    const Step requestPalette = [](auto& c) { c.requestFocus(Target::commandPalette()); };
    const Step openWithA = [](auto& c) { c.paletteWillOpen(TerminalPaneID("A")); };
    const Step openWithout = [](auto& c) { c.paletteWillOpen(std::nullopt); };
    const Step close = [](auto& c) { c.paletteDidClose(); };

    // One row of the table. The setup steps bring the coordinator to a starting state, and the
    // effects listed are those of the later steps alone.
    struct Case {
        const char* what;
        std::vector<Step> setup;
        std::vector<Step> steps;
        std::optional<Target> desired;
        std::optional<Target> overlay;
        std::vector<std::string> effects;
    };
    // For "request under the palette", the setup requests A and opens the palette over it.
    // Requesting B then makes B the desired target and logs "recorded terminalPane(B)", but the
    // keys go back to the palette's field instead of to B. "palette closes" goes on from there:
    // closing logs "activate B" alone, as B was recorded when it was requested.
    const Case cases[] = {
        { "request a pane", {}, { requestA }, pane("A"), std::nullopt, { "recorded terminalPane(A)", "activate A" } },
        { "request the editor", {}, { requestEditor }, Target::editorPanel(), std::nullopt,
            { "recorded editorPanel", "caret" } },
        { "a side panel has no effect of its own", {}, { requestLeft }, Target::leftPanel(), std::nullopt,
            { "recorded leftPanel" } },
        { "the same target again", { requestA }, { requestA }, pane("A"), std::nullopt,
            { "recorded terminalPane(A)", "activate A" } },
        { "the palette cannot be requested", { requestA }, { requestPalette }, pane("A"), std::nullopt, {} },
        { "palette opens over a pane", { requestA }, { openWithA }, pane("A"), Target::commandPalette(),
            { "cancel A" } },
        { "palette opens without a pane", { requestEditor }, { openWithout }, Target::editorPanel(),
            Target::commandPalette(), {} },
        { "palette opens twice", { requestA, openWithA }, { openWithA }, pane("A"), Target::commandPalette(), {} },
        { "request under the palette", { requestA, openWithA }, { requestB }, pane("B"), Target::commandPalette(),
            { "recorded terminalPane(B)", "paletteField" } },
        { "palette closes", { requestA, openWithA, requestB }, { close }, pane("B"), std::nullopt, { "activate B" } },
        { "close without palette", { requestA }, { close }, pane("A"), std::nullopt, {} },
    };
    for (const Case& c : cases) {
        RecordedCoordinator recorded;
        for (const Step& step : c.setup)
            step(recorded.coordinator);
        // Drops what the setup logged, so that a row such as "palette opens twice" can expect no
        // effects at all.
        recorded.effects.clear();
        for (const Step& step : c.steps)
            step(recorded.coordinator);
        const KavrelloFocusCoordinator& coordinator = recorded.coordinator;
        EXPECT_EQ(coordinator.desiredFocus(), c.desired) << c.what;
        EXPECT_EQ(coordinator.overlay(), c.overlay) << c.what;
        // The overlay hides the desired target from both getters for as long as it is there.
        const auto current = c.overlay ? c.overlay : c.desired;
        EXPECT_EQ(coordinator.focusedTarget(), current) << c.what;
        EXPECT_EQ(coordinator.requestedTarget(), current) << c.what;
        EXPECT_EQ(recorded.effects, c.effects) << c.what;
    }
}

TEST(KavrelloFocusCoordinator, HistoryKeepsTheSixteenNewestWithoutRepeats)
{
    KavrelloFocusCoordinator coordinator;
    std::vector<std::string> ids;
    for (int i = 0; i < 17; ++i) {
        ids.push_back("P" + std::to_string(i));
        coordinator.requestFocus(pane(ids.back().c_str()));
    }
    // P0 to P16 are 17 targets, one more than the history holds, so the oldest, P0, has gone and
    // P1 is in front.
    ASSERT_EQ(coordinator.history().size(), 16u);
    EXPECT_EQ(coordinator.history().front(), pane("P1"));
    EXPECT_EQ(coordinator.history().back(), pane("P16"));

    coordinator.requestFocus(pane("P5"));
    EXPECT_EQ(coordinator.history().size(), 16u);
    EXPECT_EQ(coordinator.history().back(), pane("P5"));
    EXPECT_EQ(std::count(coordinator.history().begin(), coordinator.history().end(), pane("P5")), 1);
    // P5 stood at index 4, as P1 is at 0. Moving it to the end shifts the later ones down by one,
    // which puts P6 there.
    EXPECT_EQ(coordinator.history()[4], pane("P6"));
}

TEST(KavrelloFocusCoordinator, RestoringPopsUnavailableTargetsThenTriesTheMap)
{
    // Makes a predicate that accepts just the listed targets. It keeps its own copy of the list,
    // since the argument is gone once this returns.
    const auto onlyAvailable = [](std::vector<Target> available) {
        return [available](const Target& target) {
            return std::find(available.begin(), available.end(), target) != available.end();
        };
    };
    RecordedCoordinator recorded;
    auto& coordinator = recorded.coordinator;
    coordinator.setNavigationMap({ { { Target::leftPanel(), QRectF(-1, 0, 1, 1) }, { pane("C"), QRectF(0, 0, 1, 1) } } });
    coordinator.requestFocus(pane("A"));
    coordinator.requestFocus(Target::editorPanel());
    coordinator.requestFocus(pane("B"));

    // B has just closed: the editor is next.
    recorded.effects.clear();
    coordinator.restorePreviousFocus(onlyAvailable({ pane("A"), Target::editorPanel() }));
    EXPECT_EQ(coordinator.desiredFocus(), Target::editorPanel());
    // B is popped for good, while the target restored stays as the newest entry.
    EXPECT_EQ(coordinator.history(), (std::vector<Target> { pane("A"), Target::editorPanel() }));
    EXPECT_EQ(recorded.effects, (std::vector<std::string> { "recorded editorPanel", "caret" }));

    // Nothing in the history is available: the first available page.
    coordinator.restorePreviousFocus(onlyAvailable({ pane("C") }));
    // The left panel comes first in the map but is not available, so C is taken.
    EXPECT_EQ(coordinator.desiredFocus(), pane("C"));
    EXPECT_EQ(coordinator.history(), std::vector<Target> { pane("C") });

    // Nothing at all: the history ends empty and the base stays.
    coordinator.restorePreviousFocus(onlyAvailable({}));
    // C is no longer available either, yet the desired target is left alone rather than cleared.
    EXPECT_EQ(coordinator.desiredFocus(), pane("C"));
    EXPECT_TRUE(coordinator.history().empty());
}

TEST(KavrelloFocusCoordinator, ReturningToPrimaryPrefersTheNewestWorkSurface)
{
    const auto all = [](const Target&) { return true; };
    KavrelloFocusCoordinator coordinator;
    coordinator.setNavigationMap({ { { Target::leftPanel(), QRectF(-1, 0, 1, 1) }, { pane("M"), QRectF(0, 0, 1, 1) },
        { Target::rightPanel(), QRectF(2, 0, 1, 1) } } });
    coordinator.requestFocus(pane("A"));
    coordinator.requestFocus(Target::leftPanel());
    coordinator.returnToPrimary(all);
    EXPECT_EQ(coordinator.desiredFocus(), pane("A"));
    // Unlike a restore, this pops nothing: the left panel was passed over as not primary and keeps
    // its entry, and A moves to the newest place.
    EXPECT_EQ(coordinator.history(), (std::vector<Target> { Target::leftPanel(), pane("A") }));

    // No primary target in the history: the map's first primary page.
    coordinator.returnToPrimary([](const Target& target) { return target != pane("A"); });
    // The left panel is in the history and first in the map, but it is available without being
    // primary, so M wins.
    EXPECT_EQ(coordinator.desiredFocus(), pane("M"));
    // No primary target available at all: the first available page.
    coordinator.returnToPrimary([](const Target& target) { return !target.isPrimary(); });
    EXPECT_EQ(coordinator.desiredFocus(), Target::leftPanel());
}

TEST(KavrelloFocusCoordinator, MovesFollowTheMapAndEqualValuesNotifyNobody)
{
    KavrelloFocusCoordinator coordinator;
    // With no map there is no page to go to: the move gives nothing and leaves the focus unset.
    EXPECT_EQ(coordinator.moveFocus(KavrelloFocusDirection::next), std::nullopt);
    EXPECT_EQ(coordinator.desiredFocus(), std::nullopt);

    const KavrelloFocusNavigationMap map { { { pane("A"), QRectF(0, 0, 0.5, 1) }, { pane("B"), QRectF(0.5, 0, 0.5, 1) } } };
    // The spies start after that failed move, so the counts below cover only what follows.
    QSignalSpy mapChanges(&coordinator, &KavrelloFocusCoordinator::navigationMapChanged);
    QSignalSpy focusChanges(&coordinator, &KavrelloFocusCoordinator::focusedTargetChanged);
    coordinator.setNavigationMap(map);
    coordinator.setNavigationMap(map);
    EXPECT_EQ(mapChanges.count(), 1);

    // Nothing is focused yet, so next begins at the map's first page.
    EXPECT_EQ(coordinator.moveFocus(KavrelloFocusDirection::next), pane("A"));
    EXPECT_EQ(coordinator.moveFocus(KavrelloFocusDirection::right), pane("B"));
    EXPECT_EQ(coordinator.moveFocus(KavrelloFocusDirection::right), std::nullopt);
    EXPECT_EQ(coordinator.desiredFocus(), pane("B"));
    coordinator.requestFocus(pane("B"));
    // One change to A and one to B. The move right from B, which has no neighbour there, and the
    // repeated request for B add none.
    EXPECT_EQ(focusChanges.count(), 2);

    // From the palette, a move starts at the palette, which is on no page.
    coordinator.paletteWillOpen(std::nullopt);
    EXPECT_EQ(coordinator.moveFocus(KavrelloFocusDirection::left), std::nullopt);
    // Left needs a page to start from and finds none, while next falls back to the first page. The
    // move succeeds, yet the palette stays the focused target.
    EXPECT_EQ(coordinator.moveFocus(KavrelloFocusDirection::next), pane("A"));
    EXPECT_EQ(coordinator.focusedTarget(), Target::commandPalette());
}

} // namespace
} // namespace Kavrello
