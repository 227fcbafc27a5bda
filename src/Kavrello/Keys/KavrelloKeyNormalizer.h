#pragma once

#include "Kavrello/Keys/KavrelloKeyPress.h"

class QKeyEvent;

namespace Kavrello {

class KavrelloKeyboardLayout;

// Makes Qt key events neutral presses: the one place that knows how Qt reports keys.
class KavrelloKeyNormalizer {
public:
    // Without a layout, presses carry no unshifted symbol.
    explicit KavrelloKeyNormalizer(const KavrelloKeyboardLayout* layout = nullptr);

    // A key press or shortcut override is a key-down; a release is a key-up; either of a modifier
    // key is a modifier change.
    KavrelloKeyPress normalize(const QKeyEvent& event) const;

    // A modifier or lock key on its own, as the terminal view counts them.
    static bool isModifierKey(int key);

private:
    const KavrelloKeyboardLayout* layout_ = nullptr;
    bool layoutGroupInNativeModifiers_ = false;
};

} // namespace Kavrello
