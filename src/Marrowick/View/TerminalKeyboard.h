#pragma once

#include "Marrowick/Core/KittyKeyEvent.h"
#include "Marrowick/View/LegacyKeyEncoder.h"

#include <QString>

#include <cstdint>
#include <optional>

class QKeyEvent;

namespace Marrowick {

class TerminalView;

// Keys on a terminal view: Qt key events become key presses for the keyboard encodings, which
// send bytes directly or leave the key to the input system (editing commands and typed text).
class TerminalKeyboard {
public:
    explicit TerminalKeyboard(TerminalView& view) : view_(view) { }

    // Whether a Qt key is a modifier or lock key on its own, which types nothing.
    static bool isModifierKey(int key);
    // The key press the keyboard encoding sees for a Qt key event; none for a key that is only a
    // modifier or that a terminal has no use for (media keys and the like).
    static std::optional<LegacyKeyEncoder::KeyPress> keyPressFor(const QKeyEvent& event);

    // Whether the view takes a chord before the application's shortcuts do: every key that types
    // a printable character without Control, Alt or Meta, every plain Control key and, with Option
    // as Meta, every Alt key; Ctrl+Shift chords stay the application's.
    bool takesShortcut(const QKeyEvent& event) const;
    static bool typesPrintableText(const QKeyEvent& event);
    // False when the view does not take the event.
    bool keyPress(const QKeyEvent& event);
    void keyRelease(const QKeyEvent& event);

    // The input system's editing commands: bytes for the program, a page scroll of the view, or a
    // logged line for a command the view does not handle.
    void doCommandBySelector(LegacyKeyEncoder::Selector selector);
    // Committed text the kitty keyboard protocol may take; true when it sent it.
    bool kittyTextHandled(const QString& text);

    bool optionAsMetaKey = true;
    bool backspaceSendsControlH = false;

private:
    // The last key press handed to the input system while the kitty keyboard protocol is on:
    // typed text that follows is encoded as that key, and editing commands take its modifiers.
    struct PendingKittyKeyEvent {
        std::optional<KittyKeyEvent> keyEvent;
        KittyKeyboardModifiers modifiers;
    };

    // The kitty keyboard flags of the active screen are set.
    bool kittyMode() const;
    KittyKeyboardFlags kittyFlags() const;
    // True when the kitty encoding sent the key; false leaves it to the legacy encodings.
    bool kittyKeyPress(const QKeyEvent& event, const std::optional<LegacyKeyEncoder::KeyPress>& press);
    void kittyKeyRelease(const QKeyEvent& event);
    void kittyModifierKey(const QKeyEvent& event);
    bool kittyCommand(LegacyKeyEncoder::Selector selector);
    // A key event for a character key; none when the key types no character.
    std::optional<KittyKeyEvent> makeKittyKeyEvent(const QKeyEvent& event, KittyKeyboardEventType type,
        std::optional<std::u32string> text) const;
    // Sends what the encoder makes of the event under the flags in force; false when it makes
    // nothing of it.
    bool sendKey(const KittyKeyEvent& event);
    LegacyKeyEncoder::Modes legacyKeyModes() const;
    // What the input system makes of a key the direct rules left: a command or typed text.
    void interpretKeyEvent(const QKeyEvent& event, const LegacyKeyEncoder::KeyPress& press);
    void modifierKeyChanged(const QKeyEvent& event);
    // The view's own keys, which never reach the program: Shift+Home, Shift+End, Shift+Page Up
    // and Shift+Page Down move through the scrollback while the normal screen is shown (a
    // full-screen program gets them), and Shift+Insert pastes the primary selection. True when
    // the key was one of them.
    bool takesViewKey(const QKeyEvent& event);

    TerminalView& view_;
    std::optional<PendingKittyKeyEvent> pendingKittyKeyEvent_;
    // The key the view took for itself: its release is not the program's either.
    std::optional<int> scrollKeyHeld_;
};

} // namespace Marrowick
