#pragma once

#include "Marrowick/Core/KittyFunctionalKey.h"
#include "Marrowick/Core/KittyKeyboardModifiers.h"

#include <QString>

#include <cstdint>
#include <optional>

class QKeyEvent;

namespace Marrowick {

// What the kitty keyboard protocol needs to know of a Qt key event: which functional key it is,
// which side's modifier key, the modifiers held, the key's character on the standard "us" layout,
// and the key's text for keypad keys.
class KittyKeyTranslator {
public:
    // A key the protocol names itself (arrows, editing and function keys, keypad keys, lock and
    // system keys); none for character keys and for Escape, Return, Tab and Backspace, which
    // reach the protocol as editing commands.
    static std::optional<KittyFunctionalKey> functionalKey(const QKeyEvent& event);
    // The text a keypad key sends with its code: its digit or operator; none for other keys.
    static std::optional<QString> keypadText(KittyFunctionalKey key, const QKeyEvent& event);
    // A modifier key itself, left or right told apart by its keysym; none for other keys.
    static std::optional<KittyFunctionalKey> modifierKey(std::uint32_t keysym);
    // The modifier a modifier key holds; none for the lock and level keys.
    static KittyKeyboardModifiers modifierOf(KittyFunctionalKey key);
    // Shift, Alt (only with `altCounts`), Control, Super, and Caps Lock from the platform's own
    // modifier state (Qt does not report it).
    static KittyKeyboardModifiers modifiers(const QKeyEvent& event, bool altCounts);
    // The character a key gives unshifted on the "us" layout, by its hardware scan code; none
    // for keys that give no character there.
    static std::optional<char32_t> baseLayoutKey(std::uint32_t nativeScanCode);
};

} // namespace Marrowick
