#pragma once

#include <QByteArray>
#include <Qt>

#include <optional>

namespace Terminal {

// The chord a pane writes itself, ahead of the view's key encoder: Alt+Backspace writes ESC and the
// Backspace byte (word deletion), whether Alt is Meta or not and in every keyboard mode. Every
// other key yields nothing and goes on to the view, whose encoder sends what xterm sends (Alt+Delete
// is ESC [3;3~) and Shift+Return as a Return unless the program asked for the CSI u form.
struct TerminalPaneKeyBytes {
    TerminalPaneKeyBytes() = delete;

    static std::optional<QByteArray> bytesFor(int key, Qt::KeyboardModifiers modifiers, bool backspaceSendsControlH);
};

} // namespace Terminal
