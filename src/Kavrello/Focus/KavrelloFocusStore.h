#pragma once

#include "FocusManagement/FocusRegistry.h"
#include "Kavrello/Diagnostics/KavrelloDiagnosticsInterface.h"
#include "Kavrello/Focus/KavrelloFocusCoordinator.h"
#include "Kavrello/Events/KavrelloInternalEventBus.h"

#include <QObject>

#include <functional>
#include <memory>

namespace Kavrello {

// The window's application-level front of focus: it holds the callbacks that really move focus,
// gates terminal activation against the coordinator, announces changes on the internal event bus
// and records focus requests in the diagnostics log. Main thread only.
class KavrelloFocusStore : public QObject {
    Q_OBJECT

public:
    struct Callbacks {
        // Make the pane's terminal view its window's first responder; the flag is not used.
        std::function<void(const TerminalPaneID&, bool)> terminalActivate;
        std::function<void(const TerminalPaneID&)> terminalCancelActivation;
        std::function<void()> editorCaretActivate;
        // Focus that pane in the active workspace's pane tree.
        std::function<void(const TerminalPaneID&)> terminalFocusLayoutApply;
        std::function<void()> commandPaletteFieldClaim;
    };

    KavrelloFocusStore(std::shared_ptr<KavrelloFocusCoordinator> coordinator,
        std::shared_ptr<FocusManagement::FocusRegistry> registry, std::shared_ptr<KavrelloInternalEventBus> eventBus,
        std::shared_ptr<KavrelloDiagnosticsInterface> diagnostics, Callbacks callbacks, QObject* parent = nullptr);

    KavrelloFocusCoordinator& coordinator() const { return *coordinator_; }
    FocusManagement::FocusRegistry& registry() const { return *registry_; }
    const std::shared_ptr<KavrelloInternalEventBus>& eventBus() const { return eventBus_; }
    const Callbacks& callbacks() const { return callbacks_; }

    // The coordinator's effects routed through this store, each doing nothing once it is gone;
    // the history callback is the caller's own.
    KavrelloFocusEffects makeCoordinatorEffects(std::function<void(const KavrelloFocusTarget&)> onFocusRecorded);

    // Activates the pane only when no overlay is set, the flag is set and the pane is the current
    // target; otherwise withholds activation.
    void rawTerminalActivation(const TerminalPaneID& pane, bool isFocusedPane);
    void requestFocus(const KavrelloFocusTarget& target);
    // Focus that already arrived in the view hierarchy (a click into a pane).
    void adoptExternalFocus(const KavrelloFocusTarget& target);
    void adoptExternalEditorFocus();
    // Clears the palette overlay without applying effects: the chosen palette action sets focus.
    void paletteDidClose();
    // Follows the bus so the store's subscription lives as long as it does; no event changes it.
    void startBusSubscription();

private:
    void publishFocusChanged();

    std::shared_ptr<KavrelloFocusCoordinator> coordinator_;
    std::shared_ptr<FocusManagement::FocusRegistry> registry_;
    std::shared_ptr<KavrelloInternalEventBus> eventBus_;
    std::shared_ptr<KavrelloDiagnosticsInterface> diagnostics_;
    Callbacks callbacks_;
    KavrelloInternalEventBus::Stream busSubscription_;
};

} // namespace Kavrello
