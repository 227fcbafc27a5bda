/*
 * Packs a cell's text attributes into one byte and gives it set operations, so styles combine,
 * compare and test as plain bit arithmetic at compile time or at run time. The named constants
 * each own a different bit. Together they take up all eight, so one more style would need a wider
 * raw type.
 */
#pragma once

#include <cstdint>
#include <initializer_list>

namespace Marrowick {

// Style bits of a cell, one byte so cells stay small.
struct CharacterStyle {
    std::uint8_t rawValue = 0;

    constexpr CharacterStyle() = default;
    // Explicit, so that a plain number never turns into a style unnoticed.
    constexpr explicit CharacterStyle(std::uint8_t raw) : rawValue(raw) { }
    // The union of the members listed.
    constexpr CharacterStyle(std::initializer_list<CharacterStyle> members)
    {
        for (auto member : members)
            rawValue |= member.rawValue;
    }

    // Only declared here, because the struct is still incomplete at this point; the constexpr
    // values follow after its closing brace.
    static const CharacterStyle none;
    static const CharacterStyle bold;
    static const CharacterStyle underline;
    static const CharacterStyle blink;
    static const CharacterStyle inverse;
    static const CharacterStyle invisible;
    static const CharacterStyle dim;
    static const CharacterStyle italic;
    static const CharacterStyle crossedOut;

    constexpr bool isEmpty() const { return rawValue == 0; }
    // True when every bit of `other` is set here (an empty set is always contained).
    constexpr bool contains(CharacterStyle other) const { return (rawValue & other.rawValue) == other.rawValue; }
    // The mirror of contains: a.isSubset(b) equals b.contains(a), so the empty set is a subset of
    // every style.
    constexpr bool isSubset(CharacterStyle of) const { return (rawValue & ~of.rawValue) == 0; }
    // The empty set shares no bit with anything, so it is disjoint even from itself.
    constexpr bool isDisjoint(CharacterStyle with) const { return (rawValue & with.rawValue) == 0; }
    constexpr void insert(CharacterStyle other) { rawValue |= other.rawValue; }
    // The complement is computed as an int, and the cast keeps its low eight bits. Removing
    // underline (2) from bold and underline (3) gives 3 & 0xFD = 1, bold alone; bits not set here
    // stay clear.
    constexpr void remove(CharacterStyle other) { rawValue &= static_cast<std::uint8_t>(~other.rawValue); }

    friend constexpr CharacterStyle operator|(CharacterStyle a, CharacterStyle b)
    {
        return CharacterStyle(static_cast<std::uint8_t>(a.rawValue | b.rawValue));
    }
    friend constexpr CharacterStyle operator&(CharacterStyle a, CharacterStyle b)
    {
        return CharacterStyle(static_cast<std::uint8_t>(a.rawValue & b.rawValue));
    }
    friend constexpr CharacterStyle operator^(CharacterStyle a, CharacterStyle b)
    {
        return CharacterStyle(static_cast<std::uint8_t>(a.rawValue ^ b.rawValue));
    }
    constexpr CharacterStyle& operator|=(CharacterStyle other) { return *this = *this | other; }
    constexpr CharacterStyle& operator&=(CharacterStyle other) { return *this = *this & other; }
    constexpr CharacterStyle& operator^=(CharacterStyle other) { return *this = *this ^ other; }

    friend constexpr bool operator==(CharacterStyle, CharacterStyle) = default;
};

inline constexpr CharacterStyle CharacterStyle::none{std::uint8_t{0}};
inline constexpr CharacterStyle CharacterStyle::bold{std::uint8_t{1}};
inline constexpr CharacterStyle CharacterStyle::underline{std::uint8_t{2}};
inline constexpr CharacterStyle CharacterStyle::blink{std::uint8_t{4}};
inline constexpr CharacterStyle CharacterStyle::inverse{std::uint8_t{8}};
inline constexpr CharacterStyle CharacterStyle::invisible{std::uint8_t{16}};
inline constexpr CharacterStyle CharacterStyle::dim{std::uint8_t{32}};
inline constexpr CharacterStyle CharacterStyle::italic{std::uint8_t{64}};
inline constexpr CharacterStyle CharacterStyle::crossedOut{std::uint8_t{128}};

} // namespace Marrowick
