#pragma once

#include "Kavrello/Keys/KavrelloShortcut.h"

#include <vector>

namespace Kavrello {

// The one table of the application's chords and their Linux forms: the binding rows in order,
// then the shortcut handler's, the menu bar's and the terminal and editor views' own. Built once.
class KavrelloShortcutTable {
public:
    static const std::vector<KavrelloShortcut>& all();

    // The entry of a binding row (1 to the last row).
    static const KavrelloShortcut& bindingRow(int row);
    // A menu item's entry by its title ("Split Down"); null when the item has no chord.
    static const KavrelloShortcut* menuItem(QStringView title);
    // Resize mode's toggle, Command+R exactly.
    static const KavrelloShortcut& resizeModeToggle();
    // The diagnostics export, Command+Shift+L; its check leaves Alt and Meta free.
    static const KavrelloShortcut& diagnosticsExport();
};

} // namespace Kavrello
