/*
 * Turns an Enter press into the bytes a pane's program reads.
 */
#include "Terminal/TerminalKeyboardEvent.h"

namespace Terminal {

QByteArray TerminalKeyboardEvent::enterBytes(TerminalKeyboardModifiers modifiers, TerminalKeyboardProtocolMode mode)
{
    if (mode != TerminalKeyboardProtocolMode::kitty || modifiers.isEmpty())
        return QByteArray(1, '\r');
    // Shift with control is 1 + 4, giving parameter 6.
    return QByteArray("\x1b[13;") + QByteArray::number(modifiers.kittyParameter()) + 'u';
}

} // namespace Terminal
