#pragma once

namespace Marrowick {

// The progressive keyboard enhancements a program asks for (CSI > u and friends). The terminal
// only stores, pushes and pops them; the key encoder reads the bits.
struct KittyKeyboardFlags {
    int rawValue = 0;

    constexpr KittyKeyboardFlags() noexcept = default;
    constexpr explicit KittyKeyboardFlags(int rawValue) noexcept : rawValue(rawValue) { }

    static const KittyKeyboardFlags disambiguateEscapeCodes;
    static const KittyKeyboardFlags reportEventTypes;
    static const KittyKeyboardFlags reportAlternateKeys;
    static const KittyKeyboardFlags reportAllKeysAsEscapeCodes;
    static const KittyKeyboardFlags reportAssociatedText;
    static const KittyKeyboardFlags all;

    constexpr bool isEmpty() const noexcept { return rawValue == 0; }
    // True when every bit of `other` is set here.
    constexpr bool contains(KittyKeyboardFlags other) const noexcept { return (rawValue & other.rawValue) == other.rawValue; }

    constexpr KittyKeyboardFlags unionWith(KittyKeyboardFlags other) const noexcept { return KittyKeyboardFlags(rawValue | other.rawValue); }
    constexpr KittyKeyboardFlags intersection(KittyKeyboardFlags other) const noexcept { return KittyKeyboardFlags(rawValue & other.rawValue); }
    constexpr KittyKeyboardFlags subtracting(KittyKeyboardFlags other) const noexcept { return KittyKeyboardFlags(rawValue & ~other.rawValue); }

    constexpr void insert(KittyKeyboardFlags other) noexcept { rawValue |= other.rawValue; }
    constexpr void remove(KittyKeyboardFlags other) noexcept { rawValue &= ~other.rawValue; }

    friend constexpr KittyKeyboardFlags operator|(KittyKeyboardFlags a, KittyKeyboardFlags b) noexcept { return a.unionWith(b); }
    friend constexpr KittyKeyboardFlags operator&(KittyKeyboardFlags a, KittyKeyboardFlags b) noexcept { return a.intersection(b); }
    friend constexpr bool operator==(KittyKeyboardFlags, KittyKeyboardFlags) noexcept = default;
};

inline constexpr KittyKeyboardFlags KittyKeyboardFlags::disambiguateEscapeCodes { 1 };
inline constexpr KittyKeyboardFlags KittyKeyboardFlags::reportEventTypes { 2 };
inline constexpr KittyKeyboardFlags KittyKeyboardFlags::reportAlternateKeys { 4 };
inline constexpr KittyKeyboardFlags KittyKeyboardFlags::reportAllKeysAsEscapeCodes { 8 };
inline constexpr KittyKeyboardFlags KittyKeyboardFlags::reportAssociatedText { 16 };
inline constexpr KittyKeyboardFlags KittyKeyboardFlags::all { 31 };

} // namespace Marrowick
