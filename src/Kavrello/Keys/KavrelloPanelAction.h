#pragma once

#include <QString>

namespace Kavrello {

// The side-panel actions key bindings carry; the key-binding executor performs them itself.
enum class KavrelloPanelAction {
    workspaceAreaUp,
    workspaceAreaDown,
    focusActiveCenter,
    explorerNewFile,
    explorerNewFolder,
    explorerRename,
    explorerTrash,
    explorerRevealInFinder,
    explorerCopyPath,
    selectionUp,
    selectionDown,
    horizontalLeft,
    horizontalRight,
    accept,
    delete_,
    cancelInlineEdit,
};

// The case name ("delete" for `delete_`: the name is a C++ keyword).
QString caseName(KavrelloPanelAction action);

} // namespace Kavrello
