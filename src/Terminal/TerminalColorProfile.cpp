/*
 * Builds a light and a dark colour set, each once on first use and then shared by reference, and
 * widens a set's ANSI colours to the engine's channel size.
 */
#include "Terminal/TerminalColorProfile.h"

namespace Terminal {

namespace {

// Keeps the order given, because a colour's position is its ANSI index.
std::vector<TerminalProfileColor> palette(std::initializer_list<std::uint32_t> rgbs)
{
    std::vector<TerminalProfileColor> colors;
    for (std::uint32_t rgb : rgbs)
        colors.push_back(TerminalProfileColor::hex(rgb));
    return colors;
}

} // namespace

const TerminalColorProfile& TerminalColorProfile::light()
{
    // The values fill the fields by position: foreground, background, caret, caret text, palette,
    // COLORFGBG. The first four share one type, so swapping two of them still compiles.
    static const TerminalColorProfile profile {
        TerminalProfileColor::hex(0x1f232a),
        TerminalProfileColor::hex(0xffffff, 0.32),
        TerminalProfileColor::hex(0xff8a00),
        TerminalProfileColor::hex(0x1f232a),
        palette({ 0x1f232a, 0xc01c28, 0x008f21, 0xa78b00, 0x1d5fc7, 0x9c27b0, 0x00809a, 0xd7dbe2, 0x6e7680, 0xd92c3a,
            0x00a935, 0xb49400, 0x2d72d9, 0xb13ac7, 0x0094b5, 0xffffff }),
        QStringLiteral("0;15"),
    };
    return profile;
}

const TerminalColorProfile& TerminalColorProfile::dark()
{
    static const TerminalColorProfile profile {
        TerminalProfileColor::hex(0xeaecf2),
        TerminalProfileColor::hex(0x09090b, 0.3),
        TerminalProfileColor::hex(0xff8a00),
        TerminalProfileColor::hex(0x111218),
        palette({ 0x111218, 0xff5d66, 0x46d369, 0xe5c05c, 0x75a7ff, 0xd17aff, 0x4ad8e8, 0xd4d8e3, 0x747d8c, 0xff7a82,
            0x62e680, 0xf1d478, 0x8ab6ff, 0xdd91ff, 0x70ecf8, 0xffffff }),
        QStringLiteral("15;0"),
    };
    return profile;
}

std::vector<Marrowick::Color> TerminalColorProfile::ansiPalette() const
{
    std::vector<Marrowick::Color> colors;
    colors.reserve(ansiColors.size());
    // Multiplying by 257 repeats the byte and reaches both ends of the range: 0 stays 0, 0x1f
    // becomes 0x1f1f and 255 becomes 65535, the most 16 bits hold.
    for (const TerminalProfileColor& color : ansiColors)
        colors.emplace_back(std::uint16_t(color.red * 257), std::uint16_t(color.green * 257), std::uint16_t(color.blue * 257));
    return colors;
}

} // namespace Terminal
