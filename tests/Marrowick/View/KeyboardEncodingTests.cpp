// The legacy key encoding as a table: key, modifiers and modes in, bytes and hand-overs out.
#include "Marrowick/View/LegacyKeyEncoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Marrowick {
namespace {

using Key = LegacyKeyEncoder::Key;
using Modifiers = LegacyKeyEncoder::Modifiers;
using Modes = LegacyKeyEncoder::Modes;
using Outcome = LegacyKeyEncoder::Outcome;
using Selector = LegacyKeyEncoder::Selector;
using Action = LegacyKeyEncoder::CommandOutcome::Action;

constexpr Modifiers none {};
constexpr Modifiers shift { .shift = true };
constexpr Modifiers ctrl { .control = true };
constexpr Modifiers alt { .option = true };
// Control with Shift also sets `command`, here and in `ctrlShiftAlt`, while `ctrl` and `ctrlAlt`
// leave it clear. A new row that needs Control and Shift together should take one of these two
// constants: building the pair by hand without `command` describes a different press to the
// encoder.
constexpr Modifiers ctrlShift { .shift = true, .control = true, .command = true };
constexpr Modifiers ctrlAlt { .control = true, .option = true };
constexpr Modifiers shiftAlt { .shift = true, .option = true };
// With these four flags set the table expects no bytes from the encoder: O, P and Left go to the
// input system. Left therefore gets no modified cursor form, although Shift, Alt and Control would
// add up to 8 in one.
constexpr Modifiers ctrlShiftAlt { .shift = true, .control = true, .option = true, .command = true };

// The default modes have Option as Meta switched on: Alt+X under `normal` gives ESC x, and
// `metaOff` has to clear the flag explicitly. The other modes used here are off unless a constant
// sets them.
constexpr Modes normal {};
constexpr Modes application { .applicationCursor = true };
constexpr Modes metaOff { .optionAsMetaKey = false };
// This mode swaps the two erase bytes. Plain Backspace gives 0x08 in place of 0x7f, Ctrl+Backspace
// gives 0x7f in place of 0x08, and Alt puts ESC in front of whichever byte Backspace has at the
// time.
constexpr Modes controlH { .backspaceSendsControlH = true };
// The CSI u form carries the key's character code and then the modifier number. Ctrl+/ becomes ESC
// [47;5u, since '/' is 47 and Control counts as 1 + 4 = 5; Shift+Return becomes ESC [13;2u.
constexpr Modes modifyOtherKeys { .modifyOtherKeys = true };
// In this mode a keypad operator sends ESC O and a letter 64 above its own code: '+' is 43, so 107
// or 'k', and Enter is 13, so 77 or 'M'. Digits are left out and still go to the input system, and
// with Control held '+' is sent as itself.
constexpr Modes applicationKeypad { .applicationKeypad = true };

// A press of a character key. The second field is the function key number, which has no meaning
// here and stays 0. The characters are UTF-8, so one key may bring several bytes, as e acute does
// with 0xc3 0xa9.
LegacyKeyEncoder::KeyPress typed(std::string characters, Modifiers modifiers = none)
{
    return { Key::character, 0, std::move(characters), modifiers };
}

// A press of a named key. It carries no characters, so the encoder has to decide by the key value
// and the modifiers alone.
LegacyKeyEncoder::KeyPress key(Key key, Modifiers modifiers = none)
{
    return { key, 0, {}, modifiers };
}

// The number is the one printed on the key, counted from 1. F1 to F12 have sequences; F13 marks
// the end of the range, going to the input system when plain and giving an empty send with
// Control.
LegacyKeyEncoder::KeyPress fkey(int number, Modifiers modifiers = none)
{
    return { Key::function, number, {}, modifiers };
}

// Works on its own copy of the press and changes just the flag, so `keypad(typed("+"))` and
// `typed("+")` differ in nothing else. That is what lets the table tell the keypad's plus from the
// main one.
LegacyKeyEncoder::KeyPress keypad(LegacyKeyEncoder::KeyPress press)
{
    press.keypad = true;
    return press;
}

// Fills in the bytes and leaves both flags at their defaults. Because the test compares the flags
// too, a row built with this also requires that the key is not handed to the input system a second
// time, which could type it twice.
Outcome sends(std::string bytes)
{
    return Outcome { .send = std::move(bytes) };
}

// The encoder leaves the key alone: no bytes of its own, just the hand-over. What such a key
// finally sends is settled by the selector and command steps tested at the end of the file.
const Outcome toInputSystem { .toInputSystem = true };

// One row of the table. All three fields of `expected` are compared, so a row states what must not
// happen as well as what must.
struct KeyDownCase {
    const char* name;
    LegacyKeyEncoder::KeyPress press;
    Modes modes;
    Outcome expected;
};

// The modifier number in the cursor and editing forms is 1 plus 1 for Shift, 2 for Alt and 4 for
// Control. Ctrl+Alt+Up is 1 + 2 + 4 = 7, giving ESC [1;7A; with Meta off Alt drops out of the sum
// and the same press gives ESC [1;5A. Keys with a letter ending need the leading 1 as a
// placeholder, while those ending in a tilde put their own number there, as in ESC [3;5~ for
// Ctrl+Delete.
TEST(LegacyKeyEncoder, KeyDownTable)
{
    // Rows that expect a NUL give the string length explicitly: `std::string("\x1b\0", 2)` holds
    // two bytes, where a plain literal would stop at the NUL and expect ESC alone. Use the same
    // form for any new row with a zero byte.
    const std::vector<KeyDownCase> cases = {
        // Option as Meta: ESC and the characters in one send, so no program reads a lone Escape.
        { "alt+x", typed("x", alt), normal, sends({ "\x1bx" }) },
        { "alt+shift+x", typed("X", shiftAlt), normal, sends({ "\x1bX" }) },
        { "alt+e acute", typed("\xc3\xa9", alt), normal, sends({ "\x1b\xc3\xa9" }) },
        // Cursor and editing keys take xterm's modified forms, Alt counted as 3.
        { "alt+left", key(Key::left, alt), normal, sends({ "\x1b[1;3D" }) },
        { "alt+right in app mode", key(Key::right, alt), application, sends({ "\x1b[1;3C" }) },
        { "alt+shift+left", key(Key::left, shiftAlt), normal, sends({ "\x1b[1;4D" }) },
        { "alt+return", key(Key::enter, alt), normal, sends({ "\x1b\r" }) },
        { "alt+backspace", key(Key::backspace, alt), normal, sends({ "\x1b\x7f" }) },
        { "alt+backspace when backspace is ^H", key(Key::backspace, alt), controlH, sends({ "\x1b\x08" }) },
        { "alt+up", key(Key::up, alt), normal, sends({ "\x1b[1;3A" }) },
        { "alt+f5", fkey(5, alt), normal, sends({ "\x1b[15;3~" }) },
        { "alt+delete", key(Key::forwardDelete, alt), normal, sends({ "\x1b[3;3~" }) },
        { "alt+insert", key(Key::insert, alt), normal, sends({ "\x1b[2;3~" }) },
        // Control and Alt: ESC and the control byte.
        { "ctrl+alt+x", typed("x", ctrlAlt), normal, sends({ "\x1b\x18" }) },
        { "ctrl+alt+]", typed("]", ctrlAlt), normal, sends({ "\x1b\x1d" }) },
        { "ctrl+alt+space", typed(" ", ctrlAlt), normal, sends({ std::string("\x1b\0", 2) }) },
        { "ctrl+alt+backspace", key(Key::backspace, ctrlAlt), normal, sends({ "\x1b\x08" }) },
        { "ctrl+alt+up", key(Key::up, ctrlAlt), normal, sends({ "\x1b[1;7A" }) },
        { "ctrl+alt+delete", key(Key::forwardDelete, ctrlAlt), normal, sends({ "\x1b[3;7~" }) },
        { "alt+x with meta off", typed("x", alt), metaOff, toInputSystem },
        { "alt+left with meta off", key(Key::left, alt), metaOff, toInputSystem },
        { "ctrl+alt+up with meta off counts no alt", key(Key::up, ctrlAlt), metaOff, sends({ "\x1b[1;5A" }) },

        // Control.
        { "ctrl+a", typed("a", ctrl), normal, sends({ "\x01" }) },
        { "ctrl+shift+a", typed("A", ctrlShift), normal, sends({ "\x01" }) },
        { "ctrl+right", key(Key::right, ctrl), normal, sends({ "\x1b[1;5C" }) },
        { "ctrl+left in app mode", key(Key::left, ctrl), application, sends({ "\x1b[1;5D" }) },
        { "ctrl+shift+right", key(Key::right, ctrlShift), normal, sends({ "\x1b[1;6C" }) },
        { "ctrl+up", key(Key::up, ctrl), normal, sends({ "\x1b[1;5A" }) },
        { "ctrl+shift+down", key(Key::down, ctrlShift), normal, sends({ "\x1b[1;6B" }) },
        { "ctrl+home", key(Key::home, ctrl), application, sends({ "\x1b[1;5H" }) },
        { "ctrl+end", key(Key::end, ctrl), normal, sends({ "\x1b[1;5F" }) },
        { "ctrl+f1", fkey(1, ctrl), normal, sends({ "\x1b[1;5P" }) },
        { "ctrl+f12", fkey(12, ctrl), normal, sends({ "\x1b[24;5~" }) },
        { "ctrl+page up", key(Key::pageUp, ctrl), normal, sends({ "\x1b[5;5~" }) },
        { "ctrl+delete", key(Key::forwardDelete, ctrl), normal, sends({ "\x1b[3;5~" }) },
        // xterm's bytes: Return stays a Return, Backspace sends the other erase byte, Ctrl+/ is
        // Ctrl+_ (the undo of readline and emacs).
        { "ctrl+return", key(Key::enter, ctrl), normal, sends({ "\r" }) },
        { "ctrl+shift+return", key(Key::enter, ctrlShift), normal, sends({ "\r" }) },
        { "ctrl+backspace", key(Key::backspace, ctrl), normal, sends({ "\x08" }) },
        { "ctrl+backspace when backspace is ^H", key(Key::backspace, ctrl), controlH, sends({ "\x7f" }) },
        { "ctrl+/", typed("/", ctrl), normal, sends({ "\x1f" }) },
        // Keys that are control characters of their own send them; a character without a
        // control byte is sent as it is.
        { "ctrl+tab", key(Key::tab, ctrl), normal, sends({ "\t" }) },
        { "ctrl+shift+tab", key(Key::backtab, ctrlShift), normal, sends({ "\x1b[Z" }) },
        { "ctrl+escape", key(Key::escape, ctrl), normal, sends({ "\x1b" }) },
        { "ctrl+1", typed("1", ctrl), normal, sends({ "1" }) },
        { "ctrl+-", typed("-", ctrl), normal, sends({ "-" }) },
        { "ctrl+2", typed("2", ctrl), normal, sends({ std::string(1, '\0') }) },
        { "ctrl+6", typed("6", ctrl), normal, sends({ "\x1e" }) },
        { "ctrl+8", typed("8", ctrl), normal, sends({ "\x7f" }) },
        { "ctrl+f13 is an empty send", fkey(13, ctrl), normal, sends({ "" }) },
        { "ctrl+insert", key(Key::insert, ctrl), normal, sends({ "\x1b[2;5~" }) },

        // Function keys and forward delete, unmodified and with Shift.
        { "f1", fkey(1), normal, sends({ "\x1bOP" }) },
        { "f4", fkey(4), application, sends({ "\x1bOS" }) },
        { "f5", fkey(5), normal, sends({ "\x1b[15~" }) },
        { "f11", fkey(11), normal, sends({ "\x1b[23~" }) },
        { "shift+f2", fkey(2, shift), normal, sends({ "\x1b[1;2Q" }) },
        { "shift+f10", fkey(10, shift), normal, sends({ "\x1b[21;2~" }) },
        { "f13", fkey(13), normal, toInputSystem },
        { "delete", key(Key::forwardDelete), normal, sends({ "\x1b[3~" }) },
        // The page keys, Insert and the keypad's middle key reach the program in both cursor modes
        // (the view keeps Shift+Page Up/Down and Shift+Insert before the encoder sees them).
        { "page up", key(Key::pageUp), normal, sends({ "\x1b[5~" }) },
        { "page up in app mode", key(Key::pageUp), application, sends({ "\x1b[5~" }) },
        { "page down", key(Key::pageDown), normal, sends({ "\x1b[6~" }) },
        { "shift+page down", key(Key::pageDown, shift), application, sends({ "\x1b[6;2~" }) },
        { "insert", key(Key::insert), normal, sends({ "\x1b[2~" }) },
        { "begin", key(Key::begin), normal, sends({ "\x1b[E" }) },
        { "begin in app mode", key(Key::begin), application, sends({ "\x1bOE" }) },
        { "shift+begin", key(Key::begin, shift), normal, sends({ "\x1b[1;2E" }) },
        { "shift+delete", key(Key::forwardDelete, shift), normal, sends({ "\x1b[3;2~" }) },
        { "shift+up", key(Key::up, shift), application, sends({ "\x1b[1;2A" }) },
        { "shift+end", key(Key::end, shift), normal, sends({ "\x1b[1;2F" }) },

        // Keys left to the input system.
        { "up", key(Key::up), normal, toInputSystem },
        { "home", key(Key::home), application, toInputSystem },
        { "return", key(Key::enter), normal, toInputSystem },
        { "shift+return", key(Key::enter, shift), normal, toInputSystem },
        { "a", typed("a"), normal, toInputSystem },

        // The keypad: what it types, unless the program asked for its application keys.
        { "keypad +", keypad(typed("+")), normal, toInputSystem },
        { "keypad enter", keypad(key(Key::enter)), normal, toInputSystem },
        { "keypad + for the application", keypad(typed("+")), applicationKeypad, sends({ "\x1bOk" }) },
        { "keypad - for the application", keypad(typed("-")), applicationKeypad, sends({ "\x1bOm" }) },
        { "keypad * for the application", keypad(typed("*")), applicationKeypad, sends({ "\x1bOj" }) },
        { "keypad / for the application", keypad(typed("/")), applicationKeypad, sends({ "\x1bOo" }) },
        { "keypad enter for the application", keypad(key(Key::enter)), applicationKeypad, sends({ "\x1bOM" }) },
        { "keypad digit for the application", keypad(typed("5")), applicationKeypad, toInputSystem },
        { "the main + for the application", typed("+"), applicationKeypad, toInputSystem },
        { "ctrl+keypad + for the application", keypad(typed("+", ctrl)), applicationKeypad, sends({ "+" }) },

        // A program that set modifyOtherKeys reads the keys legacy bytes leave ambiguous in their
        // CSI u form; everything else keeps its legacy bytes.
        { "modifyOtherKeys shift+return", key(Key::enter, shift), modifyOtherKeys, sends({ "\x1b[13;2u" }) },
        { "modifyOtherKeys ctrl+return", key(Key::enter, ctrl), modifyOtherKeys, sends({ "\x1b[13;5u" }) },
        { "modifyOtherKeys alt+return", key(Key::enter, alt), modifyOtherKeys, sends({ "\x1b[13;3u" }) },
        { "modifyOtherKeys ctrl+shift+return", key(Key::enter, ctrlShift), modifyOtherKeys, sends({ "\x1b[13;6u" }) },
        { "modifyOtherKeys ctrl+backspace", key(Key::backspace, ctrl), modifyOtherKeys, sends({ "\x1b[127;5u" }) },
        { "modifyOtherKeys ctrl+/", typed("/", ctrl), modifyOtherKeys, sends({ "\x1b[47;5u" }) },
        { "modifyOtherKeys return", key(Key::enter), modifyOtherKeys, toInputSystem },
        { "modifyOtherKeys shift+backspace", key(Key::backspace, shift), modifyOtherKeys, toInputSystem },
        { "modifyOtherKeys ctrl+a", typed("a", ctrl), modifyOtherKeys, sends({ "\x01" }) },
        { "modifyOtherKeys shift+up", key(Key::up, shift), modifyOtherKeys, sends({ "\x1b[1;2A" }) },

        // The Option-as-Meta switch: Ctrl+Shift+Alt+O, which still goes to the input system.
        { "toggle chord", typed("O", ctrlShiftAlt), normal, Outcome { .toggleOptionAsMeta = true, .toInputSystem = true } },
        { "toggle chord with meta off", typed("O", ctrlShiftAlt), metaOff,
            Outcome { .toggleOptionAsMeta = true, .toInputSystem = true } },
        { "ctrl+shift+alt+p is no toggle", typed("P", ctrlShiftAlt), normal, toInputSystem },
        { "ctrl+shift+alt+left goes to the input system", key(Key::left, ctrlShiftAlt), normal, toInputSystem },
    };
    // The modes go in with each call, so a row depends on nothing set up by the rows before it and
    // can be added or moved freely.
    for (const auto& c : cases) {
        const Outcome outcome = LegacyKeyEncoder::keyDown(c.press, c.modes);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's
        // name is what identifies it in the output.
        EXPECT_EQ(outcome.send, c.expected.send) << c.name;
        // Checked apart from the hand-over because the toggle chord needs both flags at once,
        // whereas Ctrl+Shift+Alt+P needs the hand-over without the toggle.
        EXPECT_EQ(outcome.toggleOptionAsMeta, c.expected.toggleOptionAsMeta) << c.name;
        EXPECT_EQ(outcome.toInputSystem, c.expected.toInputSystem) << c.name;
    }
}

// The code comes back as an optional number, since 0 is a real result: Ctrl+Space and Ctrl+@ mean
// NUL. A caller has to test for a missing value and not for zero.
TEST(LegacyKeyEncoder, ControlCharacters)
{
    // Letters and most of the punctuation keep the low five bits of their code, which also folds
    // case: 'a' is 0x61 and 'A' is 0x41, both giving 1, and '~' is 0x7e, giving 30. The exceptions
    // need cases of their own. The low bits of '/' would give 15, not 31, and those of '?' would
    // give 31, not 127. The digits 3 to 7 run from 27 to 31, that is 24 plus the digit, with 2 as
    // NUL and 8 as 127.
    const std::vector<std::pair<std::string, int>> codes = {
        { "a", 1 }, { "z", 26 }, { "A", 1 }, { "Z", 26 }, { "[", 27 }, { "\\", 28 }, { "]", 29 }, { "^", 30 },
        { "_", 31 }, { "/", 31 }, { " ", 0 }, { "6", 30 }, { "@", 0 }, { "`", 0 }, { "~", 30 }, { "?", 127 },
        { "2", 0 }, { "3", 27 }, { "4", 28 }, { "5", 29 }, { "7", 31 }, { "8", 127 },
    };
    for (const auto& [characters, code] : codes)
        EXPECT_EQ(LegacyKeyEncoder::controlCodeBytes(characters), code) << characters;
    // No code comes back for the digits outside 2 to 8, for an empty string, for more than one
    // character, for a character beyond ASCII, or for one that is a control character already. The
    // key table shows the result for Ctrl+1: the character itself is sent.
    for (const std::string characters : { "1", "9", "0", "-", "=", ";", "'", "", "ab", "\xc3\xa9", "\x01" })
        EXPECT_EQ(LegacyKeyEncoder::controlCodeBytes(characters), std::nullopt) << characters;
}

// Follows a key after the hand-over in two steps. First `selectorFor` turns the press into a
// selector, or into nothing when the press is text; then `command` turns the selector into bytes
// under the current modes.
TEST(LegacyKeyEncoder, InputSystemCommands)
{
    struct Case {
        Key key;
        Modifiers modifiers;
        Selector selector;
    };
    // Tab with Shift and Backtab must meet in the same selector, because a platform may report
    // Shift+Tab either way. The function key row has number 0, as `key` sets no number, and gets
    // the no-operation selector.
    const std::vector<Case> keys = {
        { Key::enter, none, Selector::insertNewline }, { Key::escape, none, Selector::cancelOperation },
        { Key::backspace, none, Selector::deleteBackward }, { Key::tab, none, Selector::insertTab },
        { Key::tab, shift, Selector::insertBacktab }, { Key::backtab, shift, Selector::insertBacktab },
        { Key::up, none, Selector::moveUp }, { Key::down, none, Selector::moveDown },
        { Key::left, none, Selector::moveLeft }, { Key::right, none, Selector::moveRight },
        { Key::home, none, Selector::moveToBeginningOfLine }, { Key::end, none, Selector::moveToEndOfLine },
        { Key::pageUp, shift, Selector::scrollPageUp }, { Key::pageDown, none, Selector::scrollPageDown },
        { Key::insert, none, Selector::noop }, { Key::function, none, Selector::noop },
    };
    // The selector's name goes into the failure message, as these rows have no names of their own.
    for (const auto& c : keys)
        EXPECT_EQ(LegacyKeyEncoder::selectorFor(key(c.key, c.modifiers)), c.selector) << LegacyKeyEncoder::selectorName(c.selector);
    // Printable characters are text; control characters and application chords are not.
    EXPECT_EQ(LegacyKeyEncoder::selectorFor(typed("\xe3\x81\x82")), std::nullopt);
    // Alt does not stop a printable character from being text. With Meta off, Alt+A can therefore
    // still type its letter.
    EXPECT_EQ(LegacyKeyEncoder::selectorFor(typed("a", alt)), std::nullopt);
    // The O chord may arrive as the control byte 0x0f, which is 15 for the fifteenth letter, or as
    // the letter itself. Neither may count as text, or toggling Meta would also type something.
    EXPECT_EQ(LegacyKeyEncoder::selectorFor(typed("\x0f", ctrlShiftAlt)), Selector::noop);
    EXPECT_EQ(LegacyKeyEncoder::selectorFor(typed("O", ctrlShiftAlt)), Selector::noop);
    // These two bytes are the UTF-8 form of U+009B, a control character above ASCII. A test for
    // bytes below 0x20 would miss it and pass it on as text.
    EXPECT_EQ(LegacyKeyEncoder::selectorFor(typed("\xc2\x9b")), Selector::noop);

    struct CommandCase {
        Selector selector;
        Modes modes;
        Action action;
        std::string bytes;
    };
    // Cursor mode matters for the arrows, Home and End: Up is ESC [A normally and ESC OA in
    // application mode. The page keys keep one form in both. The literals for ESC b and ESC f are
    // split in two because 'b' and 'f' are hex digits and would otherwise be read as part of the
    // `\x1b` escape.
    const std::vector<CommandCase> commands = {
        { Selector::insertNewline, normal, Action::send, "\r" },
        { Selector::cancelOperation, normal, Action::send, "\x1b" },
        { Selector::deleteBackward, normal, Action::send, "\x7f" },
        { Selector::deleteBackward, controlH, Action::send, "\x08" },
        { Selector::moveUp, normal, Action::send, "\x1b[A" },
        { Selector::moveUp, application, Action::send, "\x1bOA" },
        { Selector::moveDown, normal, Action::send, "\x1b[B" },
        { Selector::moveDown, application, Action::send, "\x1bOB" },
        { Selector::moveLeft, normal, Action::send, "\x1b[D" },
        { Selector::moveLeft, application, Action::send, "\x1bOD" },
        { Selector::moveRight, normal, Action::send, "\x1b[C" },
        { Selector::moveRight, application, Action::send, "\x1bOC" },
        { Selector::insertTab, normal, Action::send, "\t" },
        { Selector::insertBacktab, application, Action::send, "\x1b[Z" },
        { Selector::moveToBeginningOfLine, normal, Action::send, "\x1b[H" },
        { Selector::scrollToBeginningOfDocument, application, Action::send, "\x1bOH" },
        { Selector::moveToEndOfLine, normal, Action::send, "\x1b[F" },
        { Selector::scrollToEndOfDocument, application, Action::send, "\x1bOF" },
        { Selector::scrollPageUp, normal, Action::send, "\x1b[5~" },
        { Selector::pageUp, application, Action::send, "\x1b[5~" },
        { Selector::scrollPageDown, normal, Action::send, "\x1b[6~" },
        { Selector::pageDown, application, Action::send, "\x1b[6~" },
        { Selector::pageDownAndModifySelection, normal, Action::send, "\x1b[6~" },
        { Selector::pageDownAndModifySelection, application, Action::send, "\x1b[6~" },
        { Selector::moveToLeftEndOfLine, normal, Action::send, "\x1b" "b" },
        { Selector::moveToRightEndOfLine, normal, Action::send, "\x1b" "f" },
        { Selector::noop, normal, Action::unhandled, "" },
    };
    // The bytes are compared for the unhandled selector too, so it must come back with an empty
    // string beside its action.
    for (const auto& c : commands) {
        const auto outcome = LegacyKeyEncoder::command(c.selector, c.modes);
        EXPECT_EQ(outcome.action, c.action) << LegacyKeyEncoder::selectorName(c.selector);
        EXPECT_EQ(outcome.bytes, c.bytes) << LegacyKeyEncoder::selectorName(c.selector);
    }
}

} // namespace
} // namespace Marrowick
