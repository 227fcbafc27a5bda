/*
 * Checks how a key press, repeat or release becomes the bytes sent to the program, for a table of
 * flag sets and terminal modes. Two builders make events for character keys and for functional
 * keys, and a small wrapper adds rarer fields to a copy. One loop encodes each row and compares
 * the result with the expected bytes, both put into printable form first. Sending nothing is a
 * valid outcome and is kept apart from bytes throughout.
 */
#include "Marrowick/Core/KittyKeyEvent.h"

#include <gtest/gtest.h>

#include <string>

using namespace Marrowick;

namespace {

using Mods = KittyKeyboardModifiers;
using Key = KittyFunctionalKey;
using Type = KittyKeyboardEventType;

// The two mode switches come last with defaults, so most rows end at the expected bytes; a row
// that sets the second must also spell out the first. The flags are a plain sum, such as 26 = 2 +
// 8 + 16.
struct Case {
    const char* name;
    int flags;
    KittyKeyEvent event;
    std::optional<std::string> expected; // none: the encoder sends nothing
    bool applicationCursor = false;
    bool backspaceSendsControlH = false;
};

// Key and text are given separately because they differ under modifiers: Ctrl+A has the key 'a'
// but the text U+0001, and Shift+A has the key 'a' with the text A.
KittyKeyEvent character(char32_t scalar, std::u32string text, Mods modifiers = {}, Type type = Type::press)
{
    KittyKeyEvent event;
    event.key = KittyKey::unicode(scalar);
    event.text = std::move(text);
    event.modifiers = modifiers;
    event.eventType = type;
    return event;
}

// Text is absent by default. Rows pass it where it matters, such as a carriage return for Enter,
// since the encoder treats control text and ordinary text differently on Enter.
KittyKeyEvent functional(Key key, Mods modifiers = {}, Type type = Type::press, std::optional<std::u32string> text = {})
{
    KittyKeyEvent event;
    event.key = KittyKey::functional(key);
    event.modifiers = modifiers;
    event.eventType = type;
    event.text = std::move(text);
    return event;
}

// Takes the event by value, so adding a field to a shared one such as shiftedA leaves the original
// as it was for other rows.
template <typename Change>
KittyKeyEvent with(KittyKeyEvent event, Change change)
{
    change(event);
    return event;
}

// Makes bytes printable for failure messages: the sequence for Ctrl+A reads as ESC[97;5u and a
// carriage return as <13>. An absent result becomes (nothing), so it is not mistaken for an empty
// string.
std::string readable(const std::optional<std::string>& bytes)
{
    if (!bytes)
        return "(nothing)";
    std::string out;
    for (const char c : *bytes) {
        // Escape is tested first because 0x1B is also below 0x20 and would otherwise print as
        // <27>. The cast in the next test matters where char is signed: the bytes of é would be
        // negative there and count as control characters.
        if (c == '\x1b')
            out += "ESC";
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            out += "<" + std::to_string(static_cast<unsigned char>(c)) + ">";
        else
            out += c;
    }
    return out;
}

const Mods shift = Mods::shift;
const Mods alt = Mods::alt;
const Mods ctrl = Mods::ctrl;

} // namespace

