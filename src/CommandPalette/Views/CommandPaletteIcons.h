#pragma once

#include "CommandPaletteDomain/CommandPaletteItem.h"
#include "Shell/ShellIconImage.h"

namespace CommandPalette::CommandPaletteIcons {

struct Icon {
    Shell::ShellIconImage image;
    // An application picture (drawn at 15 points) rather than a system symbol (13).
    bool isAsset = false;
};

// A system symbol through the shell's symbol map; a symbol the map lacks draws a generic glyph.
Icon systemSymbol(const QString& name);
// The entry's own picture when the application has one by its asset name, else its symbol.
Icon forItem(const CommandPaletteDomain::CommandPaletteItem& item);

} // namespace CommandPalette::CommandPaletteIcons
