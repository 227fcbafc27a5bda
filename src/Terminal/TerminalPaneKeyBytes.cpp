#include "Terminal/TerminalPaneKeyBytes.h"

namespace Terminal {

std::optional<QByteArray> TerminalPaneKeyBytes::bytesFor(int key, Qt::KeyboardModifiers modifiers, bool backspaceSendsControlH)
{
    // Only Alt: with Ctrl or Meta held too, the chord is left to the shortcuts and the view.
    const Qt::KeyboardModifiers chord = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (chord == Qt::AltModifier && key == Qt::Key_Backspace)
        return QByteArray("\x1b") + (backspaceSendsControlH ? '\x08' : '\x7f');
    return std::nullopt;
}

} // namespace Terminal