TEST(KittyKeyEvent, EncodesEachKeyAsTheFlagsAsk)
{
    // The key stays the lower-case a and the shifted form goes in its own field. With flags 5 both
    // are sent, as 97:65; under flag 4 alone the event still goes out as the text A.
    const auto shiftedA = with(character('a', U"A", shift), [](KittyKeyEvent& e) { e.shiftedKey = U'A'; });
    const auto composingA = with(character('a', U"a"), [](KittyKeyEvent& e) { e.composing = true; });
    // The full form is CSI key:shifted:base;modifiers:type;text u, with unused parts at the end
    // left out. The modifier value is 1 plus the bits: Shift 1, Alt 2, Ctrl 4, Caps Lock 64, so
    // Ctrl+Shift gives 6 and Caps Lock 65. The type is 2 for a repeat and 3 for a release, and
    // without modifiers a 1 is then written to hold the place, as in 1:3. An empty slot keeps its
    // separator: 99::99 has a base key but no shifted key, and 97;;97 has text but no modifiers.
    const Case cases[] = {
        // Disambiguation alone: text keys stay text, chords and Escape become CSI u.
        { "plain a", 1, character('a', U"a"), "a" },
        { "Ctrl+A", 1, character('a', U"\x01", ctrl), "\x1b[97;5u" },
        { "Alt+A", 1, character('a', U"a", alt), "\x1b[97;3u" },
        { "Escape", 1, functional(Key::escape, {}, Type::press, U"\x1b"), "\x1b[27u" },
        { "Enter", 1, functional(Key::enter, {}, Type::press, U"\r"), "\r" },
        { "Tab", 1, functional(Key::tab, {}, Type::press, U"\t"), "\t" },
        { "Backspace", 1, functional(Key::backspace, {}, Type::press, U"\x7f"), "\x7f" },
        { "Backspace as Ctrl-H", 1, functional(Key::backspace), "\x08", false, true },
        { "Shift+Tab", 1, functional(Key::tab, shift), "\x1b[9;2u" },
        { "up in application-cursor mode", 1, functional(Key::up), "\x1b[A", true },
        { "Shift+up", 1, functional(Key::up, shift), "\x1b[1;2A" },
        { "Caps Lock counts in the modifier value", 1, functional(Key::up, Mods::capsLock), "\x1b[1;65A" },
        { "non-ASCII text", 1, character(U'é', U"é"), "\xc3\xa9" },
        // The agents' own flags: Shift+Enter, Escape, Ctrl+C and Alt+Enter.
        { "flags 1 Shift+Enter", 1, functional(Key::enter, shift, Type::press, U"\r"), "\x1b[13;2u" },
        { "flags 1 Alt+Enter", 1, functional(Key::enter, alt, Type::press, U"\r"), "\x1b[13;3u" },
        { "flags 5 Shift+Enter", 5, functional(Key::enter, shift, Type::press, U"\r"), "\x1b[13;2u" },
        { "flags 5 Escape", 5, functional(Key::escape, {}, Type::press, U"\x1b"), "\x1b[27u" },
        { "flags 5 Ctrl+C", 5, character('c', U"\x03", ctrl), "\x1b[99;5u" },
        { "flags 5 Ctrl+C with its base key", 5,
            with(character('c', U"\x03", ctrl), [](KittyKeyEvent& e) { e.baseLayoutKey = U'c'; }), "\x1b[99::99;5u" },
        { "flags 7 Shift+Enter", 7, functional(Key::enter, shift, Type::press, U"\r"), "\x1b[13;2u" },
        { "flags 7 Alt+Enter", 7, functional(Key::enter, alt, Type::press, U"\r"), "\x1b[13;3u" },
        { "flags 7 Ctrl+C", 7, character('c', U"\x03", ctrl), "\x1b[99;5u" },
        { "flags 7 Escape release", 7, functional(Key::escape, {}, Type::release), "\x1b[27;1:3u" },
        { "flags 7 Enter release", 7, functional(Key::enter, {}, Type::release), std::nullopt },
        // No flags given to the encoder: the legacy forms.
        { "up, normal cursor", 0, functional(Key::up), "\x1b[A" },
        { "up, application cursor", 0, functional(Key::up), "\x1bOA", true },
        { "F1", 0, functional(Key::f1), "\x1bOP" },
        { "F5", 0, functional(Key::f5), "\x1b[15~" },
        { "F13", 0, functional(Key::f13), "\x1b[57376u" },
        { "Shift+Tab", 0, functional(Key::tab, shift), "\x1b[Z" },
        { "Alt+Backspace", 0, functional(Key::backspace, alt), "\x1b\x7f" },
        { "Ctrl+A", 0, character('a', U"\x01", ctrl), "\x01" },
        // Event types.
        { "release of a text key", 2, character('a', U"a", {}, Type::release), std::nullopt },
        { "release of Escape", 2, functional(Key::escape, {}, Type::release), std::nullopt },
        { "release of up", 2, functional(Key::up, {}, Type::release), "\x1b[1;1:3A" },
        { "release without flag 2", 1, functional(Key::up, {}, Type::release), std::nullopt },
        { "repeat of up", 3, functional(Key::up, {}, Type::repeatPress), "\x1b[1;1:2A" },
        { "press never carries type 1", 3, functional(Key::up), "\x1b[A" },
        { "repeat of Delete", 3, functional(Key::delete_, {}, Type::repeatPress), "\x1b[3;1:2~" },
        // Every key as an escape code, with and without its text.
        { "a, all keys", 8, character('a', U"a"), "\x1b[97u" },
        { "a, all keys with text", 24, character('a', U"a"), "\x1b[97;;97u" },
        { "Ctrl+a drops the text", 24, character('a', U"\x01", ctrl), "\x1b[97;5u" },
        { "Shift+a keeps the text", 24, character('a', U"A", shift), "\x1b[97;2;65u" },
        { "release carries no text", 26, character('a', U"a", {}, Type::release), "\x1b[97;1:3u" },
        { "Enter, all keys", 8, functional(Key::enter, {}, Type::press, U"\r"), "\x1b[13u" },
        { "Enter release, all keys", 10, functional(Key::enter, {}, Type::release), "\x1b[13;1:3u" },
        { "Escape, all keys with text", 24, functional(Key::escape, {}, Type::press, U"\x1b"), "\x1b[27u" },
        { "Home, all keys", 8, functional(Key::home), "\x1b[H" },
        { "unknown key", 8, KittyKeyEvent {}, "\x1b[0u" },
        // Functional key numbers at the ends of their runs.
        { "F35", 8, functional(Key::f35), "\x1b[57398u" },
        { "Menu", 8, functional(Key::menu), "\x1b[57363u" },
        { "Pause", 8, functional(Key::pause), "\x1b[57362u" },
        { "keypad 0", 8, functional(Key::keypad0), "\x1b[57399u" },
        { "keypad Begin", 8, functional(Key::keypadBegin), "\x1b[57427u" },
        { "volume mute", 8, functional(Key::volumeMute), "\x1b[57440u" },
        { "left Shift", 8, functional(Key::leftShift, shift), "\x1b[57441;2u" },
        { "ISO level 5 shift", 8, functional(Key::isoLevel5Shift), "\x1b[57454u" },
        { "modifier key without flag 8", 1, functional(Key::leftShift, shift), std::nullopt },
        // Alternate keys.
        { "Shift+a with its shifted key", 5, shiftedA, "\x1b[97:65;2u" },
        { "Shift+a under flag 4 alone", 4, shiftedA, "A" },
        { "Ctrl+Shift+a under flag 4", 4,
            with(character('a', U"\x01", shift | ctrl), [](KittyKeyEvent& e) { e.shiftedKey = U'A'; }), "\x1b[97:65;6u" },
        { "Ctrl+A typed upper-case", 4,
            with(character('A', U"\x01", ctrl), [](KittyKeyEvent& e) { e.baseLayoutKey = U'a'; }), "\x01" },
        { "Alt+x with its base key", 4,
            with(character('x', U"x", alt), [](KittyKeyEvent& e) { e.baseLayoutKey = U'x'; }), "\x1bx" },
        { "shifted key and base key", 12,
            with(shiftedA, [](KittyKeyEvent& e) { e.baseLayoutKey = U'q'; }), "\x1b[97:65:113;2u" },
        // Input-method composition.
        { "composing, flags 1", 1, composingA, std::nullopt },
        { "composing, flags 8", 8, composingA, std::nullopt },
        { "composing, modifier key, flags 8", 8,
            with(functional(Key::leftControl, ctrl), [](KittyKeyEvent& e) { e.composing = true; }), "\x1b[57442;5u" },
        // Text on Enter that is not a control character is typed; on Backspace it is dropped.
        { "Enter with typed text", 1, functional(Key::enter, {}, Type::press, U"x"), "x" },
        { "Backspace with typed text", 1, functional(Key::backspace, {}, Type::press, U"x"), std::nullopt },
    };
    for (const Case& c : cases) {
        const auto bytes = c.event.encode(KittyKeyboardFlags(c.flags), c.applicationCursor, c.backspaceSendsControlH);
        // Copies the bytes into a string while keeping none as none, so a row that expects silence
        // fails if an empty sequence is returned.
        const std::optional<std::string> got = bytes ? std::optional(std::string(bytes->begin(), bytes->end())) : std::nullopt;
        // The flags are printed too, because names such as Shift+Tab occur under more than one
        // set.
        EXPECT_EQ(readable(got), readable(c.expected)) << c.name << " under flags " << c.flags;
    }
}
