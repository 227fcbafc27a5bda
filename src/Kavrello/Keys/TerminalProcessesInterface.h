#pragma once

#include "TerminalDomain/TerminalPaneID.h"

class QKeyEvent;

namespace Kavrello {

// What the key bindings use of a window's registry of live terminal views.
class TerminalProcessesInterface {
public:
    virtual ~TerminalProcessesInterface() = default;

    // Alt+Backspace, Alt+Delete and, in the legacy keyboard mode, Shift+Return written to the
    // pane's process; false for any other key or without a live view for the pane.
    virtual bool handleSpecialKey(const QKeyEvent& event, const TerminalDomain::TerminalPaneID& pane) = 0;
};

} // namespace Kavrello
