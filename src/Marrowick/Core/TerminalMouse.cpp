// Mouse and focus reports in the encoding the program selected.
#include "Marrowick/Core/Terminal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Marrowick {

namespace {

// Fills the low two bits, where a press holds 0 to 2, so a release does not tell which button went
// up.
constexpr std::int64_t releaseButton = 3;
constexpr std::int64_t motionBit = 32;

// One raw byte of the X10 encoding: values past 255 do not fit and saturate.
std::uint8_t rawByte(std::int64_t value)
{
    // With the offset of 33 added by the caller, zero-based column 222 gives 255, and columns
    // further right report that same value.
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
}

} // namespace

std::int64_t Terminal::encodeButtonFlags(std::int64_t button, bool release, bool shift, bool meta, bool control) const
{
    std::int64_t flags = 0;
    if (release) {
        flags = releaseButton;
    } else {
        switch (button) {
        case 1: flags = 1; break;
        case 2: flags = 2; break;
        // Buttons 4 and 5 use 64 and 65, which keeps their low two bits clear of the release
        // value. Button 5 with control held becomes 65 + 16 = 81.
        case 4: flags = 64; break;
        case 5: flags = 65; break;
        default: flags = 0; break;
        }
    }
    // Modifier bits are added just for tracking modes that report them. In the others the button
    // value goes out bare.
    if (reportsReleaseAndModifiers(mouseMode_)) {
        if (shift)
            flags |= 4;
        if (meta)
            flags |= 8;
        if (control)
            flags |= 16;
    }
    return flags;
}

void Terminal::sendEvent(std::int64_t buttonFlags, std::int64_t x, std::int64_t y)
{
    sendMouseEvent(buttonFlags, x, y, x, y);
}

void Terminal::sendMotion(std::int64_t buttonFlags, std::int64_t x, std::int64_t y, std::int64_t pixelX, std::int64_t pixelY)
{
    // Addition works because encodeButtonFlags leaves bit 32 clear; flags that already carry it
    // would spill into bit 64. Motion with no button down is 3 + 32 = 35.
    sendMouseEvent(buttonFlags + motionBit, x, y, pixelX, pixelY);
}

void Terminal::sendMouseEvent(std::int64_t buttonFlags, std::int64_t x, std::int64_t y, std::int64_t pixelX, std::int64_t pixelY)
{
    // The SGR encodings mark a release by the final byte and keep only the modifier bits.
    const bool sgrRelease = (buttonFlags & 3) == releaseButton && (buttonFlags & motionBit) == 0;
    // A release with control held arrives as 19 and goes out as 16 with "m". Motion without a
    // button, 35, also has both low bits set, but its motion bit keeps it from being taken for a
    // release.
    const std::int64_t sgrButton = sgrRelease ? buttonFlags & ~std::int64_t { 3 | motionBit } : buttonFlags;
    const char* sgrFinal = sgrRelease ? "m" : "M";

    switch (mouseProtocol) {
    case MouseProtocolEncoding::x10:
        // The 33 is the encoding's offset of 32 plus 1 for one-based cells, so a press with flags
        // 0 in the top left cell sends 32, 33, 33.
        sendResponse({ cc.csi(), "M", rawByte(buttonFlags + 32), rawByte(x + 33), rawByte(y + 33) });
        break;
    case MouseProtocolEncoding::utf8: {
        std::vector<std::uint8_t> values;
        appendUTF8MouseCoordinate(buttonFlags + 32, values);
        appendUTF8MouseCoordinate(x + 33, values);
        appendUTF8MouseCoordinate(y + 33, values);
        sendResponse({ cc.csi(), "M", values });
        break;
    }
    case MouseProtocolEncoding::sgr:
        sendResponse({ cc.csi(), "<", std::to_string(sgrButton), ";", std::to_string(x + 1), ";", std::to_string(y + 1),
            sgrFinal });
        break;
    case MouseProtocolEncoding::urxvt:
        // The button keeps the offset of 32 but the coordinates do not: flags 0 at column 4, row 9
        // give "32;5;10M".
        sendResponse({ cc.csi(), std::to_string(buttonFlags + 32), ";", std::to_string(x + 1), ";", std::to_string(y + 1),
            "M" });
        break;
    case MouseProtocolEncoding::sgrPixel:
        // Pixel positions go out as they are, without the 1 added to cells.
        sendResponse({ cc.csi(), "<", std::to_string(sgrButton), ";", std::to_string(pixelX), ";", std::to_string(pixelY),
            sgrFinal });
        break;
    }
}

void Terminal::reportFocus(bool focused)
{
    if (!sendFocus || tdel_ == nullptr)
        return;
    std::string report(cc.csi());
    report += focused ? 'I' : 'O';
    // The span points into the local string, so the bytes are valid just for the duration of this
    // call.
    tdel_->send(*this, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(report.data()), report.size()));
}

} // namespace Marrowick
