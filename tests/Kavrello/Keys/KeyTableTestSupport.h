#pragma once

// What a US keyboard sends for a Linux form, as the normaliser reports it; and the binding
// table's lookup as the table's own platform does it, on its own chords.

#include "Kavrello/Keys/KavrelloKeyBinding.h"
#include "Kavrello/Keys/KavrelloLinuxChord.h"

#include <QString>

#include <optional>

namespace Kavrello::Testing {

// The US layout's unshifted and shifted symbols of each symbol key.
inline constexpr char usUnshifted[] = "`1234567890-=[]\\;',./";
inline constexpr char usShifted[] = "~!@#$%^&*()_+{}|:\"<>?";

inline char32_t shiftedOnUs(char32_t c)
{
    for (std::size_t i = 0; usUnshifted[i] != 0; ++i) {
        if (char32_t(usUnshifted[i]) == c)
            return char32_t(usShifted[i]);
    }
    return 0;
}

inline char32_t unshiftedOnUs(char32_t c)
{
    for (std::size_t i = 0; usShifted[i] != 0; ++i) {
        if (char32_t(usShifted[i]) == c)
            return char32_t(usUnshifted[i]);
    }
    return 0;
}

// The press a US keyboard makes when the user types the form.
inline KavrelloKeyPress usPress(const KavrelloLinuxChord& form)
{
    KavrelloKeyPress press;
    press.modifiers = form.modifiers;
    if (form.character == 0) {
        press.key = form.key;
        return press;
    }
    const char32_t c = form.character;
    const bool shift = form.modifiers.testFlag(Qt::ShiftModifier);
    if (c >= U'a' && c <= U'z') {
        press.key = int(c - U'a' + U'A');
        press.character = c;
        press.baseCharacter = c;
    } else if (const char32_t shifted = shiftedOnUs(c); shifted != 0) {
        // An unshifted symbol: with Shift, Qt reports the key's shifted symbol.
        press.character = shift ? shifted : c;
        press.baseCharacter = c;
    } else if (const char32_t unshifted = unshiftedOnUs(c); unshifted != 0) {
        press.character = c;
        press.baseCharacter = unshifted;
    } else {
        press.character = c;
        press.baseCharacter = c;
    }
    if (press.key == 0)
        press.key = int(press.character);
    return press;
}

// The binding table's lookup on its own platform: modifiers exact, a key code alone or the typed
// character, first applicable row wins.
inline std::optional<KavrelloBoundAction> referenceLookup(const KavrelloKeyChord& pressed, KavrelloKeyContext context)
{
    for (const KavrelloKeyBinding& row : KavrelloKeyBinding::defaultBindings()) {
        if (!row.appliesIn(context))
            continue;
        const KavrelloKeyChord& c = row.chord;
        if (c.command != pressed.command || c.option != pressed.option || c.control != pressed.control
            || c.shift != pressed.shift)
            continue;
        if (c.keyCode ? c.keyCode == pressed.keyCode : (c.character && pressed.character && *c.character == pressed.character->toLower()))
            return row.action;
    }
    return std::nullopt;
}

} // namespace Kavrello::Testing
