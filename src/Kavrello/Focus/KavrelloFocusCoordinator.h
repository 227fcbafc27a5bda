#pragma once

#include "Kavrello/Focus/KavrelloFocusEffects.h"
#include "Kavrello/Focus/KavrelloFocusNavigationMap.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace Kavrello {

// Decides which region of a window owns keyboard focus. Its state is a base target (the last one
// requested, never the palette) and an overlay (the palette while it is open); the focused target
// is the overlay when set, else the base. It keeps the 16 most recent targets and the navigation
// map for directional moves, and makes decisions real through its effects, in a fixed order (the
// history callback before any activation). Each property signals only when its value changes.
// Main thread only.
class KavrelloFocusCoordinator : public QObject {
    Q_OBJECT

public:
    static constexpr int historyLimit = 16;
    using Availability = std::function<bool(const KavrelloFocusTarget&)>;

    explicit KavrelloFocusCoordinator(QObject* parent = nullptr);

    const std::optional<KavrelloFocusTarget>& focusedTarget() const { return focusedTarget_; }
    const std::optional<KavrelloFocusTarget>& requestedTarget() const { return requestedTarget_; }
    const KavrelloFocusNavigationMap& navigationMap() const { return navigationMap_; }
    void setNavigationMap(KavrelloFocusNavigationMap map);
    const std::optional<KavrelloFocusTarget>& desiredFocus() const { return desiredFocus_; }
    const std::optional<KavrelloFocusTarget>& overlay() const { return overlay_; }
    const std::vector<KavrelloFocusTarget>& history() const { return history_; }
    const KavrelloFocusEffects& effects() const { return effects_; }
    void setEffects(KavrelloFocusEffects effects) { effects_ = std::move(effects); }

    // Makes the target the base and records it (the palette is reached only by opening it). A
    // request for the current target still records it and applies its effects again.
    void requestFocus(const KavrelloFocusTarget& target);
    void recordHistory(const KavrelloFocusTarget& target);
    void refreshFocusedTarget();
    void applyFocusEffects(const std::optional<KavrelloFocusTarget>& target);
    // Steps or searches the map from the focused target and requests what it finds.
    std::optional<KavrelloFocusTarget> moveFocus(KavrelloFocusDirection direction);
    // Pops the history until an available target turns up, else the first available page.
    void restorePreviousFocus(const Availability& isAvailable);
    // The newest available terminal pane or editor of the history, else of the map, else any
    // available page; the history is kept.
    void returnToPrimary(const Availability& isAvailable);
    void paletteWillOpen(const std::optional<TerminalPaneID>& activePane);
    // Clears the palette overlay and applies the effects of the base target.
    void paletteDidClose();
    // Clears the palette overlay without effects; false when it was not set.
    bool clearPaletteOverlay();

Q_SIGNALS:
    void focusedTargetChanged();
    void requestedTargetChanged();
    void navigationMapChanged();
    void desiredFocusChanged();
    void overlayChanged();
    void historyChanged();

private:
    void setDesiredFocus(const std::optional<KavrelloFocusTarget>& target);
    void setOverlay(const std::optional<KavrelloFocusTarget>& target);
    void setHistory(std::vector<KavrelloFocusTarget> history);
    const std::optional<KavrelloFocusTarget>& current() const { return overlay_ ? overlay_ : desiredFocus_; }

    std::optional<KavrelloFocusTarget> focusedTarget_;
    std::optional<KavrelloFocusTarget> requestedTarget_;
    KavrelloFocusNavigationMap navigationMap_;
    std::optional<KavrelloFocusTarget> desiredFocus_;
    std::optional<KavrelloFocusTarget> overlay_;
    std::vector<KavrelloFocusTarget> history_;
    KavrelloFocusEffects effects_;
};

} // namespace Kavrello
