#pragma once

#include "Kavrello/Keys/KavrelloKeyChord.h"
#include "Kavrello/Keys/KavrelloKeyPress.h"

#include <QKeySequence>

namespace Kavrello {

// The Linux form of a chord: Ctrl, Alt, Shift, Meta and a key. A character form matches a
// press whose Qt key, or whose unshifted symbol in the user's layout, is that character, so a
// Shift form names the key's own symbol (Ctrl+Shift+/ matches though Shift+/ types "?").
struct KavrelloLinuxChord {
    Qt::KeyboardModifiers modifiers;
    Qt::Key key = Qt::Key_unknown;
    // The chord's character, 0 for a named key.
    char32_t character = 0;

    bool operator==(const KavrelloLinuxChord&) const = default;

    bool matches(const KavrelloKeyPress& press) const
    {
        if ((press.modifiers & KavrelloKeyPress::chordModifiers) != modifiers)
            return false;
        if (character == 0)
            return press.key == key;
        return press.character == character || press.baseCharacter == character;
    }

    QKeySequence keySequence() const;
    // Qt's native text of the form, as menus show it ("Meta+Ctrl+Left", "Ctrl+Shift+/").
    QString displayString() const;

    // The one rule from the table's modifiers to Linux's.
    //
    // Base form, every context but a terminal: Command is Ctrl, Option is Alt, Control is Meta
    // (Qt's own convention), Shift stays. The workspace switcher's Control+Tab and
    // Control+Shift+Tab are Ctrl+Tab and Ctrl+Shift+Tab, switched on Ctrl's release.
    static KavrelloLinuxChord baseForm(const KavrelloKeyChord& chord);

    // Terminal form: a terminal keeps every plain Ctrl and Alt key, so a chord with Command takes
    // Shift (Ctrl+P becomes Ctrl+Shift+P) and one that has Shift already takes Alt too
    // (Ctrl+Shift+P becomes Ctrl+Alt+Shift+P). Where that makes a Command+Option chord meet a
    // Command+Shift chord of the same key, the Command+Option one uses Meta in place of Alt
    // (`optionMeetsShiftTwin`). Other chords keep their base form.
    static KavrelloLinuxChord terminalForm(const KavrelloKeyChord& chord, bool optionMeetsShiftTwin = false);
};

} // namespace Kavrello
