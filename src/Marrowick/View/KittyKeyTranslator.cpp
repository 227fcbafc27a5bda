/*
 * Turns Qt key events and native key codes into the key identities, text and modifier bits of the
 * kitty keyboard protocol. The lookups are separate and keep nothing about the keys seen:
 * functionalKey goes by Qt's key code, modifierKey by the keysym, and a key neither one knows
 * gives no value. The results of these two can be passed on to keypadText and modifierOf. Only
 * baseLayoutKey relies on shared state, a "us" keymap built on first use and not changed
 * afterwards.
 */
#include "Marrowick/View/KittyKeyTranslator.h"

#include <QKeyEvent>

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <memory>

namespace Marrowick {

namespace {

// X11 modifier state bits of the native event.
constexpr std::uint32_t lockMask = 0x2;

// The 48 character keys of the US ANSI layout, by X keycode (evdev code + 8).
constexpr std::array<std::uint32_t, 48> characterKeycodes {
    // digits row: ` 1 2 3 4 5 6 7 8 9 0 - =
    49, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    // q w e r t y u i o p [ ] backslash
    24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 51,
    // a s d f g h j k l ; '
    38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
    // z x c v b n m , . /
    52, 53, 54, 55, 56, 57, 58, 59, 60, 61,
    // space
    65,
};

// A fixed "us" keymap, made once: the standard layout the protocol's base-layout keys refer to,
// whatever layout the user types with.
struct UsLayout {
    // Each object is made from the one above it. Members are destroyed in reverse order, so the
    // state goes first and the context last.
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context { nullptr, xkb_context_unref };
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap { nullptr, xkb_keymap_unref };
    std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state { nullptr, xkb_state_unref };

