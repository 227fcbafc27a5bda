#pragma once

#include <QColor>

#include <cstdint>

namespace Terminal {

// One colour of a terminal colour profile: 8-bit channels and an alpha of 0 to 1.
struct TerminalProfileColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    double alpha = 1;

    bool operator==(const TerminalProfileColor&) const = default;

    // Relative luminance of the channels, 0 (black) to 1 (white).
    double luminance() const { return (0.2126 * red + 0.7152 * green + 0.0722 * blue) / 255.0; }
    bool isTranslucent() const { return alpha < 1; }
    // The channels with the given alpha (the profile's own alpha is not used for drawing).
    QColor qColor(double withAlpha = 1) const { return QColor::fromRgbF(red / 255.0f, green / 255.0f, blue / 255.0f, float(withAlpha)); }
    // From "rrggbb" hexadecimal.
    static constexpr TerminalProfileColor hex(std::uint32_t rgb, double alpha = 1)
    {
        return { std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), alpha };
    }
};

} // namespace Terminal
