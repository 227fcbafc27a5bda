#pragma once

#include <QtGlobal>
#include <Qt>

namespace Kavrello {

// A key event made neutral for matching (KavrelloKeyNormalizer): Shift+Tab is Tab with Shift,
// the bracket keys are named by their position, and a character key carries both what Qt reports
// and the key's unshifted symbol in the user's layout.
struct KavrelloKeyPress {
    enum class Kind {
        keyDown,
        keyUp,
        // A modifier key went down or up; `modifiers` is the state after it.
        modifierChange,
    };

    static constexpr Qt::KeyboardModifiers chordModifiers
        = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

    Kind kind = Kind::keyDown;
    int key = 0;
    // Ctrl, Alt, Shift and Meta only.
    Qt::KeyboardModifiers modifiers;
    // Qt's key as a lower-case character, 0 for named keys.
    char32_t character = 0;
    // The key's symbol without Shift in the user's layout, lower case; 0 when not known.
    char32_t baseCharacter = 0;
    bool isAutoRepeat = false;
    quint32 nativeScanCode = 0;

    bool has(Qt::KeyboardModifier modifier) const { return modifiers.testFlag(modifier); }
};

} // namespace Kavrello
