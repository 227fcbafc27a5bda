#pragma once

#include "CommandPaletteDomain/CommandPaletteState.h"

namespace CommandPaletteDomain {

// The palette state's pure transitions. The selection never wraps and never leaves the items.
class CommandPaletteNavigationService {
public:
    // Open in `mode` with an empty text; the items and the searching flag stay.
    CommandPaletteState present(CommandPaletteState state, CommandPaletteMode mode) const;
    // Closed, no text, no items, not searching; the mode stays.
    CommandPaletteState dismiss(CommandPaletteState state) const;
    CommandPaletteState updateQuery(CommandPaletteState state, const QString& text) const;
    // The selection stays where it was, within the new items.
    CommandPaletteState setItems(CommandPaletteItemList items, CommandPaletteState state) const;
    CommandPaletteState moveSelection(CommandPaletteState state, qint64 delta) const;
};

} // namespace CommandPaletteDomain
