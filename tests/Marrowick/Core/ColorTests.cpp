#include "Marrowick/Core/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

using namespace Marrowick;

namespace {

Color rgb8(int r, int g, int b)
{
    return Color(static_cast<std::uint16_t>(r * 257), static_cast<std::uint16_t>(g * 257), static_cast<std::uint16_t>(b * 257));
}

} // namespace

TEST(Color, DefaultsAndTheRgbTextForm)
{
    EXPECT_EQ(Color::defaultForeground.xtermRGBString(), "rgb:8a3d/8a3d/8a3d");
    EXPECT_EQ(Color::defaultBackground, Color(0, 0, 0));
    EXPECT_EQ(Color::defaultInstalledColors[1].xtermRGBString(), "rgb:c2c2/3636/2121");
    EXPECT_EQ(Color::defaultInstalledColors[15], rgb8(233, 235, 235));
    for (const Color& c : Color::defaultInstalledColors) {
        // Installed colours come from bytes: both halves of every channel are equal.
        EXPECT_EQ(c.red % 257, 0);
        EXPECT_EQ(c.green % 257, 0);
        EXPECT_EQ(c.blue % 257, 0);
    }
    EXPECT_EQ(Color(0x0001, 0xABCD, 0xFFFF).xtermRGBString(), "rgb:0001/abcd/ffff");
}

TEST(Color, XtermPaletteMatchesXtermsCubeAndGreyRamp)
{
    const auto palette = Color::xterm256Palette(Color::defaultInstalledColors);
    ASSERT_EQ(palette.size(), 256u);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(palette[i], Color::defaultInstalledColors[i]);
    // Well-known xterm 256-colour entries.
    const std::pair<int, Color> known[] = {
        { 16, rgb8(0, 0, 0) },         { 21, rgb8(0, 0, 255) },       { 46, rgb8(0, 255, 0) },
        { 67, rgb8(0x5f, 0x87, 0xaf) }, { 196, rgb8(255, 0, 0) },      { 208, rgb8(0xff, 0x87, 0x00) },
        { 231, rgb8(255, 255, 255) },  { 232, rgb8(8, 8, 8) },        { 244, rgb8(0x80, 0x80, 0x80) },
        { 255, rgb8(238, 238, 238) },
    };
    for (const auto& [index, color] : known)
        EXPECT_EQ(palette[static_cast<std::size_t>(index)], color) << index;

    // The 240 entries are appended to whatever was given.
    EXPECT_EQ(Color::xterm256Palette({}).size(), 240u);
    EXPECT_EQ(Color::xterm256Palette({}).front(), rgb8(0, 0, 0));
}

TEST(Color, LabConversionMatchesReferenceValuesAndRoundTripsBytes)
{
    struct Reference {
        Color color;
        double l, a, b;
    };
    // CIE L*a*b* (D65) of sRGB primaries and white, as published for the sRGB space.
    const Reference references[] = {
        { rgb8(255, 255, 255), 100.0, 0.0, 0.0 },
        { rgb8(0, 0, 0), 0.0, 0.0, 0.0 },
        { rgb8(255, 0, 0), 53.24, 80.09, 67.20 },
        { rgb8(0, 255, 0), 87.73, -86.18, 83.18 },
        { rgb8(0, 0, 255), 32.30, 79.19, -107.86 },
    };
    for (const Reference& r : references) {
        const auto lab = r.color.toLab();
        EXPECT_NEAR(lab.l, r.l, 0.05) << r.color.xtermRGBString();
        EXPECT_NEAR(lab.a, r.a, 0.05) << r.color.xtermRGBString();
        EXPECT_NEAR(lab.b, r.b, 0.05) << r.color.xtermRGBString();
    }

    // Every colour made from bytes survives the trip through Lab.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 5) {
            for (int b = 0; b < 256; b += 3) {
                const Color c = rgb8(r, g, b);
                ASSERT_EQ(Color::fromLab(c.toLab()), c) << c.xtermRGBString();
            }
        }
    }
    // A channel that is not a byte value converts like its nearest byte.
    const auto grey = Color::defaultForeground.toLab();
    const auto byteGrey = rgb8(138, 138, 138).toLab();
    EXPECT_DOUBLE_EQ(grey.l, byteGrey.l);
    // Out-of-gamut Lab values are clamped to the sRGB cube.
    EXPECT_EQ(Color::fromLab({ 150.0, 0.0, 0.0 }), rgb8(255, 255, 255));
    EXPECT_EQ(Color::fromLab({ -20.0, 0.0, 0.0 }), rgb8(0, 0, 0));
    EXPECT_EQ(Color::fromLab({ 50.0, 200.0, 0.0 }).green, 0);
}

