#pragma once

#include <QByteArray>
#include <Qt>

#include <optional>

namespace Terminal {

// Keys a pane turns into bytes itself, ahead of the view's key encoding, because shells and
// command-line agents read them differently from what that encoding would send: Alt+Delete and
// Alt+Backspace become the word deletions line editors bind (ESC d, and ESC with the Backspace
// byte), and Shift+Return (main or keypad) becomes CSI 13;2u so a program can tell "new line"
// from "submit" even before it asks for the extended keyboard encoding. Nothing for any other
// key, which then goes on to the view.
struct TerminalSpecialKeys {
    TerminalSpecialKeys() = delete;

    static std::optional<QByteArray> bytesFor(int key, Qt::KeyboardModifiers modifiers, unsigned kittyKeyboardFlags,
        bool backspaceSendsControlH);
};

} // namespace Terminal
