#pragma once

namespace Marrowick {

// Modifiers held during a key event, with the bit values the kitty keyboard protocol writes
// (the sequences carry the raw value plus 1, lock bits included).
struct KittyKeyboardModifiers {
    int rawValue = 0;

    constexpr KittyKeyboardModifiers() noexcept = default;
    constexpr explicit KittyKeyboardModifiers(int rawValue) noexcept : rawValue(rawValue) { }

    static const KittyKeyboardModifiers shift;
    static const KittyKeyboardModifiers alt;
    static const KittyKeyboardModifiers ctrl;
    static const KittyKeyboardModifiers super;
    static const KittyKeyboardModifiers hyper;
    static const KittyKeyboardModifiers meta;
    static const KittyKeyboardModifiers capsLock;
    static const KittyKeyboardModifiers numLock;

    constexpr bool isEmpty() const noexcept { return rawValue == 0; }
    constexpr bool contains(KittyKeyboardModifiers other) const noexcept { return (rawValue & other.rawValue) == other.rawValue; }
    // True when any bit of `other` is set here.
    constexpr bool intersects(KittyKeyboardModifiers other) const noexcept { return (rawValue & other.rawValue) != 0; }

    friend constexpr KittyKeyboardModifiers operator|(KittyKeyboardModifiers a, KittyKeyboardModifiers b) noexcept
    {
        return KittyKeyboardModifiers(a.rawValue | b.rawValue);
    }
    friend constexpr bool operator==(KittyKeyboardModifiers, KittyKeyboardModifiers) noexcept = default;
};

inline constexpr KittyKeyboardModifiers KittyKeyboardModifiers::shift { 1 };
inline constexpr KittyKeyboardModifiers KittyKeyboardModifiers::alt { 2 };
inline constexpr KittyKeyboardModifiers KittyKeyboardModifiers::ctrl { 4 };
inline constexpr KittyKeyboardModifiers KittyKeyboardModifiers::super { 8 };
inline constexpr KittyKeyboardModifiers KittyKeyboardModifiers::hyper { 16 };
inline constexpr KittyKeyboardModifiers KittyKeyboardModifiers::meta { 32 };
inline constexpr KittyKeyboardModifiers KittyKeyboardModifiers::capsLock { 64 };
inline constexpr KittyKeyboardModifiers KittyKeyboardModifiers::numLock { 128 };

} // namespace Marrowick
