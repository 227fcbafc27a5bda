/*
 * Turns a Qt key event into a press that can be compared with chords: it masks the modifiers,
 * rewrites Backtab and the bracket keys, and adds the characters used for matching. Modifier keys
 * return early and carry no characters. Bracket keys go by scan code when there is one, while the
 * layout supplies the unshifted symbol.
 */
#include "Kavrello/Keys/KavrelloKeyNormalizer.h"

#include "Kavrello/Keys/KavrelloKeyboardLayout.h"
#include "Marrowick/View/TerminalKeyboard.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace Kavrello {

namespace {

// XKB keycodes (evdev + 8) of the keys right of P: "[" and "]" on a US keyboard.
constexpr quint32 leftBracketPosition = 34;
constexpr quint32 rightBracketPosition = 35;

// Lock keys fall to NoModifier, so merging the result in normalize() leaves the state as it was.
Qt::KeyboardModifier modifierOf(int key)
{
    switch (key) {
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Qt::MetaModifier;
    default:
        return Qt::NoModifier;
    }
}

bool isBracketKey(int key)
{
    return key == Qt::Key_BracketLeft || key == Qt::Key_BracketRight || key == Qt::Key_BraceLeft
        || key == Qt::Key_BraceRight;
}

// Qt names letter keys by their capitals, so Key_A (0x41) becomes 0x61, "a".
char32_t lowerCharacter(int key)
{
    // Qt's special keys live at 0x01000000 and above; below, the key is its character.
    if (key <= 0 || key >= Qt::Key_Escape)
        return 0;
    return QChar::toLower(static_cast<char32_t>(key));
}

} // namespace

// The layout is not owned and must outlive the normalizer.
KavrelloKeyNormalizer::KavrelloKeyNormalizer(const KavrelloKeyboardLayout* layout)
    : layout_(layout)
    , layoutGroupInNativeModifiers_(QGuiApplication::platformName() == QLatin1String("xcb"))
{
}

bool KavrelloKeyNormalizer::isModifierKey(int key)
{
    return Marrowick::TerminalKeyboard::isModifierKey(key);
}

KavrelloKeyPress KavrelloKeyNormalizer::normalize(const QKeyEvent& event) const
{
    KavrelloKeyPress press;
    press.key = event.key();
    // Drops flags such as KeypadModifier, which would otherwise spoil the exact modifier match.
    press.modifiers = event.modifiers() & KavrelloKeyPress::chordModifiers;
    press.isAutoRepeat = event.isAutoRepeat();
    press.nativeScanCode = event.nativeScanCode();
    const bool down = event.type() != QEvent::KeyRelease;

    if (isModifierKey(press.key)) {
        press.kind = KavrelloKeyPress::Kind::modifierChange;
        // Some platforms report the state before the event: make it the state after.
        const Qt::KeyboardModifier changed = modifierOf(press.key);
        // If releasing Ctrl with Shift held is reported as Ctrl+Shift, clearing Ctrl leaves Shift.
        if (down)
            press.modifiers |= changed;
        else
            press.modifiers &= ~Qt::KeyboardModifiers(changed);
        return press;
    }
    press.kind = down ? KavrelloKeyPress::Kind::keyDown : KavrelloKeyPress::Kind::keyUp;

    if (press.key == Qt::Key_Backtab) {
        press.key = Qt::Key_Tab;
        press.modifiers |= Qt::ShiftModifier;
    }
    // The bracket chords mean the keys' positions, whatever they type in the user's layout.
    if (press.nativeScanCode == leftBracketPosition)
        press.key = Qt::Key_BracketLeft;
    else if (press.nativeScanCode == rightBracketPosition)
        press.key = Qt::Key_BracketRight;
    else if (press.nativeScanCode != 0 && isBracketKey(press.key))
        press.key = Qt::Key_unknown;
    else if (press.key == Qt::Key_BraceLeft)
        press.key = Qt::Key_BracketLeft;
    else if (press.key == Qt::Key_BraceRight)
        press.key = Qt::Key_BracketRight;

    // Uses the event's own key, not the rewritten one: on a German layout keycode 34 becomes
    // Key_BracketLeft, yet the character stays "ü".
    press.character = lowerCharacter(event.key());
    if (layout_ != nullptr && press.nativeScanCode != 0) {
        // Under xcb, bits 13 and 14 hold the active layout group, so 0x2000 gives group 1. Other
        // platforms use group 0.
        const int group = layoutGroupInNativeModifiers_ ? int((event.nativeModifiers() >> 13) & 3) : 0;
        press.baseCharacter = layout_->unshiftedCharacter(press.nativeScanCode, group);
    }
    return press;
}

} // namespace Kavrello
