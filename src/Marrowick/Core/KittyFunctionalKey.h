#pragma once

#include <cstdint>

namespace Marrowick {

// Keys that type no character, in the protocol's order; the cases from `leftShift` on are the
// modifier keys.
enum class KittyFunctionalKey : std::uint8_t {
    escape, enter, tab, backspace,
    insert, delete_,
    up, down, left, right,
    home, end,
    pageUp, pageDown,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24,
    f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35,
    menu,
    capsLock, scrollLock, numLock, printScreen, pause,
    keypad0, keypad1, keypad2, keypad3, keypad4, keypad5, keypad6, keypad7, keypad8, keypad9,
    keypadDecimal, keypadDivide, keypadMultiply, keypadSubtract, keypadAdd, keypadEnter, keypadEqual,
    keypadSeparator, keypadLeft, keypadRight, keypadUp, keypadDown, keypadPageUp, keypadPageDown,
    keypadHome, keypadEnd, keypadInsert, keypadDelete, keypadBegin,
    mediaPlay, mediaPause, mediaPlayPause, mediaReverse, mediaStop, mediaFastForward, mediaRewind,
    mediaTrackNext, mediaTrackPrevious, mediaRecord,
    volumeDown, volumeUp, volumeMute,
    leftShift, leftControl, leftAlt, leftSuper, leftHyper, leftMeta,
    rightShift, rightControl, rightAlt, rightSuper, rightHyper, rightMeta,
    isoLevel3Shift, isoLevel5Shift,
};

// How a functional key is written: CSI number "u", CSI number "~", or CSI and a final letter.
struct KittyFunctionalKeyCode {
    enum class Form : std::uint8_t { u, tilde, letter };
    Form form = Form::u;
    int number = 0; // for `u` and `tilde`
    char letter = 0; // for `letter`
};

KittyFunctionalKeyCode kittyFunctionalKeyCode(KittyFunctionalKey key) noexcept;

constexpr bool isKittyModifierKey(KittyFunctionalKey key) noexcept
{
    return key >= KittyFunctionalKey::leftShift;
}

} // namespace Marrowick
