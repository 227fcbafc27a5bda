#pragma once

#include <QByteArray>

namespace Terminal {

// Who decides how keys are encoded for the program in a pane.
enum class TerminalKeyboardProtocolMode {
    // The program decides (it may switch the kitty keyboard protocol on).
    applicationControlled,
    // Classic escape sequences only.
    legacy,
    // CSI key-code ; modifier-parameter u.
    kitty,
};

// Modifier keys as the kitty protocol counts them.
struct TerminalKeyboardModifiers {
    int rawValue = 0;

    static constexpr int shift = 1;
    static constexpr int option = 2;
    static constexpr int control = 4;
    static constexpr int command = 8;

    bool isEmpty() const { return rawValue == 0; }
    bool contains(int member) const { return (rawValue & member) == member; }
    // 1 + the held members' values: 1 to 16.
    int kittyParameter() const { return 1 + (rawValue & 15); }
    bool operator==(const TerminalKeyboardModifiers&) const = default;
};

// The keys the integration writes to a pane itself.
enum class TerminalKeyboardKey { enter, arrowUp, arrowDown, arrowRight, arrowLeft, backwardDelete, forwardDelete };

struct TerminalKeyboardEvent {
    TerminalKeyboardKey key = TerminalKeyboardKey::enter;
    TerminalKeyboardModifiers modifiers;

    // CR without modifiers or outside kitty mode; otherwise ESC [ 13 ; <parameter> u.
    static QByteArray enterBytes(TerminalKeyboardModifiers modifiers, TerminalKeyboardProtocolMode mode);

    bool operator==(const TerminalKeyboardEvent&) const = default;
};

} // namespace Terminal
