/*
 * Reads colour texts, writes them back, and builds the extended palette that follows a set of base
 * colours. Channels are 16 bits wide, and the palette and Lab code works in 8-bit steps, widening
 * a byte by 257 so that 0xFF becomes 0xFFFF. Parsing picks one of two text forms by prefix,
 * collects hex digits and scales them by digit count. The blended palette converts its base
 * colours to Lab, interpolates there and converts each result back.
 */
#include "Marrowick/Core/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Marrowick {

namespace {

// Returns -1 for a non-hex byte, which both parsers take as the end of a component.
int hexDigit(std::uint8_t c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Widens a value of `digits` hex digits to 16 bits the way X11 colour texts are read here.
std::uint16_t scaleToSixteenBits(std::uint32_t value, int digits) noexcept
{
    switch (digits) {
    case 1:
        // The digit lands in the high half of each byte: 0xF becomes 0xF0F0.
        return static_cast<std::uint16_t>(value * 0x1010);
    case 2:
        // Repeats the byte: 0xAB becomes 0xABAB.
        return static_cast<std::uint16_t>(value * 257);
    case 3:
        return static_cast<std::uint16_t>((value << 4) | (value >> 4));
    default:
        return static_cast<std::uint16_t>(value);
    }
}

// Takes the text after the '#', split into three groups of one to four digits; other lengths give
// none.
std::optional<Color> parseSharpForm(std::span<const std::uint8_t> digits)
{
    const std::size_t n = digits.size();
    if (n != 3 && n != 6 && n != 9 && n != 12)
        return std::nullopt;
    const std::size_t width = n / 3;
    std::uint16_t channels[3] {};
    for (std::size_t i = 0; i < 3; ++i) {
        std::uint32_t value = 0;
        // A group ends at its first non-hex byte; the digits before it still count.
        for (std::size_t k = 0; k < width; ++k) {
            const int d = hexDigit(digits[i * width + k]);
            if (d < 0)
                break;
            value = value * 16 + static_cast<std::uint32_t>(d);
        }
        // Scaling goes by the group's width, not by the digits read: in a two-digit group, "1g"
        // has the value 1 and becomes 0x0101.
        channels[i] = scaleToSixteenBits(value, static_cast<int>(width));
    }
    return Color(channels[0], channels[1], channels[2]);
}

// Takes the text after "rgb:". Components the text does not reach stay 0, and whatever follows the
// third one is ignored.
std::optional<Color> parseRgbForm(std::span<const std::uint8_t> body)
{
    std::size_t pos = 0;
    std::uint32_t values[3] {};
    int digitCounts[3] {};
    for (int i = 0; i < 3; ++i) {
        while (pos < body.size() && digitCounts[i] < 4) {
            const int d = hexDigit(body[pos++]);
            if (d < 0)
                break; // the byte that stopped the component is consumed with it
            values[i] = values[i] * 16 + static_cast<std::uint32_t>(d);
            ++digitCounts[i];
        }
        // After four digits the loop stops in front of the slash, so it is skipped here. In
        // "ff/80/00" the loop itself has already consumed each slash.
        if (pos < body.size() && body[pos] == '/')
            ++pos;
    }
    // In "f/80/0" the widest component has two digits, so the lone f is read as 0x0F and becomes
    // 0x0F0F.
    const int widest = std::max({ digitCounts[0], digitCounts[1], digitCounts[2] });
    if (widest == 0)
        return std::nullopt;
    // Every component is scaled as the widest one, so mixed widths read as that width.
    return Color(scaleToSixteenBits(values[0], widest), scaleToSixteenBits(values[1], widest),
                 scaleToSixteenBits(values[2], widest));
}

// Blends each Lab component in a straight line; t = 0 gives p, and t is not clamped, so callers
// keep it within 0 to 1.
Color::LabColor lerp(const Color::LabColor& p, const Color::LabColor& q, double t) noexcept
{
    return { p.l + (q.l - p.l) * t, p.a + (q.a - p.a) * t, p.b + (q.b - p.b) * t };
}

// Levels are 8-bit values and are multiplied by 257 where they are used.
constexpr std::uint16_t kCubeLevels[6] = { 0, 95, 135, 175, 215, 255 };

} // namespace

std::string Color::xtermRGBString() const
{
    // The text takes 18 characters and a terminator. parseColor reads its four-digit components
    // back unchanged.
    char text[24];
    std::snprintf(text, sizeof text, "rgb:%04x/%04x/%04x", unsigned { red }, unsigned { green }, unsigned { blue });
    return text;
}

std::optional<Color> Color::parseColor(std::span<const std::uint8_t> text)
{
    if (!text.empty() && text[0] == '#')
        return parseSharpForm(text.subspan(1));
    // The prefix is matched in lower case only, while the digits after it may be in either case.
    if (text.size() >= 4 && text[0] == 'r' && text[1] == 'g' && text[2] == 'b' && text[3] == ':')
        return parseRgbForm(text.subspan(4));
    return std::nullopt;
}

std::optional<Color> Color::parseColor(std::string_view text)
{
    // Views the same characters as unsigned bytes, without a copy.
    return parseColor(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<Color> Color::xterm256Palette(std::span<const Color> from)
{
    std::vector<Color> palette(from.begin(), from.end());
    palette.reserve(from.size() + 240);
    // i is a three-digit number in base 6, red first and blue changing fastest. i = 123 has the
    // digits 3, 2, 3 and gives the levels 175, 135, 175.
    for (int i = 0; i < 216; ++i) {
        palette.push_back(Color(static_cast<std::uint16_t>(kCubeLevels[i / 36] * 257),
                                static_cast<std::uint16_t>(kCubeLevels[(i / 6) % 6] * 257),
                                static_cast<std::uint16_t>(kCubeLevels[i % 6] * 257)));
    }
    // Greys run from 8 to 238 in steps of 10, leaving out pure black and pure white. With 16 base
    // colours this brings the palette to 256 entries.
    for (int k = 0; k < 24; ++k) {
        const auto grey = static_cast<std::uint16_t>((8 + 10 * k) * 257);
        palette.push_back(Color(grey, grey, grey));
    }
    return palette;
}

std::vector<Color> Color::base16LabPalette(std::span<const Color> from, std::optional<Color> background,
                                           std::optional<Color> foreground, bool harmonious)
{
    // The cube needs eight corner colours; with fewer, the fixed palette is returned, and
    // background and foreground have no effect.
    if (from.size() < 8)
        return xterm256Palette(from);

    LabColor base[8];
    for (int i = 0; i < 8; ++i)
        base[i] = from[static_cast<std::size_t>(i)].toLab();
    // Background and foreground replace only the first and last corner of the blend; the base
    // colours copied into the palette stay as given.
    if (background)
        base[0] = background->toLab();
    if (foreground)
        base[7] = foreground->toLab();
    // When the foreground end is darker than the background end, the two are swapped so that cube
    // and greys still run from dark to light. A harmonious palette keeps the order given.
    if (!harmonious && base[7].l < base[0].l)
        std::swap(base[0], base[7]);

    std::vector<Color> palette(from.begin(), from.end());
    palette.reserve(from.size() + 240);
    // Each step halves the number of colours left to blend: eight to four by red, to two by green,
    // to one by blue. Corner base[k] is reached where k = red + 2 * green + 4 * blue, each counted
    // as 0 or 1, so full red and green without blue gives base[3]. The push order matches
    // xterm256Palette, so an index means the same cube position in both.
    for (int r = 0; r < 6; ++r) {
        const double tr = r / 5.0;
        const LabColor c0 = lerp(base[0], base[1], tr);
        const LabColor c1 = lerp(base[2], base[3], tr);
        const LabColor c2 = lerp(base[4], base[5], tr);
        const LabColor c3 = lerp(base[6], base[7], tr);
        for (int g = 0; g < 6; ++g) {
            const double tg = g / 5.0;
            const LabColor d0 = lerp(c0, c1, tg);
            const LabColor d1 = lerp(c2, c3, tg);
            for (int b = 0; b < 6; ++b)
                palette.push_back(fromLab(lerp(d0, d1, b / 5.0)));
        }
    }
    // Dividing by 25 keeps the ramp strictly between its two ends, at 1/25 to 24/25, so neither
    // end is repeated.
    for (int i = 1; i <= 24; ++i)
        palette.push_back(fromLab(lerp(base[0], base[7], i / 25.0)));
    return palette;
}

Color::LabColor Color::toLab() const
{
    auto linear = [](std::uint16_t channel) {
        // Back to the 8-bit value first, so a ×257 colour converts exactly like its byte.
        const double v = std::min(std::round(channel / 65535.0 * 255.0), 255.0);
        const double s = v / 255.0;
        return s > 0.04045 ? std::pow((s + 0.055) / 1.055, 2.4) : s / 12.92;
    };
    const double r = linear(red);
    const double g = linear(green);
    const double b = linear(blue);

    // Linear sRGB goes to XYZ, with x and z divided by the D65 white point, so white comes out
    // near 1, 1, 1 and gets l near 100 with a and b near 0.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.072175 * b;
    const double z = (0.0193339 * r + 0.119192 * g + 0.9503041 * b) / 1.08883;

    // The straight segment near zero replaces the cube root where its slope grows without bound.
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    const double fx = f(x);
    const double fy = f(y);
    const double fz = f(z);
    return { 116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz) };
}

// Undoes toLab step by step, in reverse order. Each channel comes back as a byte times 257, so
// finer 16-bit detail does not survive the round trip.
Color Color::fromLab(const LabColor& lab)
{
    const double fy = (lab.l + 16.0) / 116.0;
    const double fx = fy + lab.a / 500.0;
    const double fz = fy - lab.b / 200.0;
    auto finv = [](double t) {
        const double cube = t * t * t;
        return cube > 0.008856 ? cube : (t - 16.0 / 116.0) / 7.787;
    };
    const double x = finv(fx) * 0.95047;
    const double y = finv(fy);
    const double z = finv(fz) * 1.08883;

    const double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    const double g = -0.969266 * x + 1.8760108 * y + 0.041556 * z;
    const double b = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;

    auto channel = [](double v) {
        // Negative values take the linear branch, so pow never gets a negative base. A blend may
        // lie outside what sRGB can show, and the clamp then cuts each channel to 0 to 1.
        v = v > 0.0031308 ? 1.055 * std::pow(v, 1.0 / 2.4) - 0.055 : 12.92 * v;
        v = std::clamp(v, 0.0, 1.0);
        // Adding 0.5 before truncating rounds to the nearest byte: 0.5 gives 128, stored as 32896.
        const int byte = v >= 1.0 ? 255 : static_cast<int>(std::trunc(v * 255.0 + 0.5));
        return static_cast<std::uint16_t>(byte * 257);
    };
    return Color(channel(r), channel(g), channel(b));
}

} // namespace Marrowick
