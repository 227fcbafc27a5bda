// Control dispatch: what each control character, ESC, CSI and OSC sequence does, and the
// reporters of the ones no handler takes.
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/Core/ControlParameters.h"
#include "Marrowick/Core/TextFormat.h"

#include "Marrowick/Core/Log.h"
#include "Marrowick/Core/Utf8.h"

#include <string>

namespace Marrowick {

namespace {

// A final or command byte shown as the character of the same code point.
std::string byteAsCharacter(std::uint8_t byte)
{
    std::string text;
    // Going through a code point keeps the log line valid UTF-8: a lone raw byte of 0x80 or above
    // would not be.
    appendScalar(text, byte);
    return text;
}

} // namespace

// Every reporter here ends in this method, so silentLog mutes them all; handleError and the 't'
// case of dispatchCsiByTable rely on this check alone.
void Terminal::log(std::string_view message) const
{
    if (silentLog)
        return;
    std::string line = "Info: ";
    line += message;
    logLine(line);
}

void Terminal::csiHandlerFallback(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect,
    std::uint8_t final)
{
    // Repeats the check in log so that a muted terminal does not format the lists and join the
    // text for nothing. The other fallbacks do the same.
    if (silentLog)
        return;
    log("Marrowick: Unknown CSI Code (collect=" + listText(collect) + " code=" + byteAsCharacter(final)
        + " pars=" + listText(parameters) + ")");
}

void Terminal::escHandlerFallback(std::span<const std::uint8_t> collect, std::uint8_t final)
{
    if (silentLog)
        return;
    log("Marrowick: Unknown ESC Code: ESC + " + byteAsCharacter(final) + " txt=" + listText(collect));
}

// The payload has no parameter name because it stays out of the message; only the number is
// logged.
void Terminal::oscHandlerFallback(std::int64_t number, std::span<const std::uint8_t>)
{
    if (silentLog)
        return;
    log("Marrowick: Unknown OSC code: " + std::to_string(number));
}

void Terminal::apcHandlerFallback(std::uint8_t command, std::span<const std::uint8_t>)
{
    if (silentLog)
        return;
    log("Marrowick: Unknown APC code: " + byteAsCharacter(command));
}

// No APC command has a handler at this point, so each one goes straight to the fallback, which
// reports the command byte and drops the data.
void Terminal::dispatchApc(std::uint8_t command, std::span<const std::uint8_t> data)
{
    apcHandlerFallback(command, data);
}

// Logs and hands the same state back, so a parse error changes nothing in what the caller passed
// in.
ParsingState Terminal::handleError(ParsingState state)
{
    // The state has no textual form of its own: every parse error logs the same line.
    log("Marrowick: Parsing error, state: Marrowick.ParsingState");
    return state;
}

// ---- Control characters -----------------------------------------------------------------------

void Terminal::dispatchExecute(std::uint8_t code)
{
    // LF, VT and FF (0x0A to 0x0C) all act as a line feed. SO and SI (0x0E, 0x0F) make G1 or G0
    // the active character set. 0x84, 0x85 and 0x88 are the one-byte forms of ESC D, ESC E and ESC
    // H and call the same methods as dispatchEsc does. A code without a case is dropped with no
    // log line, unlike an unknown escape sequence.
    switch (code) {
    case 0x07:
        if (tdel_ != nullptr)
            tdel_->bell(*this);
        break;
    case 0x08:
        backspace();
        break;
    case 0x09:
        horizontalTab();
        break;
    case 0x0A:
    case 0x0B:
    case 0x0C:
        lineFeed();
        break;
    case 0x0D:
        carriageReturn();
        break;
    case 0x0E:
        setgLevel(1);
        break;
    case 0x0F:
        setgLevel(0);
        break;
    case 0x84:
        index();
        break;
    case 0x85:
        nextLine();
        break;
    case 0x88:
        setTabStopAtCursor();
        break;
    default:
        break;
    }
}

// ---- Escape sequences -------------------------------------------------------------------------

void Terminal::dispatchEsc(std::span<const std::uint8_t> collect, std::uint8_t final)
{
    // The number of collected bytes picks the table: none here, one in the next block, and two or
    // more fall through to the fallback at the end. Each case of this switch returns, the default
    // too, so a sequence without collected bytes never gets past this block.
    if (collect.empty()) {
        switch (final) {
        case '6': horizontalIndex(true); return;
        case '7': saveCursor({}); return;
        case '8': restoreCursor({}); return;
        case '9': horizontalIndex(false); return;
        case '=': applicationKeypad = true; return;
        case '>': applicationKeypad = false; return;
        case 'D': index(); return;
        case 'E': nextLine(); return;
        case 'H': setTabStopAtCursor(); return;
        case 'M': reverseIndex(); return;
        case '\\': return;
        case 'c': fullReset(); return;
        case 'n': setgLevel(2); return;
        case 'o': setgLevel(3); return;
        // These three do the same as 'n', 'o' and the control character 0x0E: there is one active
        // level, with no separate one for the right-hand half of the code table.
        case '}': setgLevel(2); return;
        case '|': setgLevel(3); return;
        case '~': setgLevel(1); return;
        default: escHandlerFallback(collect, final); return;
        }
    }
    if (collect.size() == 1) {
        const std::uint8_t intermediate = collect[0];
        switch (intermediate) {
        case ' ':
            // ESC SP F asks for replies with 7-bit control sequences, ESC SP G for 8-bit ones.
            // Another final byte leaves the flag alone and is reported below.
            if (final == 'F') {
                cc.send8bit = false;
                return;
            }
            if (final == 'G') {
                cc.send8bit = true;
                return;
            }
            break;
        case '#':
            switch (final) {
            case '3': setLineRenderMode(BufferLine::RenderLineMode::doubledTop); return;
            case '4': setLineRenderMode(BufferLine::RenderLineMode::doubledDown); return;
            case '5': setLineRenderMode(BufferLine::RenderLineMode::single); return;
            case '6': setLineRenderMode(BufferLine::RenderLineMode::doubleWidth); return;
            case '8': screenAlignmentTest(); return;
            default: break;
            }
            break;
        case '%':
            // Both finals have the same effect: level 0 becomes active with no table in its slot.
            // As slot 0 is then the active one, setgCharset clears charset as well.
            if (final == 'G' || final == '@') {
                setgLevel(0);
                setgCharset(0, std::nullopt);
                return;
            }
            break;
        case '(': case ')': case '*': case '+': case '-': case '.': case '/':
            // The final byte must name a known table before anything is changed; otherwise the
            // sequence is logged and the present sets stay. designateCharset wants the
            // intermediate first and the final second, so ESC ( 0 arrives there as '(' and '0'.
            if (CharSets::table(final)) {
                const std::uint8_t bytes[] = { intermediate, final };
                designateCharset(bytes);
                return;
            }
            break;
        default:
            break;
        }
    }
    // Reached by each break above, meaning a known intermediate with an unexpected final or an
    // unknown intermediate, and by sequences with more than one collected byte.
    escHandlerFallback(collect, final);
}

// ---- CSI sequences ----------------------------------------------------------------------------

void Terminal::dispatchCsiByTable(std::uint8_t final, std::span<const std::int64_t> parameters,
    std::span<const std::uint8_t> separators, std::span<const std::uint8_t> collect)
{
    // Read once for the finals that need a single number. Handlers that take several parameters,
    // or that read the number in their own way, get the whole list.
    const std::int64_t p1 = firstParameter(parameters);
    switch (final) {
    case '@': insertChars(parameters); return;
    case 'A': cursorUp(countParameter(parameters)); return;
    case 'B': cursorDown(countParameter(parameters)); return;
    case 'C': cursorForward(p1); return;
    case 'D': cursorBackward(p1); return;
    case 'E': cursorNextLine(countParameter(parameters)); return;
    case 'F': cursorPrecedingLine(countParameter(parameters)); return;
    case 'G': cursorCharAbsolute(p1); return;
    case 'H': cursorPositionFromParameters(parameters); return;
    case 'I': cursorForwardTab(p1); return;
    case 'J': eraseInDisplay(parameters); return;
    case 'K': eraseInLine(parameters); return;
    case 'L': insertLines(parameters); return;
    case 'M': deleteLines(parameters); return;
    case 'P': deleteChars(parameters); return;
    case 'S': scrollUp(parameters); return;
    // With '>' this is the counterpart of 't': it switches off the title modes that 't' switches
    // on. The parameters 0 and 2, for example, clear xtermTitleSetHex and xtermTitleSetUtf and
    // leave both query flags as they are. An empty list changes nothing, and another prefix is
    // ignored without a log line.
    case 'T':
        if (collect.empty()) {
            scrollDown(parameters);
        } else if (collectedIs(collect, '>')) {
            for (const std::int64_t parameter : parameters) {
                switch (parameter) {
                case 0: xtermTitleSetHex = false; break;
                case 1: xtermTitleQueryHex = false; break;
                case 2: xtermTitleSetUtf = false; break;
                case 3: xtermTitleQueryUtf = false; break;
                default: break;
                }
            }
        }
        return;
    case 'X': eraseChars(parameters); return;
    case 'Z': cursorBackwardTab(p1); return;
    case '`': charPosAbsolute(countParameter(parameters)); return;
    case 'a': hPositionRelative(countParameter(parameters)); return;
    case 'b': repeatPrecedingCharacter(parameters); return;
    case 'c': sendDeviceAttributes(parameters, collect); return;
    case 'd': linePosAbsolute(countParameter(parameters)); return;
    case 'e': vPositionRelative(countParameter(parameters)); return;
    case 'f': hvPosition(parameters); return;
    case 'g': tabClear(p1); return;
    case 'h': setMode(parameters, collect); return;
    case 'l': resetMode(parameters, collect); return;
    // Only graphics rendition receives the separators along with the parameters. With '>' the
    // sequence sets a key modifier option instead, which 'n' with '>' disables.
    case 'm':
        if (collectedIs(collect, '>'))
            setKeyModifierOption(parameters);
        else
            setGraphicsRendition(parameters, separators, collect);
        return;
    case 'n':
        if (collectedIs(collect, '>'))
            disableKeyModifierOption(parameters);
        else
            deviceStatusReport(parameters, collect);
        return;
    case 'p': csiP(parameters, collect); return;
    case 'q': csiQ(parameters, collect); return;
    case 'r': setScrollRegion(parameters, collect); return;
    // Without a prefix the meaning hangs on marginMode: left and right margins when it is on,
    // saving the cursor when it is off. With '>' only 0 and 1 count; other values leave
    // mouseShiftCapture unchanged.
    case 's':
        if (collectedIs(collect, '>')) {
            if (p1 == 1)
                mouseShiftCapture = true;
            else if (p1 == 0)
                mouseShiftCapture = false;
        } else if (collect.empty()) {
            if (marginMode)
                setLeftRightMargins(parameters, collect);
            else
                saveCursor(collect);
        }
        return;
    case 't':
        if (collect.empty()) {
            windowManipulation(parameters);
        } else if (collectedIs(collect, '>')) {
            for (const std::int64_t parameter : parameters) {
                switch (parameter) {
                case 0: xtermTitleSetHex = true; break;
                case 1: xtermTitleQueryHex = true; break;
                case 2: xtermTitleSetUtf = true; break;
                case 3: xtermTitleQueryUtf = true; break;
                default: break;
                }
            }
        } else {
            log("Unhandled csiT " + listText(collect));
        }
        return;
    case 'u':
        // The keyboard protocol gets the sequence first, and its return value tells whether it
        // took it. Only a refused sequence without a prefix restores the cursor, as the partner of
        // a plain 's'; a refused one with a prefix is dropped.
        if (!handleKittyKeyboardCommand(parameters, collect) && collect.empty())
            restoreCursor(collect);
        return;
    case 'v': copyRectangularArea(parameters, collect); return;
    case 'x': csiX(parameters, collect); return;
    case 'y': requestRectangleChecksum(parameters); return;
    case 'z': csiZ(parameters, collect); return;
    case '{': csiOpenBrace(parameters, collect); return;
    case '}': csiCloseBrace(parameters, collect); return;
    case '~': deleteColumns(parameters); return;
    // Reports unknown final bytes only. A known final with an unexpected prefix is left to its own
    // case or handler.
    default: csiHandlerFallback(parameters, collect, final); return;
    }
}

// ---- OSC strings ------------------------------------------------------------------------------

void Terminal::dispatchOsc(std::int64_t number, std::span<const std::uint8_t> data)
{
    switch (number) {
    case 0:
    case 2:
        // A payload that fails strict decoding sets an empty title; the old title does not stay.
        // The icon title follows the same rule.
        setTitle(Utf8::decodeStrict(data).value_or(std::string()));
        return;
    case 1:
        setIconTitle(Utf8::decodeStrict(data).value_or(std::string()));
        return;
    case 4: oscSetPalette(data); return;
    case 6: oscSetCurrentDocument(data); return;
    case 7: oscSetCurrentDirectory(data); return;
    case 8: oscHyperlink(data); return;
    case 9:
        // The number serves two purposes, so the payload decides: what parses as a progress report
        // is one, the rest is a notification. A report that finds no delegate is dropped and does
        // not turn into a notification.
        if (const auto report = parseProgressReport(data)) {
            if (tdel_ != nullptr)
                tdel_->progressReport(*this, *report);
        } else {
            oscNotification(data);
        }
        return;
    // The second argument is the number less 10, so the three colours share one handler.
    case 10: oscDynamicColors(data, 0); return;
    case 11: oscDynamicColors(data, 1); return;
    case 12: oscDynamicColors(data, 2); return;
    case 52: oscClipboard(data); return;
    case 104: oscResetPalette(data); return;
    case 112:
        // Passing no colour is how the delegate learns that the cursor colour is reset.
        if (tdel_ != nullptr)
            tdel_->setCursorColor(*this, std::nullopt);
        return;
    case 133: oscPromptMark(data); return;
    case 777: oscNotify(data); return;
    case 1337: oscInlineImage(data); return;
    default: oscHandlerFallback(number, data); return;
    }
}

// ---- Character sets ---------------------------------------------------------------------------

void Terminal::setgLevel(std::uint8_t level)
{
    // Together with setgCharset this keeps charset equal to the table in the active slot. A level
    // of 4 or more would be stored but give no table; the dispatchers above pass 0 to 3.
    gLevel = level;
    charset = level < 4 ? gCharsets[level] : std::nullopt;
}

void Terminal::setgCharset(std::uint8_t slot, std::optional<CharSets::Table> table)
{
    if (slot >= 4)
        return;
    gCharsets[slot] = table;
    // A change to an inactive slot waits for its level: with gLevel 1, a new table in slot 0
    // leaves charset alone until setgLevel(0) copies it.
    if (slot == gLevel)
        charset = table;
}

void Terminal::designateCharset(std::span<const std::uint8_t> bytes)
{
    // Anything but an intermediate and final pair resets to level 0 without a table. dispatchEsc
    // passes exactly two bytes.
    if (bytes.size() != 2) {
        setgLevel(0);
        setgCharset(0, std::nullopt);
        return;
    }
    const auto table = CharSets::table(bytes[1]);
    const auto slot = CharSets::designationSlot(bytes[0]);
    // An intermediate that stands for no slot changes nothing.
    if (!slot)
        return;
    setgCharset(*slot, table);
}

} // namespace Marrowick
