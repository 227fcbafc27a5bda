/*
 * Drives a focus store and its coordinator, then checks what comes out: callback calls,
 * announcements on the event bus and diagnostics events. The fixture's callbacks append strings to
 * one shared list, so the tests see the order across different callbacks as well as the calls
 * themselves. Callback calls can be checked right after a request, while announcements are counted
 * once posted events have been drained.
 */
#include "Kavrello/Focus/KavrelloFocusStore.h"
#include "FocusTestSupport.h"
#include "../../EventLoopTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kavrello {
namespace {

using namespace Testing;
using ::Testing::drainPostedEvents;
using Target = KavrelloFocusTarget;

// Keeps events in arrival order for comparison. The export methods are stubs: exportTo reports
// success without writing a file.
struct RecordingDiagnostics : KavrelloDiagnosticsInterface {
    std::vector<KavrelloDiagEvent> events;
    void record(const KavrelloDiagEvent& event) override { events.push_back(event); }
    QString exportFilePath() const override { return {}; }
    std::expected<void, QString> exportTo(const QString&) override { return {}; }
};

// A focus store wired as the application store wires it, with recording callbacks, and a
// subscriber counting focus announcements.
struct Fixture {
    std::shared_ptr<KavrelloFocusCoordinator> coordinator = std::make_shared<KavrelloFocusCoordinator>();
    std::shared_ptr<KavrelloInternalEventBus> bus = KavrelloInternalEventBus::create();
    std::shared_ptr<RecordingDiagnostics> diagnostics = std::make_shared<RecordingDiagnostics>();
    std::vector<std::string> calls;
    std::unique_ptr<KavrelloFocusStore> store;
    QObject listener;
    // Declared after listener, so it is destroyed before the object it delivers to.
    KavrelloInternalEventBus::Stream stream = bus->subscribe();
    int announcements = 0;

    Fixture()
    {
        // These lambdas hold the fixture's address. The QObject member makes the fixture
        // impossible to copy, so that address stays valid for its lifetime.
        KavrelloFocusStore::Callbacks callbacks;
        callbacks.terminalActivate = [this](const TerminalPaneID& pane, bool) { calls.push_back("activate " + pane.rawValue.toStdString()); };
        callbacks.terminalCancelActivation = [this](const TerminalPaneID& pane) { calls.push_back("cancel " + pane.rawValue.toStdString()); };
        callbacks.editorCaretActivate = [this] { calls.push_back("caret"); };
        callbacks.commandPaletteFieldClaim = [this] { calls.push_back("claim"); };
        store = std::make_unique<KavrelloFocusStore>(coordinator, std::make_shared<FocusManagement::FocusRegistry>(), bus,
            diagnostics, callbacks);
        // The effects are made by the store, so it has to exist first. The handler given here logs
        // each recorded target, which the tests expect ahead of the matching activation.
        coordinator->setEffects(store->makeCoordinatorEffects([this](const Target& target) {
            calls.push_back("recorded " + target.description().toStdString());
        }));
        stream.consume(&listener, [this](const KavrelloInternalEvent& event) {
            if (event.as<KavrelloInternalEvent::FocusTargetChanged>())
                ++announcements;
        });
    }

