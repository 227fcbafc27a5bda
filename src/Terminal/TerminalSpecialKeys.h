#pragma once

#include <QByteArray>
#include <Qt>

#include <optional>

namespace Terminal {

// The few keys a pane writes to its program itself, before the terminal's own key handling:
// Alt+Delete (ESC d), Alt+Backspace (ESC BS or ESC DEL), and Shift+Return or Shift+keypad Enter
// as ESC [13;2u while the program has not switched the kitty keyboard protocol on (so programs
// that read it can tell it from Return). None: the key goes on to the terminal.
struct TerminalSpecialKeys {
    TerminalSpecialKeys() = delete;

    static std::optional<QByteArray> bytesFor(int key, Qt::KeyboardModifiers modifiers, unsigned kittyKeyboardFlags,
        bool backspaceSendsControlH);
};

} // namespace Terminal
