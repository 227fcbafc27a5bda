#include "Terminal/TerminalPaneKeyBytes.h"

#include "Terminal/TerminalKeyboardEvent.h"

namespace Terminal {

std::optional<QByteArray> TerminalPaneKeyBytes::bytesFor(int key, Qt::KeyboardModifiers modifiers, unsigned kittyKeyboardFlags, bool backspaceSendsControlH)
{
    // Only Alt: with Ctrl or Meta held too, the chord is left to the shortcuts and the view.
    const Qt::KeyboardModifiers chord = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (chord == Qt::AltModifier) {
        if (key == Qt::Key_Delete)
            return QByteArray("\x1b" "d");
        if (key == Qt::Key_Backspace)
            return QByteArray("\x1b") + (backspaceSendsControlH ? '\x08' : '\x7f');
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter; // Key_Enter: the keypad's key
    const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // A program that has set keyboard flags gets Shift+Return from the view's own encoder.
    if (kittyKeyboardFlags == 0 && enter && held == Qt::ShiftModifier)
        return TerminalKeyboardEvent::enterBytes({ TerminalKeyboardModifiers::shift }, TerminalKeyboardProtocolMode::kitty);
    return std::nullopt;
}

} // namespace Terminal