    // Returns the announcements since the previous call and resets the count to zero, so a call
    // whose result is ignored discards earlier ones.
    int announced()
    {
        drainPostedEvents();
        return std::exchange(announcements, 0);
    }
};

TEST(KavrelloFocusStore, TheGateActivatesOnlyTheCurrentPaneWithoutAnOverlay)
{
    Fixture f;
    f.store->requestFocus(pane("A"));
    // Drops the entries made by the request, leaving just what the gate does.
    f.calls.clear();
    // Of the four calls only the first activates: A is current, the flag is true and no overlay is
    // up. B is not current, the third call passes false, and the last comes while the palette is
    // open, so each of those cancels.
    f.store->rawTerminalActivation(TerminalPaneID("A"), true);
    f.store->rawTerminalActivation(TerminalPaneID("B"), true);
    f.store->rawTerminalActivation(TerminalPaneID("A"), false);
    f.coordinator->paletteWillOpen(std::nullopt);
    f.store->rawTerminalActivation(TerminalPaneID("A"), true);
    EXPECT_EQ(f.calls, (std::vector<std::string> { "activate A", "cancel B", "cancel A", "cancel A" }));
}

TEST(KavrelloFocusStore, RequestsAnnounceAndRecordEvenForThePalette)
{
    Fixture f;
    f.store->requestFocus(pane("A"));
    EXPECT_EQ(f.calls, (std::vector<std::string> { "recorded terminalPane(A)", "activate A" }));
    EXPECT_EQ(f.announced(), 1);

    // A palette request leaves the desired focus on A and opens no overlay, yet it is announced
    // and recorded in diagnostics like the pane request before it.
    f.store->requestFocus(Target::commandPalette());
    EXPECT_EQ(f.coordinator->desiredFocus(), pane("A"));
    EXPECT_EQ(f.coordinator->overlay(), std::nullopt);
    EXPECT_EQ(f.announced(), 1);
    const std::vector<KavrelloDiagEvent> expected {
        KavrelloDiagEvent::FocusRequest { QStringLiteral("terminalPane(A)"), QStringLiteral("requestFocus"), true },
        KavrelloDiagEvent::FocusRequest { QStringLiteral("commandPalette"), QStringLiteral("requestFocus"), true },
    };
    EXPECT_EQ(f.diagnostics->events, expected);
}

TEST(KavrelloFocusStore, AdoptingReappliesEffectsWithoutADiagnosticsEvent)
{
    Fixture f;
    f.store->adoptExternalFocus(pane("A"));
    // Adopting the same target again is not filtered out: it records, activates and announces a
    // second time, which makes three announcements with the editor.
    f.store->adoptExternalFocus(pane("A"));
    f.store->adoptExternalEditorFocus();
    EXPECT_EQ(f.calls,
        (std::vector<std::string> { "recorded terminalPane(A)", "activate A", "recorded terminalPane(A)", "activate A",
            "recorded editorPanel", "caret" }));
    EXPECT_EQ(f.announced(), 3);
    EXPECT_TRUE(f.diagnostics->events.empty());
}

TEST(KavrelloFocusStore, ClosingThePaletteAppliesNoEffectsAndAlwaysAnnounces)
{
    Fixture f;
    // No palette is open here, and the close is still announced once.
    f.store->paletteDidClose();
    EXPECT_EQ(f.announced(), 1);

    f.store->requestFocus(pane("A"));
    f.coordinator->paletteWillOpen(TerminalPaneID("A"));
    // Clearing the list and draining the count removes what the request and the opening caused, so
    // the checks below see the close alone.
    f.calls.clear();
    f.announced();
    f.store->paletteDidClose();
    EXPECT_EQ(f.coordinator->overlay(), std::nullopt);
    EXPECT_EQ(f.coordinator->focusedTarget(), pane("A"));
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.announced(), 1);
}

TEST(KavrelloFocusStore, ItsBusSubscriptionEndsWithIt)
{
    Fixture f;
    f.store->startBusSubscription();
    // One subscriber is the fixture's own stream and the other is the store's, so one remains
    // after the store is gone.
    EXPECT_EQ(f.bus->subscriberCount(), 2);
    // Effects installed in the coordinator hold the store weakly.
    const KavrelloFocusEffects effects = f.coordinator->effects();
    f.store.reset();
    drainPostedEvents();
    EXPECT_EQ(f.bus->subscriberCount(), 1);
    f.calls.clear();
    effects.activateTerminal(TerminalPaneID("A"));
    effects.activateEditorCaret();
    EXPECT_TRUE(f.calls.empty());
}

} // namespace
} // namespace Kavrello