TEST(Color, LabPaletteCornersAreTheBaseColours)
{
    const auto& base = Color::defaultInstalledColors;
    const auto palette = Color::base16LabPalette(base, Color::defaultBackground, Color::defaultForeground, false);
    ASSERT_EQ(palette.size(), 256u);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(palette[i], base[i]);
    // Cube index 16 + 36r + 6g + b; its corners in ANSI bit order (red 1, green 2, blue 4).
    EXPECT_EQ(palette[16], Color::defaultBackground);
    EXPECT_EQ(palette[196], base[1]);
    EXPECT_EQ(palette[46], base[2]);
    EXPECT_EQ(palette[226], base[3]);
    EXPECT_EQ(palette[21], base[4]);
    EXPECT_EQ(palette[201], base[5]);
    EXPECT_EQ(palette[51], base[6]);
    EXPECT_EQ(palette[231], rgb8(138, 138, 138)); // the foreground, to the nearest byte

    // The grey ramp climbs from the background to the foreground without touching either.
    double previous = palette[16].toLab().l;
    for (std::size_t i = 232; i < 256; ++i) {
        const double l = palette[i].toLab().l;
        EXPECT_GT(l, previous) << i;
        previous = l;
    }
    EXPECT_LT(previous, palette[231].toLab().l);

    // Without a background and foreground the cube runs from colour 0 to colour 7.
    const auto plain = Color::base16LabPalette(base, std::nullopt, std::nullopt, false);
    EXPECT_EQ(plain[16], base[0]);
    EXPECT_EQ(plain[231], base[7]);
}

TEST(Color, LabPaletteOnALightTheme)
{
    const auto& base = Color::defaultInstalledColors;
    const Color white = rgb8(255, 255, 255);
    const Color black = rgb8(0, 0, 0);

    // Plain: the darker end goes to the cube's origin, so the cube stays dark-to-light.
    const auto plain = Color::base16LabPalette(base, white, black, false);
    EXPECT_EQ(plain[16], black);
    EXPECT_EQ(plain[231], white);
    EXPECT_LT(plain[232].toLab().l, plain[255].toLab().l);

    // Harmonious: the background stays at the origin, so the cube starts light.
    const auto harmonious = Color::base16LabPalette(base, white, black, true);
    EXPECT_EQ(harmonious[16], white);
    EXPECT_EQ(harmonious[231], black);
    EXPECT_GT(harmonious[232].toLab().l, harmonious[255].toLab().l);
    // The swap moves only the two ends: the other corners are the same colours either way.
    EXPECT_EQ(harmonious[196], plain[196]);
}

TEST(Color, LabPaletteNeedsEightColours)
{
    const std::vector<Color> seven(Color::defaultInstalledColors.begin(), Color::defaultInstalledColors.begin() + 7);
    const auto fallback = Color::base16LabPalette(seven, Color::defaultBackground, Color::defaultForeground, false);
    EXPECT_EQ(fallback.size(), 247u);
    EXPECT_EQ(fallback, Color::xterm256Palette(seven));

    const std::vector<Color> eight(Color::defaultInstalledColors.begin(), Color::defaultInstalledColors.begin() + 8);
    const auto lab = Color::base16LabPalette(eight, std::nullopt, std::nullopt, false);
    EXPECT_EQ(lab.size(), 248u);
    EXPECT_EQ(lab[8 + 180], eight[1]); // r = 5 corner, shifted by the eight given colours
}

