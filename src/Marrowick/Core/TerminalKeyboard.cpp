// Soft reset, cursor style and the keyboard-enhancement flags of each screen.
#include "Marrowick/Core/Terminal.h"

#include <algorithm>
#include <string>

namespace Marrowick {

namespace {

// Pushed values kept per screen; a push onto a full stack drops the oldest.
constexpr std::size_t keyboardStackLimit = 16;
// Keeps the low five bits of a requested value, so 0x21 becomes 0x01 and a negative number can't
// set bits outside the mask.
constexpr int keyboardFlagBits = 0x1F;

KittyKeyboardFlags flagsFrom(std::int64_t value)
{
    return KittyKeyboardFlags(static_cast<int>(value & keyboardFlagBits));
}

} // namespace

void Terminal::softReset()
{
    cursorHidden = false;
    originMode = false;
    setInsertModeEverywhere(false);
    setWraparoundEverywhere(true);
    reverseWraparound = false;
    applicationKeypad = false;
    applicationCursor = false;
    // Margins return to the full height of the active screen: 0 to 23 on a 24-row terminal.
    buffer_->setScrollTop(0);
    buffer_->setScrollBottom(rows_ - 1);
    curAttr = Attribute::defaultAttribute;
    buffer_->softReset();
    charset.reset();
    setgLevel(0);
    conformance = TerminalConformance::vt500;
    hyperLinkTracking.reset();
    lineFeedMode = options_.convertEol;
    resetAnsiColors();
    if (tdel_ != nullptr)
        tdel_->showCursor(*this);
}

void Terminal::csiQ(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect)
{
    // The sequence counts as a cursor style request only with a single space as its intermediate
    // byte; others are ignored here.
    if (collect.size() != 1 || collect[0] != ' ')
        return;
    // A missing parameter reads as 0 and so selects the blinking block. Unknown numbers leave the
    // style alone.
    switch (parameters.empty() ? 0 : parameters[0]) {
    case 0:
    case 1: setCursorStyle(CursorStyle::blinkBlock); break;
    case 2: setCursorStyle(CursorStyle::steadyBlock); break;
    case 3: setCursorStyle(CursorStyle::blinkUnderline); break;
    case 4: setCursorStyle(CursorStyle::steadyUnderline); break;
    case 5: setCursorStyle(CursorStyle::blinkBar); break;
    case 6: setCursorStyle(CursorStyle::steadyBar); break;
    default: break;
    }
}

void Terminal::setCursorStyle(CursorStyle style)
{
    if (style == options_.cursorStyle)
        return;
    // The delegate is told before the option changes, so during the callback the options still
    // hold the previous style.
    if (tdel_ != nullptr)
        tdel_->cursorStyleChanged(*this, style);
    options_.cursorStyle = style;
}

// Returns a reference, so the caller's changes land in the state of the screen now showing. The
// other screen keeps its own flags and stack.
Terminal::KeyboardModeState& Terminal::activeKeyboardMode()
{
    return isAlternateBufferActive() ? keyboardModeAlt : keyboardModeNormal;
}

bool Terminal::handleKittyKeyboardCommand(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect)
{
    if (collect.size() != 1)
        return false;
    const std::int64_t first = parameters.empty() ? 0 : parameters[0];
    KeyboardModeState& state = activeKeyboardMode();
    switch (collect[0]) {
    case '>':
        // Leaves room for the push: with 16 entries this erases the first one, and the push brings
        // the count back to 16.
        if (state.stack.size() >= keyboardStackLimit)
            state.stack.erase(state.stack.begin(), state.stack.end() - (keyboardStackLimit - 1));
        state.stack.push_back(state.flags);
        state.flags = flagsFrom(first);
        return true;
    case '<': {
        // A count of zero or less pops one entry. Raising it to 1 before the cast keeps a negative
        // number from turning into a huge unsigned one.
        const auto count = static_cast<std::uint64_t>(std::max<std::int64_t>(first, 1));
        if (state.stack.size() < count) {
            state.stack.clear();
            state.flags = KittyKeyboardFlags();
        } else {
            // With a stack of 0, 1, 5 and a count of 2, the new size is 1, the flags become 1 and
            // only 0 stays. The flags must be read before the resize drops their entry.
            const auto newSize = state.stack.size() - static_cast<std::size_t>(count);
            state.flags = state.stack[newSize];
            state.stack.resize(newSize);
        }
        return true;
    }
    case '=': {
        const KittyKeyboardFlags value = flagsFrom(first);
        // The second parameter picks replace (1, the default), add (2) or remove (3). Other values
        // change nothing, yet the command still counts as handled.
        const std::int64_t how = parameters.size() > 1 ? parameters[1] : 1;
        if (how == 1)
            state.flags = value;
        else if (how == 2)
            state.flags.insert(value);
        else if (how == 3)
            state.flags.remove(value);
        return true;
    }
    case '?':
        sendResponse({ cc.csi(), "?", std::to_string(state.flags.rawValue), "u" });
        return true;
    default:
        return false;
    }
}

namespace {

// The one key modifier resource whose level changes what keys send here.
constexpr std::int64_t modifyOtherKeysResource = 4;

} // namespace

void Terminal::setKeyModifierOption(std::span<const std::int64_t> parameters)
{
    // No parameters reset every resource; a resource without a value goes back to its default.
    if (parameters.empty()) {
        modifyOtherKeys = 0;
        return;
    }
    if (parameters[0] != modifyOtherKeysResource)
        return;
    // Levels are held within 0 to 3, so 7 is stored as 3 and -2 as 0.
    modifyOtherKeys = parameters.size() > 1 ? std::clamp<std::int64_t>(parameters[1], 0, 3) : 0;
}

void Terminal::disableKeyModifierOption(std::span<const std::int64_t> parameters)
{
    if (parameters.empty() || parameters[0] == modifyOtherKeysResource)
        modifyOtherKeys = 0;
}

} // namespace Marrowick
