// Modes (SM/RM, DECSET/DECRST, DECRQM), the screen and column switches, and the saved cursor.
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/Core/ControlParameters.h"
#include "Marrowick/Core/TextFormat.h"

#include <algorithm>
#include <string>

namespace Marrowick {

namespace {

// Mode 5's screen-wide reverse video: both colours inverted, nothing else.
constexpr Attribute invertedRendition { Attribute::Color::defaultInvertedColor(), Attribute::Color::defaultInvertedColor() };

// DECRQM answers.
constexpr std::int64_t notRecognized = 0;
constexpr std::int64_t modeSet = 1;
constexpr std::int64_t modeReset = 2;
constexpr std::int64_t permanentlyReset = 4;

// Turns a live flag into the answer for a mode that can be switched either way: 1 when on, 2 when
// off. Modes with a fixed answer return a constant directly.
constexpr std::int64_t setOrReset(bool on)
{
    return on ? modeSet : modeReset;
}

} // namespace

// The flag is kept in three places, on the terminal and on both buffers. Writing just the active
// buffer would leave the other with a stale value after the next screen switch.
void Terminal::setInsertModeEverywhere(bool on)
{
    insertMode = on;
    normalBuffer_->insertMode = on;
    altBuffer_->insertMode = on;
}

void Terminal::setMarginModeEverywhere(bool on)
{
    marginMode = on;
    normalBuffer_->marginMode = on;
    altBuffer_->marginMode = on;
}

// Goes through both buffers for the same reason as insert mode. restoreCursor also relies on this,
// since it can change the flag while either buffer is active.
void Terminal::setWraparoundEverywhere(bool on)
{
    wraparound = on;
    normalBuffer_->wraparound = on;
    altBuffer_->wraparound = on;
}

void Terminal::setMode(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect)
{
    // Modes take effect one by one from left to right, so a later one sees the result of an
    // earlier one. With mode 40 off, "?40;3" unlocks the column switch and then goes to 132
    // columns, while "?3;40" leaves the width alone. An empty list changes nothing.
    for (const std::int64_t mode : parameters)
        decPrivateModeSet(mode, collect);
}

void Terminal::resetMode(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect)
{
    for (const std::int64_t mode : parameters)
        decPrivateModeReset(mode, collect);
}

void Terminal::decPrivateModeSet(std::int64_t mode, std::span<const std::uint8_t> collect)
{
    // The same number means different things with and without the "?" prefix: a bare 4 is insert
    // mode, while "?4" is smooth scrolling. The two groups therefore need separate switches.
    if (collect.empty()) {
        switch (mode) {
        case 2: break;
        case 4: setInsertModeEverywhere(true); break;
        case 20: lineFeedMode = true; break;
        default: log("Unhandled verbatim setMode with " + std::to_string(mode) + " and []"); break;
        }
        return;
    }
    if (!collectedIs(collect, "?")) {
        log("Unhandled setMode (SM) with " + std::to_string(mode) + " and " + listText(collect));
        return;
    }
    switch (mode) {
    case 1: applicationCursor = true; break;
    case 2:
        for (std::uint8_t slot = 0; slot < 4; ++slot)
            setgCharset(slot, std::nullopt);
        break;
    case 3:
        // Ignored without a log entry unless mode 40 has granted the column switch beforehand.
        if (allow80To132)
            switchColumns(132);
        break;
    case 4: smoothScroll = true; break;
    case 5: curAttr = invertedRendition; break;
    case 6: originMode = true; break;
    case 7: setWraparoundEverywhere(true); break;
    case 9: setMouseMode(MouseMode::x10); break;
    case 12: cursorBlink = true; break;
    case 25: showCursor(); break;
    case 40: allow80To132 = true; break;
    case 45:
        // Accepted just while wraparound is on, so order counts: starting with both off, "?7;45"
        // enables both, but "?45;7" ends with reverse wraparound still off.
        if (wraparound)
            reverseWraparound = true;
        break;
    case 47: enterAlternateScreen(); break;
    case 63: break;
    case 66: applicationKeypad = true; break;
    case 69: setMarginModeEverywhere(true); break;
    case 95: break;
    case 1000: setMouseMode(MouseMode::vt200); break;
    case 1002: setMouseMode(MouseMode::buttonEventTracking); break;
    case 1003: setMouseMode(MouseMode::anyEvent); break;
    case 1004: sendFocus = true; break;
    case 1005: mouseProtocol = MouseProtocolEncoding::utf8; break;
    case 1006: mouseProtocol = MouseProtocolEncoding::sgr; break;
    case 1015: mouseProtocol = MouseProtocolEncoding::urxvt; break;
    case 1016: mouseProtocol = MouseProtocolEncoding::sgrPixel; break;
    case 1034: break;
    // Setting 1047 does the same as setting 47. They differ on reset, where 1047 also clears the
    // alternate screen.
    case 1047: enterAlternateScreen(); break;
    case 1048: saveCursor({}); break;
    case 1049:
        // The save has to come before the switch, because saveCursor writes into whichever buffer
        // is active. Swapped, the position would land in the alternate buffer, and the reset of
        // 1049, which restores from the normal buffer, would not find it.
        saveCursor({});
        enterAlternateScreen();
        break;
    case 2004: bracketedPasteMode = true; break;
    case 2026: beginSynchronizedOutput(); break;
    case 2031: colorSchemeUpdatesEnabled = true; break;
    default: log("Unhandled DEC Private Mode Set (DECSET) with " + std::to_string(mode)); break;
    }
}

void Terminal::decPrivateModeReset(std::int64_t mode, std::span<const std::uint8_t> collect)
{
    if (collect.empty()) {
        switch (mode) {
        case 4: setInsertModeEverywhere(false); break;
        case 20: lineFeedMode = false; break;
        // Unknown modes without a prefix are dropped silently here, while decPrivateModeSet logs
        // them.
        default: break;
        }
        return;
    }
    if (!collectedIs(collect, "?"))
        return;
    switch (mode) {
    case 1: applicationCursor = false; break;
    case 3:
        if (allow80To132)
            switchColumns(80);
        break;
    case 4: smoothScroll = false; break;
    case 5: curAttr = Attribute::defaultAttribute; break;
    case 6: originMode = false; break;
    case 7: setWraparoundEverywhere(false); break;
    // The tracking modes share the single mouse mode state, so resetting one of them ends tracking
    // even if another was set: "?1000" reset after "?1003" set turns reports off.
    case 9:
    case 1000:
    case 1002:
    case 1003:
        setMouseMode(MouseMode::off);
        break;
    case 12: cursorBlink = false; break;
    case 25: hideCursor(); break;
    case 40: allow80To132 = false; break;
    case 41: break;
    case 45: reverseWraparound = false; break;
    case 47: leaveAlternateScreen(false, false); break;
    case 66: applicationKeypad = false; break;
    case 69: setMarginModeEverywhere(false); break;
    case 95: break;
    case 1004: sendFocus = false; break;
    case 1005:
    case 1006:
    case 1015:
    case 1016:
        // Dropping an encoding falls back to X10 and also stops tracking. A program that wants
        // reports in another encoding has to set a tracking mode again afterwards.
        mouseProtocol = MouseProtocolEncoding::x10;
        setMouseMode(MouseMode::off);
        break;
    case 1034: break;
    case 1047: leaveAlternateScreen(true, false); break;
    case 1048: restoreCursor({}); break;
    case 1049: leaveAlternateScreen(true, true); break;
    case 2004: bracketedPasteMode = false; break;
    case 2026: endSynchronizedOutput(); break;
    case 2031: colorSchemeUpdatesEnabled = false; break;
    default: log("Unhandled DEC Private Mode Reset (DECRST) with " + std::to_string(mode)); break;
    }
}

void Terminal::enterAlternateScreen()
{
    // The remaining steps run even when the alternate screen already is active.
    activateAlternateBuffer(std::nullopt);
    // Naming the first and the last row stretches the refresh range over the whole screen, as
    // every row may show different content after the switch.
    extendRefreshRange(0);
    extendRefreshRange(rows_ - 1);
    showCursor();
    if (tdel_ != nullptr)
        tdel_->bufferActivated(*this);
}

// Backs three resets: 47 passes false for both flags, 1047 clears the alternate screen, and 1049
// clears it and also restores the cursor.
void Terminal::leaveAlternateScreen(bool clearAlternate, bool restoreSavedCursor)
{
    // Must run before restoreCursor, which reads the saved state of the active buffer.
    activateNormalBuffer(clearAlternate);
    if (restoreSavedCursor)
        restoreCursor({});
    extendRefreshRange(0);
    extendRefreshRange(rows_ - 1);
    showCursor();
    if (tdel_ != nullptr)
        tdel_->bufferActivated(*this);
}

void Terminal::switchColumns(std::int64_t columns)
{
    // The direction decides when the delegate hears about the new size: on the way to 80 columns
    // right after the resize, on the way to 132 once everything has been reconfigured.
    const bool narrowing = columns == 80;
    resize(columns, rows_);
    if (narrowing && tdel_ != nullptr)
        tdel_->sizeChanged(*this);
    endSynchronizedOutput();
    // The options take the new size before configureFromOptions runs, so that it does not work
    // from the old one. The values come from the terminal after the resize, not from the argument.
    options_.rows = rows_;
    options_.cols = cols_;
    // Kept across the reconfiguration so that a cursor the program has hidden stays hidden.
    const bool wasHidden = cursorHidden;
    // Reconfiguring clears the host's grant like any reset would; the host granted it for
    // both directions, so the 80-column way back must stay open. The screen is cleared; the
    // scrollback stays, reflowed by the resize.
    const bool allowed = allow80To132;
    configureFromOptions(true, true);
    clearAllImages();
    cursorHidden = wasHidden;
    allow80To132 = allowed;
    extendRefreshRange(0);
    extendRefreshRange(rows_ - 1);
    if (!narrowing && tdel_ != nullptr)
        tdel_->sizeChanged(*this);
}

void Terminal::saveCursor(std::span<const std::uint8_t> collect)
{
    if (!collect.empty())
        return;
    // The saved state lives in the buffer, so the normal and the alternate screen each hold their
    // own and a save on one leaves the other's intact.
    Buffer& active = *buffer_;
    active.savedX = active.x();
    active.savedY = active.y();
    active.savedAttr = curAttr;
    active.savedCharset = charset;
    active.savedWraparound = wraparound;
    active.savedOriginMode = originMode;
    active.savedMarginMode = marginMode;
    active.savedReverseWraparound = reverseWraparound;
}

void Terminal::restoreCursor(std::span<const std::uint8_t> collect)
{
    if (!collect.empty())
        return;
    Buffer& active = *buffer_;
    // The screen may have shrunk since the save: a saved column of 120 on an 80-column screen
    // becomes 79. The clamp needs cols_ and rows_ to be at least 1, or its upper bound would fall
    // below zero.
    active.setX(std::clamp<std::int64_t>(active.savedX, 0, cols_ - 1));
    active.setY(std::clamp<std::int64_t>(active.savedY, 0, rows_ - 1));
    curAttr = active.savedAttr;
    charset = active.savedCharset;
    originMode = active.savedOriginMode;
    // Margin mode and wraparound have copies in both buffers, so they go through the setters that
    // keep those in step. The other values are assigned on the terminal alone.
    setMarginModeEverywhere(active.savedMarginMode);
    setWraparoundEverywhere(active.savedWraparound);
    reverseWraparound = active.savedReverseWraparound;
}

void Terminal::csiP(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect)
{
    if (collectedIs(collect, "!")) {
        softReset();
    } else if (collectedIs(collect, "\"")) {
        setConformanceLevel(parameters);
    } else if (collectedIs(collect, "?$")) {
        requestMode(parameters, true);
    } else if (collectedIs(collect, "$")) {
        requestMode(parameters, false);
    } else {
        std::string bytes;
        // Bytes are logged as decimal numbers with no separator, so "!" followed by "$" would
        // appear as 3336.
        for (const std::uint8_t byte : collect)
            bytes += std::to_string(byte);
        log("Unhandled CSI " + bytes + " with pars=" + listText(parameters));
    }
}

// Answers from the current state and changes nothing. A mode added to the set and reset switches
// needs a case here too, or queries for it get 0.
std::int64_t Terminal::modeReportValue(std::int64_t mode, bool isPrivate) const
{
    if (!isPrivate) {
        switch (mode) {
        case 2:
        case 3:
            return modeReset;
        case 4: return setOrReset(insertMode);
        case 12: return modeSet;
        case 20: return setOrReset(lineFeedMode);
        case 1:
        case 5:
        case 7:
        case 10:
        case 11:
            return permanentlyReset;
        default:
            // Modes 13 to 19 can't be turned on and answer 4. Anything else left over, including
            // zero and negative numbers, answers 0.
            return mode >= 13 && mode <= 19 ? permanentlyReset : notRecognized;
        }
    }
    switch (mode) {
    case 1: return setOrReset(applicationCursor);
    case 2: return modeSet;
    // Derived from the real width, so a terminal resized to 132 columns by other means also
    // reports the mode as set.
    case 3: return setOrReset(buffer_->cols() == 132);
    case 4: return setOrReset(smoothScroll);
    case 5: return setOrReset(curAttr == invertedRendition);
    case 6: return setOrReset(originMode);
    case 7: return setOrReset(wraparound);
    case 8: return modeSet;
    case 9: return setOrReset(mouseMode_ == MouseMode::x10);
    case 12: return setOrReset(cursorBlink);
    case 25: return setOrReset(!cursorHidden);
    case 40: return setOrReset(allow80To132);
    case 41: return modeReset;
    case 45: return setOrReset(reverseWraparound);
    // Reports the active buffer, whichever mode switched to it: after 1049 is set, a query for 47
    // answers 1.
    case 47: return setOrReset(isAlternateBufferActive());
    case 66: return setOrReset(applicationKeypad);
    case 69: return setOrReset(marginMode);
    case 95: return modeSet;
    // One variable holds the tracking mode, so at most one of 9, 1000, 1002 and 1003 answers 1 at
    // a time.
    case 1000: return setOrReset(mouseMode_ == MouseMode::vt200);
    case 1002: return setOrReset(mouseMode_ == MouseMode::buttonEventTracking);
    case 1003: return setOrReset(mouseMode_ == MouseMode::anyEvent);
    case 1004: return setOrReset(sendFocus);
    case 1005: return setOrReset(mouseProtocol == MouseProtocolEncoding::utf8);
    case 1006: return setOrReset(mouseProtocol == MouseProtocolEncoding::sgr);
    case 1015: return setOrReset(mouseProtocol == MouseProtocolEncoding::urxvt);
    case 1016: return setOrReset(mouseProtocol == MouseProtocolEncoding::sgrPixel);
    case 1034: return permanentlyReset;
    case 2004: return setOrReset(bracketedPasteMode);
    case 2026: return setOrReset(synchronizedOutputActive_);
    case 10:
    case 42:
    case 44:
    case 46:
    case 67:
    case 80:
        return permanentlyReset;
    case 13:
    case 14:
    case 30:
    case 1001:
        return modeReset;
    case 18:
    case 19:
        return modeSet;
    default:
        // 63, 1047, 1048, 1049, 2031 and every mode not listed.
        return notRecognized;
    }
}

void Terminal::requestMode(std::span<const std::int64_t> parameters, bool isPrivate)
{
    // Just the first parameter is answered. Without one the mode is 0, which is in neither table,
    // so the private reply reads "?0;0$y". A query for 25 with a visible cursor gives "?25;1$y".
    const std::int64_t mode = parameters.empty() ? 0 : parameters[0];
    const std::string value = std::to_string(modeReportValue(mode, isPrivate));
    const std::string number = std::to_string(mode);
    if (isPrivate)
        sendResponse({ cc.csi(), "?", number, ";", value, "$y" });
    else
        sendResponse({ cc.csi(), number, ";", value, "$y" });
}

} // namespace Marrowick