TEST(Color, ParsesX11ColourTexts)
{
    struct Case {
        std::string_view text;
        std::optional<Color> color;
    };
    const Case cases[] = {
        // "#" forms: 1 digit × 0x1010, 2 digits × 257, 3 digits (v << 4 | v >> 4), 4 digits as they are.
        { "#fff", Color(0xF0F0, 0xF0F0, 0xF0F0) },
        { "#123", Color(0x1010, 0x2020, 0x3030) },
        { "#ffffff", Color(0xFFFF, 0xFFFF, 0xFFFF) },
        { "#1a2B3c", Color(0x1A1A, 0x2B2B, 0x3C3C) },
        { "#fffffffff", Color(0xFFFF, 0xFFFF, 0xFFFF) },
        { "#800123000", Color(0x8080, 0x1232, 0x0000) },
        { "#ffffffffffff", Color(0xFFFF, 0xFFFF, 0xFFFF) },
        { "#0123456789aB", Color(0x0123, 0x4567, 0x89AB) },
        // A group stops at its first non-hex byte; the digits before it still count.
        { "#1g2233", Color(0x0101, 0x2222, 0x3333) },
        { "#g00", Color(0, 0, 0) },
        // Lengths other than 3, 6, 9 and 12.
        { "#", std::nullopt },
        { "#ff", std::nullopt },
        { "#ffff", std::nullopt },
        { "#fffffff", std::nullopt },
        { "#fffffffffffff", std::nullopt },
        // "rgb:" forms, scaled by the widest component.
        { "rgb:ff/00/80", Color(0xFFFF, 0, 0x8080) },
        { "rgb:F/a/5", Color(0xF0F0, 0xA0A0, 0x5050) },
        { "rgb:fff/000/800", Color(0xFFFF, 0, 0x8080) },
        { "rgb:ffff/0000/1234", Color(0xFFFF, 0, 0x1234) },
        { "rgb:f/0000/ff", Color(0x000F, 0, 0x00FF) },
        { "rgb:ff", Color(0xFFFF, 0, 0) },
        { "rgb:", std::nullopt },
        { "rgb:/ /", std::nullopt },
        // Names and other forms are not read.
        { "red", std::nullopt },
        { "RGB:ff/00/00", std::nullopt },
        { "rgbi:1/0/0", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases) {
        const auto parsed = Color::parseColor(c.text);
        EXPECT_EQ(parsed.has_value(), c.color.has_value()) << c.text;
        if (parsed && c.color) {
            EXPECT_EQ(parsed->xtermRGBString(), c.color->xtermRGBString()) << c.text;
        }
    }
}

TEST(Color, RgbTextReadsBackExactly)
{
    for (const Color c : { Color::defaultForeground, Color(0x0001, 0x8000, 0xFFFF), Color(0x1234, 0xABCD, 0x00F0) }) {
        const std::string text = c.xtermRGBString();
        EXPECT_EQ(Color::parseColor(text), c) << text;
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        EXPECT_EQ(Color::parseColor(std::span<const std::uint8_t>(bytes)), c) << text;
    }
}

TEST(Color, HashFollowsEqualityAndChannelOrder)
{
    const std::hash<Color> hash;
    EXPECT_EQ(hash(Color(1, 2, 3)), hash(Color(1, 2, 3)));
    EXPECT_NE(hash(Color(1, 2, 3)), hash(Color(3, 2, 1)));
    EXPECT_NE(hash(Color(1, 2, 3)), hash(Color(2, 1, 3)));
}
