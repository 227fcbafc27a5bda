#pragma once

#include "Marrowick/Core/CharacterStyle.h"
#include "Marrowick/Core/UnderlineStyle.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

namespace Marrowick {

// The look of a cell: three colours, style bits and the kind of underline.
//
// Exactly 12 bytes with alignment 1, so a cell stays at 20 bytes: each colour keeps a byte
// triple (the palette index in the first byte, or red, green, blue; zeros otherwise), and one
// byte packs the three colour kinds. Unused bytes stay zero, so equality and hashing work on
// the raw bytes. A zero-filled attribute is `defaultAttribute`.
class Attribute {
public:
    // A colour reference: a palette entry, a direct colour, or the role's default colour
    // (plain or inverted). Equal when case and payload are equal.
    class Color {
    public:
        // Cases in their customary order; the values are chosen so that zero is `defaultColor`.
        enum class Kind : std::uint8_t {
            ansi256 = 2,
            trueColor = 3,
            defaultColor = 0,
            defaultInvertedColor = 1,
        };

        constexpr Color() = default;
        static constexpr Color ansi256(std::uint8_t code) { return Color(Kind::ansi256, code, 0, 0); }
        static constexpr Color trueColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
        {
            return Color(Kind::trueColor, red, green, blue);
        }
        static constexpr Color defaultColor() { return Color(); }
        static constexpr Color defaultInvertedColor() { return Color(Kind::defaultInvertedColor, 0, 0, 0); }

        constexpr Kind kind() const { return kind_; }
        // The palette index of an `ansi256` colour; 0 for the other cases.
        constexpr std::uint8_t code() const { return kind_ == Kind::ansi256 ? red_ : 0; }
        // The channels of a `trueColor` colour; 0 for the other cases.
        constexpr std::uint8_t red() const { return kind_ == Kind::trueColor ? red_ : 0; }
        constexpr std::uint8_t green() const { return green_; }
        constexpr std::uint8_t blue() const { return blue_; }

        friend constexpr bool operator==(const Color&, const Color&) = default;

    private:
        friend class Attribute;
        constexpr Color(Kind kind, std::uint8_t a, std::uint8_t b, std::uint8_t c)
            : kind_(kind), red_(a), green_(b), blue_(c) { }

        Kind kind_ = Kind::defaultColor;
        std::uint8_t red_ = 0;
        std::uint8_t green_ = 0;
        std::uint8_t blue_ = 0;
    };

    constexpr Attribute() = default;
    constexpr Attribute(Color fg, Color bg, CharacterStyle style = CharacterStyle::none,
        UnderlineStyle underlineStyle = UnderlineStyle::none, std::optional<Color> underlineColor = std::nullopt)
        : style(style), underlineStyle(underlineStyle)
    {
        setFg(fg);
        setBg(bg);
        setUnderlineColor(underlineColor);
    }

    static const Attribute defaultAttribute;
    static const Attribute defaultInvertedAttribute;

    constexpr Color fg() const { return unpack(fgBytes_, static_cast<Color::Kind>(kinds_ & 0x3)); }
    constexpr Color bg() const { return unpack(bgBytes_, static_cast<Color::Kind>((kinds_ >> 2) & 0x3)); }
    constexpr std::optional<Color> underlineColor() const
    {
        const auto tag = (kinds_ >> 4) & 0x7;
        if (tag == 0)
            return std::nullopt;
        return unpack(underlineBytes_, static_cast<Color::Kind>(tag - 1));
    }

    constexpr void setFg(Color color)
    {
        pack(fgBytes_, color);
        kinds_ = static_cast<std::uint8_t>((kinds_ & ~0x3) | static_cast<std::uint8_t>(color.kind_));
    }
    constexpr void setBg(Color color)
    {
        pack(bgBytes_, color);
        kinds_ = static_cast<std::uint8_t>((kinds_ & ~0xC) | (static_cast<std::uint8_t>(color.kind_) << 2));
    }
    constexpr void setUnderlineColor(std::optional<Color> color)
    {
        std::uint8_t tag = 0;
        if (color) {
            pack(underlineBytes_, *color);
            tag = static_cast<std::uint8_t>(static_cast<std::uint8_t>(color->kind_) + 1);
        } else {
            underlineBytes_ = {};
        }
        kinds_ = static_cast<std::uint8_t>((kinds_ & ~0x70) | (tag << 4));
    }

    // The SGR parameter text that the status-string report sends ("0;1;31m"); only bold,
    // underline, blink, inverse, invisible and the two main colours take part.
    std::string sgrString() const;

    constexpr std::array<std::uint8_t, 12> bytes() const
    {
        return std::bit_cast<std::array<std::uint8_t, 12>>(*this);
    }

    // Three words, not twelve bytes: drawing compares the attributes of every cell it reads.
    friend constexpr bool operator==(const Attribute& a, const Attribute& b)
    {
        return std::bit_cast<Words>(a) == std::bit_cast<Words>(b);
    }

private:
    using Triple = std::array<std::uint8_t, 3>;
    struct Words {
        std::uint32_t a, b, c;
        friend constexpr bool operator==(const Words&, const Words&) = default;
    };

    static constexpr void pack(Triple& bytes, Color color) { bytes = {color.red_, color.green_, color.blue_}; }
    static constexpr Color unpack(const Triple& bytes, Color::Kind kind) { return Color(kind, bytes[0], bytes[1], bytes[2]); }

    Triple fgBytes_{};
    Triple bgBytes_{};
    Triple underlineBytes_{};
    // Bits 0-1: foreground kind; 2-3: background kind; 4-6: underline colour kind + 1, 0 = absent.
    std::uint8_t kinds_ = 0;

public:
    CharacterStyle style;
    UnderlineStyle underlineStyle = UnderlineStyle::none;
};

static_assert(sizeof(Attribute) == 12 && alignof(Attribute) == 1);
static_assert(std::is_trivially_copyable_v<Attribute>);

inline constexpr Attribute Attribute::defaultAttribute{};
inline constexpr Attribute Attribute::defaultInvertedAttribute{
    Attribute::Color::defaultColor(), Attribute::Color::defaultInvertedColor()};

} // namespace Marrowick

template <>
struct std::hash<Marrowick::Attribute::Color> {
    std::size_t operator()(const Marrowick::Attribute::Color& color) const noexcept
    {
        const auto packed = std::uint32_t(color.kind()) | std::uint32_t(color.code() | color.red()) << 8
            | std::uint32_t(color.green()) << 16 | std::uint32_t(color.blue()) << 24;
        return std::hash<std::uint32_t>{}(packed);
    }
};

template <>
struct std::hash<Marrowick::Attribute> {
    std::size_t operator()(const Marrowick::Attribute& attribute) const noexcept;
};
