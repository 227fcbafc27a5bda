#pragma once

#include <QByteArray>
#include <Qt>

#include <optional>

namespace Terminal {

// Two chords a pane writes itself, ahead of the view's key encoder, because line editors expect
// other bytes for them: Alt+Delete writes ESC d, and Alt+Backspace writes ESC and the Backspace
// byte (word deletion). Every other key yields nothing and goes on to the view, whose encoder
// sends Shift+Return as a Return unless the program asked for the CSI u form.
struct TerminalPaneKeyBytes {
    TerminalPaneKeyBytes() = delete;

    static std::optional<QByteArray> bytesFor(int key, Qt::KeyboardModifiers modifiers, bool backspaceSendsControlH);
};

} // namespace Terminal
