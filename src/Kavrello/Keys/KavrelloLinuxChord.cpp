/*
 * Translates a chord from the shortcut table into Linux modifiers and a Qt key. The base form maps
 * each modifier on its own, and the terminal form starts from it and adds modifiers to chords with
 * Command.
 */
#include "Kavrello/Keys/KavrelloLinuxChord.h"

namespace Kavrello {

namespace {

Qt::Key keyOf(const KavrelloKeyChord& chord, char32_t& character)
{
    // Stays 0 for a named key, which makes matches compare Qt keys instead of characters.
    character = 0;
    if (chord.keyCode)
        return *chord.keyCode;
    if (!chord.character || chord.character->isEmpty())
        return Qt::Key_unknown;
    const char32_t typed = chord.character->at(0).unicode();
    // For "P" the character is U+0070 and the key is Qt::Key_P; "/" is the same in both.
    character = QChar::toLower(typed);
    // Qt names a letter key by its capital; other keys by their character.
    return static_cast<Qt::Key>(QChar::toUpper(typed));
}

bool isSwitcherChord(const KavrelloKeyChord& chord)
{
    // Shift is not tested, so both switching directions qualify.
    return chord.control && !chord.command && !chord.option && chord.keyCode == Qt::Key_Tab;
}

} // namespace

QKeySequence KavrelloLinuxChord::keySequence() const
{
    return QKeySequence(QKeyCombination(modifiers, key));
}

QString KavrelloLinuxChord::displayString() const
{
    return keySequence().toString(QKeySequence::NativeText);
}

KavrelloLinuxChord KavrelloLinuxChord::baseForm(const KavrelloKeyChord& chord)
{
    KavrelloLinuxChord form;
    form.key = keyOf(chord, form.character);
    if (chord.command)
        form.modifiers |= Qt::ControlModifier;
    if (chord.option)
        form.modifiers |= Qt::AltModifier;
    if (chord.control)
        form.modifiers |= isSwitcherChord(chord) ? Qt::ControlModifier : Qt::MetaModifier;
    if (chord.shift)
        form.modifiers |= Qt::ShiftModifier;
    return form;
}

KavrelloLinuxChord KavrelloLinuxChord::terminalForm(const KavrelloKeyChord& chord, bool optionMeetsShiftTwin)
{
    KavrelloLinuxChord form = baseForm(chord);
    if (!chord.command)
        return form;
    if (chord.shift) {
        // Shift is already taken, so Alt sets the terminal form apart.
        form.modifiers |= Qt::AltModifier;
        return form;
    }
    form.modifiers |= Qt::ShiftModifier;
    // Command+Option+P would become Ctrl+Alt+Shift+P, just as Command+Shift+P does; with the flag
    // it becomes Ctrl+Shift+Meta+P.
    if (chord.option && optionMeetsShiftTwin)
        form.modifiers = (form.modifiers & ~Qt::AltModifier) | Qt::MetaModifier;
    return form;
}

} // namespace Kavrello
