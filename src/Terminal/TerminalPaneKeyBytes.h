#pragma once

#include <QByteArray>
#include <Qt>

#include <optional>

namespace Terminal {

// Three chords a pane writes itself, ahead of the view's key encoder, because shells and agent
// programs expect other bytes for them:
// - Alt+Delete writes ESC d, and Alt+Backspace writes ESC and the Backspace byte: word deletion in
//   line editors.
// - Shift+Return (main or keypad) writes CSI 13;2u while the program has set no kitty keyboard
//   flags, so it can tell a new line from a submit; once it has, the encoder answers instead.
// Every other key yields nothing and goes on to the view.
struct TerminalPaneKeyBytes {
    TerminalPaneKeyBytes() = delete;

    static std::optional<QByteArray> bytesFor(int key, Qt::KeyboardModifiers modifiers, unsigned kittyKeyboardFlags,
        bool backspaceSendsControlH);
};

} // namespace Terminal
