/*
 * Turns focus requests into state changes, property signals and effect callbacks. A request stores
 * the base target, records it in the history, refreshes the derived focused target and then
 * applies the effects of whatever is current, which is the overlay while one is set. Directional
 * moves and restores pick a target from the navigation map or the history and end in that same
 * request path. Opening and closing the palette changes only the overlay, so the base target
 * survives underneath and can get focus again afterwards.
 */
#include "Kavrello/Focus/KavrelloFocusCoordinator.h"

namespace Kavrello {

namespace {

// Stores the value before emitting, so a slot that reads the property already sees the new one. An
// equal value emits nothing.
template <typename Value, typename Signal>
void assign(KavrelloFocusCoordinator* owner, Value& field, Value value, Signal signal)
{
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT(owner->*signal)();
}

// Skips an empty callback, since invoking an empty std::function throws std::bad_function_call.
template <typename Effect, typename... Arguments>
void call(const Effect& effect, const Arguments&... arguments)
{
    if (effect)
        effect(arguments...);
}

} // namespace

KavrelloFocusCoordinator::KavrelloFocusCoordinator(QObject* parent)
    : QObject(parent)
{
}

void KavrelloFocusCoordinator::setNavigationMap(KavrelloFocusNavigationMap map)
{
    assign(this, navigationMap_, std::move(map), &KavrelloFocusCoordinator::navigationMapChanged);
}

void KavrelloFocusCoordinator::setDesiredFocus(const std::optional<KavrelloFocusTarget>& target)
{
    assign(this, desiredFocus_, target, &KavrelloFocusCoordinator::desiredFocusChanged);
}

void KavrelloFocusCoordinator::setOverlay(const std::optional<KavrelloFocusTarget>& target)
{
    assign(this, overlay_, target, &KavrelloFocusCoordinator::overlayChanged);
}

void KavrelloFocusCoordinator::setHistory(std::vector<KavrelloFocusTarget> history)
{
    assign(this, history_, std::move(history), &KavrelloFocusCoordinator::historyChanged);
}

void KavrelloFocusCoordinator::requestFocus(const KavrelloFocusTarget& target)
{
    if (target.kind() == KavrelloFocusTarget::Kind::commandPalette)
        return;
    setDesiredFocus(target);
    recordHistory(target);
    refreshFocusedTarget();
    // With the palette open, requesting a pane changes the base and the history, but current()
    // still gives the palette: its field claims focus again and the pane is not activated.
    const std::optional<KavrelloFocusTarget> focused = current();
    applyFocusEffects(focused);
}

void KavrelloFocusCoordinator::recordHistory(const KavrelloFocusTarget& target)
{
    if (target.kind() == KavrelloFocusTarget::Kind::commandPalette)
        return;
    std::vector<KavrelloFocusTarget> history = history_;
    // A repeated target moves to the end instead of appearing twice: recording A in [A, B, C]
    // gives [B, C, A]. The last entry is thus the newest.
    std::erase(history, target);
    history.push_back(target);
    // Trims from the old end: 17 entries lose the first one, leaving 16.
    if (history.size() > std::size_t(historyLimit))
        history.erase(history.begin(), history.end() - historyLimit);
    setHistory(std::move(history));
    call(effects_.onFocusRecorded, target);
}

void KavrelloFocusCoordinator::refreshFocusedTarget()
{
    const std::optional<KavrelloFocusTarget> target = current();
    assign(this, requestedTarget_, target, &KavrelloFocusCoordinator::requestedTargetChanged);
    assign(this, focusedTarget_, target, &KavrelloFocusCoordinator::focusedTargetChanged);
}

void KavrelloFocusCoordinator::applyFocusEffects(const std::optional<KavrelloFocusTarget>& target)
{
    if (!target)
        return;
    switch (target->kind()) {
    case KavrelloFocusTarget::Kind::leftPanel:
    case KavrelloFocusTarget::Kind::rightPanel:
        return;
    case KavrelloFocusTarget::Kind::editorPanel:
        call(effects_.activateEditorCaret);
        return;
    case KavrelloFocusTarget::Kind::commandPalette:
        call(effects_.requestCommandPaletteFieldFocus);
        return;
    case KavrelloFocusTarget::Kind::terminalPane:
        // A direct caller can pass a pane while the overlay is set. The pane is then told to
        // withhold focus, so that it does not take it from the palette.
        if (overlay_)
            call(effects_.cancelTerminalActivation, *target->paneID());
        else
            call(effects_.activateTerminal, *target->paneID());
        return;
    }
}

std::optional<KavrelloFocusTarget> KavrelloFocusCoordinator::moveFocus(KavrelloFocusDirection direction)
{
    // Stepping takes a remainder by the page count, so an empty map has to stop here.
    if (navigationMap_.pages.empty())
        return std::nullopt;
    std::optional<KavrelloFocusTarget> found;
    if (direction == KavrelloFocusDirection::next || direction == KavrelloFocusDirection::previous)
        found = navigationMap_.target(focusedTarget_, direction == KavrelloFocusDirection::next ? 1 : -1);
    else
        found = navigationMap_.target(focusedTarget_, direction);
    if (found)
        requestFocus(*found);
    return found;
}

void KavrelloFocusCoordinator::restorePreviousFocus(const Availability& isAvailable)
{
    while (!history_.empty()) {
        // Each entry is popped before it is tested, so unavailable targets drop out of the
        // history. The chosen one is put back when requestFocus records it.
        std::vector<KavrelloFocusTarget> history = history_;
        const KavrelloFocusTarget last = history.back();
        history.pop_back();
        setHistory(std::move(history));
        if (isAvailable(last)) {
            requestFocus(last);
            return;
        }
    }
    const std::vector<KavrelloFocusPage> pages = navigationMap_.pages;
    for (const KavrelloFocusPage& page : pages) {
        if (isAvailable(page.target)) {
            requestFocus(page.target);
            return;
        }
    }
}

void KavrelloFocusCoordinator::returnToPrimary(const Availability& isAvailable)
{
    for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
        if (it->isPrimary() && isAvailable(*it)) {
            // Copied because requestFocus replaces history_, which invalidates the iterator and
            // the entry it points to.
            const KavrelloFocusTarget target = *it;
            requestFocus(target);
            return;
        }
    }
    // Copied: requesting focus may replace the map through an effect.
    const std::vector<KavrelloFocusPage> pages = navigationMap_.pages;
    for (const KavrelloFocusPage& page : pages) {
        if (page.target.isPrimary() && isAvailable(page.target)) {
            requestFocus(page.target);
            return;
        }
    }
    for (const KavrelloFocusPage& page : pages) {
        if (isAvailable(page.target)) {
            requestFocus(page.target);
            return;
        }
    }
}

void KavrelloFocusCoordinator::paletteWillOpen(const std::optional<TerminalPaneID>& activePane)
{
    if (overlay_)
        return;
    setOverlay(KavrelloFocusTarget::commandPalette());
    refreshFocusedTarget();
    if (activePane)
        call(effects_.cancelTerminalActivation, *activePane);
}

void KavrelloFocusCoordinator::paletteDidClose()
{
    if (!clearPaletteOverlay())
        return;
    // Only the effects run here. The base target never left desiredFocus_, so it is not recorded
    // again and onFocusRecorded stays silent.
    const std::optional<KavrelloFocusTarget> restored = desiredFocus_;
    applyFocusEffects(restored);
}

bool KavrelloFocusCoordinator::clearPaletteOverlay()
{
    if (overlay_ != KavrelloFocusTarget::commandPalette())
        return false;
    setOverlay(std::nullopt);
    refreshFocusedTarget();
    return true;
}

} // namespace Kavrello
