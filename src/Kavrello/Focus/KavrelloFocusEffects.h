#pragma once

#include "Kavrello/Focus/KavrelloFocusTarget.h"

#include <functional>

namespace Kavrello {

// Where a focus decision becomes real. Each callback may be empty (does nothing).
struct KavrelloFocusEffects {
    // Give the pane's terminal view keyboard focus.
    std::function<void(const TerminalPaneID&)> activateTerminal;
    // Withdraw or withhold focus from the pane's terminal view.
    std::function<void(const TerminalPaneID&)> cancelTerminalActivation;
    // Put focus and the caret into the active editor.
    std::function<void()> activateEditorCaret;
    // Make the palette's field claim focus.
    std::function<void()> requestCommandPaletteFieldFocus;
    // Told after a target entered the history.
    std::function<void(const KavrelloFocusTarget&)> onFocusRecorded;
};

} // namespace Kavrello