    UsLayout()
    {
        // With this flag the XKB_DEFAULT_* environment variables cannot alter the layout.
        context.reset(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
        if (!context)
            return;
        const xkb_rule_names names { "evdev", "pc105", "us", "", "" };
        keymap.reset(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
        // A failure at any step leaves `state` null, which is the one member baseLayoutKey checks.
        if (keymap)
            state.reset(xkb_state_new(keymap.get()));
    }
};

const UsLayout& usLayout()
{
    // Built on the first call, and a failed build is kept as well: it is not tried again.
    static const UsLayout layout;
    return layout;
}

} // namespace

// Modifier keys, Caps Lock among them, give none here; modifierKey tells those.
std::optional<KittyFunctionalKey> KittyKeyTranslator::functionalKey(const QKeyEvent& event)
{
    using K = KittyFunctionalKey;
    const int key = event.key();
    if (event.modifiers().testFlag(Qt::KeypadModifier)) {
        // The offset needs keypad0 to keypad9 to be consecutive and in order: Key_7 gives keypad0
        // + 7.
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return static_cast<K>(static_cast<int>(K::keypad0) + (key - Qt::Key_0));
        switch (key) {
        // Both decimal signs are one key to the protocol; keypadText still returns the character
        // the event carries.
        case Qt::Key_Period: case Qt::Key_Comma: return K::keypadDecimal;
        case Qt::Key_Slash: return K::keypadDivide;
        case Qt::Key_Asterisk: return K::keypadMultiply;
        case Qt::Key_Minus: return K::keypadSubtract;
        case Qt::Key_Plus: return K::keypadAdd;
        case Qt::Key_Enter: return K::keypadEnter;
        case Qt::Key_Equal: return K::keypadEqual;
        case Qt::Key_Up: return K::keypadUp;
        case Qt::Key_Down: return K::keypadDown;
        case Qt::Key_Left: return K::keypadLeft;
        case Qt::Key_Right: return K::keypadRight;
        case Qt::Key_Insert: return K::keypadInsert;
        case Qt::Key_Delete: return K::keypadDelete;
        case Qt::Key_Home: return K::keypadHome;
        case Qt::Key_End: return K::keypadEnd;
        case Qt::Key_PageUp: return K::keypadPageUp;
        case Qt::Key_PageDown: return K::keypadPageDown;
        // Qt reports the middle keypad key (5) as Clear when Num Lock is off.
        case Qt::Key_Clear: return K::keypadBegin;
        default: break;
        }
    }
    // Keypad events with no match above come here too. F1 to F35 must be consecutive in both
    // enums: F13 gives f1 + 12.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return static_cast<K>(static_cast<int>(K::f1) + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Up: return K::up;
    case Qt::Key_Down: return K::down;
    case Qt::Key_Left: return K::left;
    case Qt::Key_Right: return K::right;
    case Qt::Key_Insert: return K::insert;
    case Qt::Key_Delete: return K::delete_;
    case Qt::Key_Home: return K::home;
    case Qt::Key_End: return K::end;
    case Qt::Key_PageUp: return K::pageUp;
    case Qt::Key_PageDown: return K::pageDown;
    case Qt::Key_Print: return K::printScreen;
    case Qt::Key_ScrollLock: return K::scrollLock;
    case Qt::Key_Pause: return K::pause;
    case Qt::Key_Menu: return K::menu;
    default: return std::nullopt;
    }
}

// Goes by the translated key, so `key` should be what functionalKey gave for this same event.
// Keypad Enter is left out although its event may carry a carriage return.
std::optional<QString> KittyKeyTranslator::keypadText(KittyFunctionalKey key, const QKeyEvent& event)
{
    using K = KittyFunctionalKey;
    const bool digit = key >= K::keypad0 && key <= K::keypad9;
    const bool symbol = key == K::keypadDecimal || key == K::keypadDivide || key == K::keypadMultiply
        || key == K::keypadSubtract || key == K::keypadAdd || key == K::keypadEqual || key == K::keypadSeparator;
    if ((!digit && !symbol) || event.text().isEmpty())
        return std::nullopt;
    return event.text();
}

// Works from the keysym because Qt has one key code for both sides, such as Key_Shift for left and
// right Shift.
std::optional<KittyFunctionalKey> KittyKeyTranslator::modifierKey(std::uint32_t keysym)
{
    using K = KittyFunctionalKey;
    switch (keysym) {
    case XKB_KEY_Shift_L: return K::leftShift;
    case XKB_KEY_Shift_R: return K::rightShift;
    case XKB_KEY_Control_L: return K::leftControl;
    case XKB_KEY_Control_R: return K::rightControl;
    case XKB_KEY_Alt_L: return K::leftAlt;
    case XKB_KEY_Alt_R: return K::rightAlt;
    case XKB_KEY_Super_L: return K::leftSuper;
    case XKB_KEY_Super_R: return K::rightSuper;
    case XKB_KEY_Hyper_L: return K::leftHyper;
    case XKB_KEY_Hyper_R: return K::rightHyper;
    case XKB_KEY_Meta_L: return K::leftMeta;
    case XKB_KEY_Meta_R: return K::rightMeta;
    case XKB_KEY_Caps_Lock: return K::capsLock;
    case XKB_KEY_ISO_Level3_Shift: return K::isoLevel3Shift;
    case XKB_KEY_ISO_Level5_Shift: return K::isoLevel5Shift;
    default: return std::nullopt;
    }
}

KittyKeyboardModifiers KittyKeyTranslator::modifierOf(KittyFunctionalKey key)
{
    using K = KittyFunctionalKey;
    switch (key) {
    case K::leftShift: case K::rightShift: return KittyKeyboardModifiers::shift;
    case K::leftControl: case K::rightControl: return KittyKeyboardModifiers::ctrl;
    case K::leftAlt: case K::rightAlt: return KittyKeyboardModifiers::alt;
    case K::leftSuper: case K::rightSuper: return KittyKeyboardModifiers::super;
    case K::leftHyper: case K::rightHyper: return KittyKeyboardModifiers::hyper;
    case K::leftMeta: case K::rightMeta: return KittyKeyboardModifiers::meta;
    default: return {};
    }
}

KittyKeyboardModifiers KittyKeyTranslator::modifiers(const QKeyEvent& event, bool altCounts)
{
    const Qt::KeyboardModifiers held = event.modifiers();
    int bits = 0;
    if (held.testFlag(Qt::ShiftModifier))
        bits |= KittyKeyboardModifiers::shift.rawValue;
    // With `altCounts` false a held Alt is dropped without a trace, and the other bits stay as
    // they are.
    if (altCounts && held.testFlag(Qt::AltModifier))
        bits |= KittyKeyboardModifiers::alt.rawValue;
    if (held.testFlag(Qt::ControlModifier))
        bits |= KittyKeyboardModifiers::ctrl.rawValue;
    // Qt's name for the Super (Windows) key on Linux is Meta, so the protocol's own meta bit is
    // not set here.
    if (held.testFlag(Qt::MetaModifier))
        bits |= KittyKeyboardModifiers::super.rawValue;
    if ((event.nativeModifiers() & lockMask) != 0)
        bits |= KittyKeyboardModifiers::capsLock.rawValue;
    return KittyKeyboardModifiers(bits);
}

// The user's layout plays no part: keycode 24 gives 'q' even where that key types 'a', as on a
// French keyboard.
std::optional<char32_t> KittyKeyTranslator::baseLayoutKey(std::uint32_t nativeScanCode)
{
    // The table keeps out keys that xkbcommon would also turn into a character: Return, keycode
    // 36, would otherwise give U+000D.
    bool known = false;
    for (const std::uint32_t keycode : characterKeycodes)
        known = known || keycode == nativeScanCode;
    const UsLayout& layout = usLayout();
    if (!known || !layout.state)
        return std::nullopt;
    // No key or modifier is ever fed to this state, so it stays at the unshifted level: keycode 10
    // gives '1', not '!', even with Shift held.
    const xkb_keysym_t keysym = xkb_state_key_get_one_sym(layout.state.get(), nativeScanCode);
    const std::uint32_t character = xkb_keysym_to_utf32(keysym);
    // xkbcommon returns 0 for a keysym that has no character.
    if (character == 0)
        return std::nullopt;
    return static_cast<char32_t>(character);
}

} // namespace Marrowick
