#pragma once

#include <QByteArray>
#include <Qt>

#include <optional>

namespace Terminal {

// The bytes a terminal pane writes for a few keys before the view's own key handling sees them.
// Alt+Delete sends ESC d and Alt+Backspace sends ESC followed by the Backspace byte, which line
// editors bind to deleting a word. Shift+Return, from either Return key, sends CSI 13;2u while the
// program has not turned on progressive keyboard reporting, so that it can tell the chord from a
// plain Return. Any other key gets nothing and goes on to the view.
struct TerminalSpecialKeys {
    TerminalSpecialKeys() = delete;

    static std::optional<QByteArray> bytesFor(int key, Qt::KeyboardModifiers modifiers, unsigned kittyKeyboardFlags,
        bool backspaceSendsControlH);
};

} // namespace Terminal
