#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowick {

// An RGB colour with three 16-bit channels: palette entries and the default foreground,
// background and cursor colours. Colours that come from 8-bit values hold value × 257.
// A plain value: palette changes replace entries, nothing edits a shared colour in place.
// Not to be confused with Attribute::Color, the colour reference a cell holds.
struct Color {
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;

    constexpr Color() noexcept = default;
    constexpr Color(std::uint16_t red, std::uint16_t green, std::uint16_t blue) noexcept
        : red(red), green(green), blue(blue)
    {
    }

    friend constexpr bool operator==(const Color&, const Color&) noexcept = default;

    // CIE L*a*b* (D65 white), the space the derived palettes interpolate in.
    struct LabColor {
        double l = 0;
        double a = 0;
        double b = 0;
    };

    static const Color defaultForeground;
    static const Color defaultBackground;
    // The 16 ANSI colours a terminal starts with.
    static const std::array<Color, 16> defaultInstalledColors;

    // "rgb:rrrr/gggg/bbbb" in lower-case hexadecimal, the form colour queries are answered in.
    std::string xtermRGBString() const;

    // Reads an X11 colour text: "#rgb", "#rrggbb", "#rrrgggbbb", "#rrrrggggbbbb" or
    // "rgb:r/g/b" with one to four hex digits per component. Anything else (colour names,
    // "rgbi:", an upper-case prefix) gives none.
    static std::optional<Color> parseColor(std::span<const std::uint8_t> text);
    static std::optional<Color> parseColor(std::string_view text);

    // The given colours followed by xterm's 6×6×6 cube and 24-step grey ramp (240 entries).
    static std::vector<Color> xterm256Palette(std::span<const Color> from);

    // The given colours followed by a cube and grey ramp interpolated in Lab space between the
    // eight base colours, with the background and foreground (when given) as its dark and light
    // corners. Plain mode puts the darker of the two at the cube's origin; harmonious mode keeps
    // the background there, so a light theme gets a light-to-dark cube. Fewer than eight colours
    // fall back to the xterm table.
    static std::vector<Color> base16LabPalette(std::span<const Color> from, std::optional<Color> background,
                                               std::optional<Color> foreground, bool harmonious);

    LabColor toLab() const;
    static Color fromLab(const LabColor& lab);
};

inline constexpr Color Color::defaultForeground { 0x8A3D, 0x8A3D, 0x8A3D };
inline constexpr Color Color::defaultBackground { 0, 0, 0 };

namespace ColorDetail {
constexpr Color from8Bit(std::uint8_t r, std::uint8_t g, std::uint8_t b) noexcept
{
    return Color(static_cast<std::uint16_t>(r * 257), static_cast<std::uint16_t>(g * 257), static_cast<std::uint16_t>(b * 257));
}
} // namespace ColorDetail

inline constexpr std::array<Color, 16> Color::defaultInstalledColors {
    ColorDetail::from8Bit(0, 0, 0),       ColorDetail::from8Bit(194, 54, 33),   ColorDetail::from8Bit(37, 188, 36),
    ColorDetail::from8Bit(173, 173, 39),  ColorDetail::from8Bit(73, 46, 225),   ColorDetail::from8Bit(211, 56, 211),
    ColorDetail::from8Bit(51, 187, 200),  ColorDetail::from8Bit(203, 204, 205), ColorDetail::from8Bit(129, 131, 131),
    ColorDetail::from8Bit(252, 57, 31),   ColorDetail::from8Bit(49, 231, 34),   ColorDetail::from8Bit(234, 236, 35),
    ColorDetail::from8Bit(88, 51, 255),   ColorDetail::from8Bit(249, 53, 248),  ColorDetail::from8Bit(20, 240, 240),
    ColorDetail::from8Bit(233, 235, 235),
};

} // namespace Marrowick

template <>
struct std::hash<Marrowick::Color> {
    std::size_t operator()(const Marrowick::Color& c) const noexcept
    {
        const std::uint64_t packed = (std::uint64_t { c.red } << 32) | (std::uint64_t { c.green } << 16) | c.blue;
        return std::hash<std::uint64_t> {}(packed);
    }
};
