#pragma once

#include "CommandPaletteDomain/CommandPaletteItemList.h"
#include "CommandPaletteDomain/CommandPaletteQuery.h"

#include <QString>

#include <optional>

namespace CommandPaletteDomain {

// Everything the palette view draws.
struct CommandPaletteState {
    CommandPaletteState() = default;
    // A negative selection becomes 0; nothing clamps it against the item count here (the
    // navigation transitions do).
    CommandPaletteState(bool isPresented, CommandPaletteQuery query, CommandPaletteItemList items, qint64 selectedIndex,
        std::optional<QString> status, bool isSearching)
        : isPresented(isPresented)
        , query(std::move(query))
        , items(std::move(items))
        , selectedIndex(selectedIndex < 0 ? 0 : selectedIndex)
        , status(std::move(status))
        , isSearching(isSearching)
    {
    }

    bool isPresented = false;
    CommandPaletteQuery query;
    // Filtered and ranked, best first.
    CommandPaletteItemList items;
    qint64 selectedIndex = 0;
    std::optional<QString> status;
    // Providers are being asked or a refresh is pending.
    bool isSearching = false;

    // The highlighted entry, when the selection lies within the items.
    std::optional<CommandPaletteItem> selectedItem() const
    {
        if (selectedIndex >= 0 && selectedIndex < items.size())
            return items[selectedIndex];
        return std::nullopt;
    }

    bool operator==(const CommandPaletteState&) const = default;
};

} // namespace CommandPaletteDomain
