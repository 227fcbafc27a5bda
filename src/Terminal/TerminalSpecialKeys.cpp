#include "Terminal/TerminalSpecialKeys.h"

#include "Terminal/TerminalKeyboardEvent.h"

namespace Terminal {

std::optional<QByteArray> TerminalSpecialKeys::bytesFor(int key, Qt::KeyboardModifiers modifiers, unsigned kittyKeyboardFlags, bool backspaceSendsControlH)
{
    // Alt alone: with Ctrl or Meta held as well, the key belongs to a shortcut or the terminal.
    const Qt::KeyboardModifiers chord = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (chord == Qt::AltModifier) {
        if (key == Qt::Key_Delete)
            return QByteArray("\x1b" "d");
        if (key == Qt::Key_Backspace)
            return QByteArray("\x1b") + (backspaceSendsControlH ? '\x08' : '\x7f');
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter; // Key_Enter is the keypad's
    const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Once a program has pushed keyboard flags, the view's own encoder reports Shift+Return.
    if (kittyKeyboardFlags == 0 && enter && held == Qt::ShiftModifier)
        return TerminalKeyboardEvent::enterBytes({ TerminalKeyboardModifiers::shift }, TerminalKeyboardProtocolMode::kitty);
    return std::nullopt;
}

} // namespace Terminal
