/*
 * Connects the focus coordinator to the callbacks that move real focus, and tells the rest of the
 * window about it. Requests go down through the coordinator, whose effects come back into this
 * store and out through its callbacks; the store then publishes an event on the bus. The effects
 * do this only once the result of makeCoordinatorEffects has been installed in the coordinator.
 * The coordinator and the bus must not be null, while diagnostics may be.
 */
#include "Kavrello/Focus/KavrelloFocusStore.h"

#include <QPointer>

namespace Kavrello {

KavrelloFocusStore::KavrelloFocusStore(std::shared_ptr<KavrelloFocusCoordinator> coordinator,
    std::shared_ptr<FocusManagement::FocusRegistry> registry, std::shared_ptr<KavrelloInternalEventBus> eventBus,
    std::shared_ptr<KavrelloDiagnosticsInterface> diagnostics, Callbacks callbacks, QObject* parent)
    : QObject(parent)
    , coordinator_(std::move(coordinator))
    , registry_(std::move(registry))
    , eventBus_(std::move(eventBus))
    , diagnostics_(std::move(diagnostics))
    , callbacks_(std::move(callbacks))
{
}

KavrelloFocusEffects KavrelloFocusStore::makeCoordinatorEffects(
    std::function<void(const KavrelloFocusTarget&)> onFocusRecorded)
{
    // The coordinator outlives nothing here: its adapters hold this store weakly.
    const QPointer<KavrelloFocusStore> store(this);
    KavrelloFocusEffects effects;
    effects.activateTerminal = [store](const TerminalPaneID& pane) {
        if (store)
            store->rawTerminalActivation(pane, true);
    };
    effects.cancelTerminalActivation = [store](const TerminalPaneID& pane) {
        if (store && store->callbacks_.terminalCancelActivation)
            store->callbacks_.terminalCancelActivation(pane);
    };
    effects.activateEditorCaret = [store] {
        if (store && store->callbacks_.editorCaretActivate)
            store->callbacks_.editorCaretActivate();
    };
    effects.requestCommandPaletteFieldFocus = [store] {
        if (store && store->callbacks_.commandPaletteFieldClaim)
            store->callbacks_.commandPaletteFieldClaim();
    };
    // Passed on as it is, without the check on the store that the other effects make, so whatever
    // it captures must stay valid by the caller's own means.
    effects.onFocusRecorded = std::move(onFocusRecorded);
    return effects;
}

void KavrelloFocusStore::rawTerminalActivation(const TerminalPaneID& pane, bool isFocusedPane)
{
    const bool canActivate = !coordinator_->overlay();
    const auto& current = coordinator_->overlay() ? coordinator_->overlay() : coordinator_->desiredFocus();
    if (canActivate && isFocusedPane && current && current->isTerminalPane(pane)) {
        // A matching pane without an activation callback still returns here, so it is not
        // cancelled instead.
        if (callbacks_.terminalActivate)
            callbacks_.terminalActivate(pane, true);
        return;
    }
    if (callbacks_.terminalCancelActivation)
        callbacks_.terminalCancelActivation(pane);
}

void KavrelloFocusStore::requestFocus(const KavrelloFocusTarget& target)
{
    coordinator_->requestFocus(target);
    // Published after the coordinator has updated, so a subscriber that reads it finds the new
    // state. The event goes out even if the target stayed the same.
    publishFocusChanged();
    if (diagnostics_)
        diagnostics_->record(KavrelloDiagEvent::FocusRequest { target.description(), QStringLiteral("requestFocus"), true });
}

void KavrelloFocusStore::adoptExternalFocus(const KavrelloFocusTarget& target)
{
    // Runs the full request, effects included, but leaves no request entry in the diagnostics.
    coordinator_->requestFocus(target);
    publishFocusChanged();
}

void KavrelloFocusStore::adoptExternalEditorFocus()
{
    adoptExternalFocus(KavrelloFocusTarget::editorPanel());
}

void KavrelloFocusStore::paletteDidClose()
{
    // The result is ignored, so the event is published even when no palette overlay was set.
    coordinator_->clearPaletteOverlay();
    publishFocusChanged();
}

void KavrelloFocusStore::startBusSubscription()
{
    busSubscription_ = eventBus_->subscribe();
    busSubscription_.consume(this, [](const KavrelloInternalEvent&) { });
}

void KavrelloFocusStore::publishFocusChanged()
{
    eventBus_->publish(KavrelloInternalEvent::FocusTargetChanged {});
}

} // namespace Kavrello
