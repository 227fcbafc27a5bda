/*
 * Computes the palette's next state from the current one. Each method changes its own copy and
 * returns it, so a transition takes effect only once the caller stores the result.
 */
#include "CommandPaletteDomain/CommandPaletteNavigationService.h"

#include <algorithm>

namespace CommandPaletteDomain {

CommandPaletteState CommandPaletteNavigationService::present(CommandPaletteState state, CommandPaletteMode mode) const
{
    state.isPresented = true;
    state.query = { QString(), mode };
    state.selectedIndex = 0;
    state.status.reset();
    return state;
}

CommandPaletteState CommandPaletteNavigationService::dismiss(CommandPaletteState state) const
{
    state.isPresented = false;
    state.query.text.clear();
    state.items = {};
    state.selectedIndex = 0;
    state.status.reset();
    state.isSearching = false;
    return state;
}

CommandPaletteState CommandPaletteNavigationService::updateQuery(CommandPaletteState state, const QString& text) const
{
    state.query.text = text;
    state.selectedIndex = 0;
    return state;
}

CommandPaletteState CommandPaletteNavigationService::setItems(CommandPaletteItemList items, CommandPaletteState state) const
{
    state.items = std::move(items);
    // With the selection at 7 and three new items, min(7, 2) gives 2. An empty list is handled
    // apart because size() - 1 would be -1.
    state.selectedIndex = state.items.isEmpty() ? 0 : std::min<qint64>(state.selectedIndex, state.items.size() - 1);
    return state;
}

CommandPaletteState CommandPaletteNavigationService::moveSelection(CommandPaletteState state, qint64 delta) const
{
    if (state.items.isEmpty())
        return state;
    // Saturating: a delta near the integer limits must not wrap.
    const qint64 last = state.items.size() - 1;
    // Compares delta with the room left on each side before adding. With last 9 and selection 4, a
    // delta of 6 exceeds 5 and gives 9, while -5 is below -4 and gives 0.
    const qint64 target = delta > last - state.selectedIndex ? last
        : delta < -state.selectedIndex                       ? 0
                                                             : state.selectedIndex + delta;
    state.selectedIndex = std::clamp<qint64>(target, 0, last);
    return state;
}

} // namespace CommandPaletteDomain
