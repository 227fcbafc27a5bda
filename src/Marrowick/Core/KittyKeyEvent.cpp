// The kitty keyboard protocol's encoding of one key event: plain text, a legacy byte or
// sequence, or one of the three CSI forms, decided by the flags the program pushed.
#include "Marrowick/Core/KittyKeyEvent.h"

#include "Marrowick/Core/Utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace Marrowick {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Flags = KittyKeyboardFlags;
using Mods = KittyKeyboardModifiers;
using Key = KittyFunctionalKey;

constexpr std::uint8_t esc = 0x1B;

// True for the C0 range, DEL and the C1 range.
bool isControl(char32_t scalar)
{
    return scalar < 32 || (scalar >= 127 && scalar <= 159);
}

void append(Bytes& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

void appendNumber(Bytes& out, std::int64_t number)
{
    append(out, std::to_string(number));
}

void appendText(Bytes& out, std::u32string_view text)
{
    for (const char32_t scalar : text)
        Utf8::append(out, scalar);
}

Bytes csi()
{
    return { esc, '[' };
}

// The legacy control byte of Ctrl with a character key.
std::optional<std::uint8_t> controlByte(char32_t character)
{
    // Letters map to 1 through 26, so 'c' gives 3. Capitals do not match; legacyTextBytes
    // lowercases before it asks.
    if (character >= 'a' && character <= 'z')
        return static_cast<std::uint8_t>(character - 'a' + 1);
    switch (character) {
    case ' ': case '@': case '2': return 0x00;
    case '[': case '3': return 0x1B;
    case '\\': case '4': return 0x1C;
    case ']': case '5': return 0x1D;
    case '^': case '6': case '~': return 0x1E;
    case '_': case '/': case '7': return 0x1F;
    case '?': case '8': return 0x7F;
    // These digits have no control byte and are sent as themselves.
    case '0': case '1': case '9': return static_cast<std::uint8_t>(character);
    default: return std::nullopt;
    }
}

bool disambiguated(Flags flags)
{
    return flags.contains(Flags::disambiguateEscapeCodes) || flags.contains(Flags::reportAllKeysAsEscapeCodes);
}

} // namespace

// The runs below are computed from enumerator positions, so inserting or moving a key inside a run
// changes the number of each key after it in that run.
KittyFunctionalKeyCode kittyFunctionalKeyCode(KittyFunctionalKey key) noexcept
{
    using Form = KittyFunctionalKeyCode::Form;
    const auto u = [](int number) { return KittyFunctionalKeyCode { Form::u, number, 0 }; };
    const auto tilde = [](int number) { return KittyFunctionalKeyCode { Form::tilde, number, 0 }; };
    const auto letter = [](char letter) { return KittyFunctionalKeyCode { Form::letter, 0, letter }; };
    const auto offset = [key](Key first) { return static_cast<int>(key) - static_cast<int>(first); };
    switch (key) {
    case Key::escape: return u(27);
    case Key::enter: return u(13);
    case Key::tab: return u(9);
    case Key::backspace: return u(127);
    case Key::insert: return tilde(2);
    case Key::delete_: return tilde(3);
    case Key::up: return letter('A');
    case Key::down: return letter('B');
    case Key::left: return letter('D');
    case Key::right: return letter('C');
    case Key::home: return letter('H');
    case Key::end: return letter('F');
    case Key::pageUp: return tilde(5);
    case Key::pageDown: return tilde(6);
    case Key::f1: return letter('P');
    case Key::f2: return letter('Q');
    case Key::f3: return tilde(13);
    case Key::f4: return letter('S');
    case Key::f5: return tilde(15);
    // F6 to F10 take 17 to 21, so F8 gives 17 + 2 = 19. F11 starts again at 23, which is why it
    // has a run of its own.
    case Key::f6: case Key::f7: case Key::f8: case Key::f9: case Key::f10: return tilde(17 + offset(Key::f6));
    case Key::f11: case Key::f12: return tilde(23 + offset(Key::f11));
    case Key::menu: return u(57363);
    default: break;
    }
    // The rest are numbered one apart in runs of the enumeration's order.
    if (key >= Key::f13 && key <= Key::f35)
        return u(57376 + offset(Key::f13));
    // `menu` stands before `capsLock` in the enumeration although its number follows that of
    // `pause`, so it is handled in the switch.
    if (key >= Key::capsLock && key <= Key::pause)
        return u(57358 + offset(Key::capsLock));
    // Only `keypad0` and later keys get here, and they form one unbroken run: `leftShift`, 42
    // places after `keypad0`, gives 57441.
    return u(57399 + offset(Key::keypad0));
}

// The range is checked before the cast so that no value outside the three event types enters the
// enum.
std::optional<KittyKeyboardEventType> kittyKeyboardEventType(int rawValue) noexcept
{
    if (rawValue < 1 || rawValue > 3)
        return std::nullopt;
    return static_cast<KittyKeyboardEventType>(rawValue);
}

// Events that send nothing are dropped first, then the key and its text choose between plain text,
// allKeysForm and encodeKey. None means that nothing is to be sent.
std::optional<std::vector<std::uint8_t>> KittyKeyEvent::encode(KittyKeyboardFlags flags, bool applicationCursor,
    bool backspaceSendsControlH) const
{
    const bool allKeys = flags.contains(Flags::reportAllKeysAsEscapeCodes);
    const bool release = eventType == KittyKeyboardEventType::release;
    // Text is attached to presses and repeats only, and only when no modifier beyond Shift or the
    // locks is held.
    const bool wantText = allKeys && flags.contains(Flags::reportAssociatedText) && !release
        && !modifiers.intersects(Mods::alt | Mods::ctrl | Mods::super | Mods::hyper | Mods::meta);
    const auto* functional = std::get_if<KittyFunctionalKey>(&key.value);
    const auto isFunctional = [functional](std::initializer_list<Key> keys) {
        return functional != nullptr && std::ranges::find(keys, *functional) != keys.end();
    };

    if (release && !flags.contains(Flags::reportEventTypes))
        return std::nullopt;
    // Enter, Tab and Backspace report their release only when all keys are sent as escape codes,
    // even if event types were asked for.
    if (!allKeys && release && isFunctional({ Key::enter, Key::tab, Key::backspace }))
        return std::nullopt;
    const bool modifierKey = functional != nullptr && isKittyModifierKey(*functional);
    // While composing, only modifier keys get through, and only under report-all; otherwise only
    // modifier keys are held back, unless report-all is on.
    if (composing ? !(modifierKey && allKeys) : (modifierKey && !allKeys))
        return std::nullopt;

    if (!text || text->empty())
        return allKeys ? std::optional(allKeysForm(flags, wantText)) : encodeKey(flags, applicationCursor, backspaceSendsControlH);

    // Printable text on Enter or Backspace takes the place of the key: Enter sends just the text
    // with no carriage return, and Backspace sends nothing. This comes before the report-all
    // branch, so the text goes out raw in that mode too. Text holding a control character, such as
    // "\r", is treated as the key itself.
    if (isFunctional({ Key::enter, Key::backspace }) && std::ranges::none_of(*text, isControl)) {
        if (*functional == Key::backspace)
            return std::nullopt;
        Bytes out;
        appendText(out, *text);
        return out;
    }
    if (allKeys)
        return allKeysForm(flags, wantText);
    const bool disambiguate = disambiguated(flags);
    // Asking for alternate keys is not enough to give up plain text; Shift must be held or an
    // alternate key be known.
    const bool alternateKeys = flags.contains(Flags::reportAlternateKeys)
        && (modifiers.contains(Mods::shift) || shiftedKey.has_value() || baseLayoutKey.has_value());
    const bool alt = modifiers.contains(Mods::alt);
    const bool ctrl = modifiers.contains(Mods::ctrl);
    if (functional != nullptr || alternateKeys || (alt && disambiguate) || (ctrl && !alt && disambiguate))
        return encodeKey(flags, applicationCursor, backspaceSendsControlH);
    // Without this, a key that goes out as plain text would type its text a second time when let
    // go.
    if (release)
        return std::nullopt;
    Bytes out;
    appendText(out, *text);
    return out;
}

// Unlike encodeKey, this has no legacy branch: its result starts with CSI whatever the key.
std::vector<std::uint8_t> KittyKeyEvent::allKeysForm(KittyKeyboardFlags flags, bool withText) const
{
    const bool alternateKeys = flags.contains(Flags::reportAlternateKeys);
    const bool writeEventType = flags.contains(Flags::reportEventTypes) && eventType != KittyKeyboardEventType::press;
    if (const auto* scalar = std::get_if<char32_t>(&key.value))
        return csiUSequence(*scalar, withText, alternateKeys, writeEventType);
    const auto* functional = std::get_if<KittyFunctionalKey>(&key.value);
    // With neither a character nor a functional key, 0 stands in for the key number, so the text
    // "a" alone becomes CSI 0;;97u.
    if (functional == nullptr)
        return csiUSequence(0, withText, alternateKeys, writeEventType);
    // Escape is written without text even when text was asked for.
    if (*functional == Key::escape)
        return csiUSequence(27, false, alternateKeys, writeEventType);
    const KittyFunctionalKeyCode code = kittyFunctionalKeyCode(*functional);
    switch (code.form) {
    case KittyFunctionalKeyCode::Form::letter: return csiLetterSequence(code.letter, writeEventType);
    case KittyFunctionalKeyCode::Form::tilde: return csiTildeSequence(code.number, writeEventType);
    case KittyFunctionalKeyCode::Form::u: break;
    }
    return csiUSequence(static_cast<std::uint32_t>(code.number), withText, alternateKeys, writeEventType);
}

std::optional<std::vector<std::uint8_t>> KittyKeyEvent::encodeKey(KittyKeyboardFlags flags, bool applicationCursor,
    bool backspaceSendsControlH) const
{
    const bool disambiguate = disambiguated(flags);
    const bool alternateKeys = flags.contains(Flags::reportAlternateKeys);
    const bool writeEventType = flags.contains(Flags::reportEventTypes) && eventType != KittyKeyboardEventType::press;
    if (const auto* scalar = std::get_if<char32_t>(&key.value)) {
        // The legacy bytes are tried first; when they cannot express the event, as with Super
        // held, it falls through to the CSI u form.
        if (!disambiguate) {
            if (auto legacy = legacyTextBytes())
                return legacy;
        }
        return csiUSequence(*scalar, false, alternateKeys, writeEventType);
    }
    const auto* functional = std::get_if<KittyFunctionalKey>(&key.value);
    if (functional == nullptr)
        return csiUSequence(0, false, alternateKeys, writeEventType);

    // A single legacy byte has no place for the modifiers or the event type.
    const bool needsEscape = !modifiers.isEmpty() || writeEventType;
    switch (*functional) {
    case Key::enter:
    case Key::tab:
    case Key::backspace:
        if (disambiguate && needsEscape)
            return csiUSequence(static_cast<std::uint32_t>(kittyFunctionalKeyCode(*functional).number), false, alternateKeys,
                writeEventType);
        return legacyControlKeyBytes(*functional, backspaceSendsControlH);
    case Key::escape:
        // Escape needs no modifier to leave its legacy form, because a lone ESC byte looks like
        // the start of a sequence.
        if (disambiguate)
            return csiUSequence(27, false, alternateKeys, writeEventType);
        return legacyControlKeyBytes(*functional, backspaceSendsControlH);
    default: break;
    }
    const KittyFunctionalKeyCode code = kittyFunctionalKeyCode(*functional);
    switch (code.form) {
    case KittyFunctionalKeyCode::Form::letter: {
        if (disambiguate || needsEscape)
            return csiLetterSequence(code.letter, writeEventType);
        // This relies on the enumeration order: of the keys up to `end`, only the arrows, Home and
        // End have a letter form, so no other key passes.
        const bool cursorKey = *functional <= Key::end;
        // Unmodified, Up is ESC [ A, or ESC O A in application cursor mode, while F1, F2 and F4
        // use ESC O in either mode. F3 is absent because it has a tilde form.
        const bool ss3 = (cursorKey && applicationCursor) || *functional == Key::f1 || *functional == Key::f2
            || *functional == Key::f4;
        return Bytes { esc, static_cast<std::uint8_t>(ss3 ? 'O' : '['), static_cast<std::uint8_t>(code.letter) };
    }
    case KittyFunctionalKeyCode::Form::tilde: return csiTildeSequence(code.number, writeEventType);
    case KittyFunctionalKeyCode::Form::u: break;
    }
    // Keys such as F13, Menu and the keypad have no legacy form here, so they are sent as CSI u
    // even with no flags set.
    return csiUSequence(static_cast<std::uint32_t>(code.number), false, alternateKeys, writeEventType);
}

std::optional<std::vector<std::uint8_t>> KittyKeyEvent::legacyControlKeyBytes(KittyFunctionalKey functional,
    bool backspaceSendsControlH) const
{
    if (eventType != KittyKeyboardEventType::press)
        return std::nullopt;
    Bytes out;
    // Alt is written as a leading ESC ahead of whatever follows, so Alt with Shift and Tab gives
    // ESC ESC [ Z.
    if (modifiers.contains(Mods::alt))
        out.push_back(esc);
    switch (functional) {
    case Key::escape: out.push_back(esc); break;
    case Key::enter: out.push_back('\r'); break;
    case Key::tab:
        if (modifiers.contains(Mods::shift))
            append(out, "\x1b[Z");
        else
            out.push_back('\t');
        break;
    case Key::backspace:
        // Ctrl and the setting do not cancel out: either one, or both together, gives 0x08.
        out.push_back(modifiers.contains(Mods::ctrl) || backspaceSendsControlH ? 0x08 : 0x7F);
        break;
    default: return std::nullopt;
    }
    return out;
}

// None means that the event cannot be written the legacy way, which sends encodeKey on to the CSI
// u form.
std::optional<std::vector<std::uint8_t>> KittyKeyEvent::legacyTextBytes() const
{
    const auto* scalar = std::get_if<char32_t>(&key.value);
    if (scalar == nullptr || eventType != KittyKeyboardEventType::press)
        return std::nullopt;
    // Surrogates and values past the last Unicode scalar have no valid UTF-8 encoding.
    if ((*scalar >= 0xD800 && *scalar <= 0xDFFF) || *scalar > 0x10FFFF)
        return std::nullopt;
    const Mods allowed = Mods::shift | Mods::alt | Mods::ctrl | Mods::capsLock | Mods::numLock;
    // Shift with Ctrl is refused because the control byte is the same with or without Shift, so
    // the difference would be lost.
    if ((modifiers.rawValue & ~allowed.rawValue) != 0 || modifiers.contains(Mods::shift | Mods::ctrl))
        return std::nullopt;

    Bytes out;
    if (modifiers.contains(Mods::alt))
        out.push_back(esc);
    // The control byte wins over the event's text: Ctrl with 'c' gives 0x03, and with Alt as well
    // ESC 0x03. A character without a control byte goes on to the text below.
    if (modifiers.contains(Mods::ctrl)) {
        auto byte = controlByte(static_cast<char32_t>(u_tolower(static_cast<UChar32>(*scalar))));
        if (!byte)
            byte = controlByte(*scalar);
        if (byte) {
            out.push_back(*byte);
            return out;
        }
    }
    if (text && !text->empty()) {
        appendText(out, *text);
        return out;
    }
    // With no text to send, the character is worked out from the key, using the shifted key if
    // Shift is held and one is known.
    const char32_t character = modifiers.contains(Mods::shift) && shiftedKey ? *shiftedKey : *scalar;
    Utf8::append(out, character);
    return out;
}

// Fields are told apart by position: key numbers, then modifiers and event type, then text. Key 97
// with shifted key 65, base key 99 and a raw modifier value of 1 becomes CSI 97:65:99;2u.
std::vector<std::uint8_t> KittyKeyEvent::csiUSequence(std::uint32_t number, bool withText, bool alternateKeys,
    bool writeEventType) const
{
    Bytes out = csi();
    appendNumber(out, number);
    if (alternateKeys) {
        const bool shifted = modifiers.contains(Mods::shift) && shiftedKey.has_value();
        if (shifted) {
            out.push_back(':');
            appendNumber(out, *shiftedKey);
        }
        if (baseLayoutKey) {
            // Without a shifted key its place stays empty, so key 1089 with base key 99 is written
            // 1089::99.
            append(out, shifted ? ":" : "::");
            appendNumber(out, *baseLayoutKey);
        }
    }
    const bool modifierField = !modifiers.isEmpty() || writeEventType;
    if (modifierField) {
        out.push_back(';');
        // Modifiers are sent as their raw value plus one, so none is 1. The field then still has a
        // number to carry the event type, as in ";1:3".
        appendNumber(out, static_cast<std::int64_t>(modifiers.rawValue) + 1);
        if (writeEventType) {
            out.push_back(':');
            appendNumber(out, static_cast<std::uint8_t>(eventType));
        }
    }
    if (withText && text) {
        bool first = true;
        for (const char32_t scalar : *text) {
            // Skipped characters leave no separator behind, because `first` stays true until one
            // is written; text made only of controls adds no field.
            if (isControl(scalar))
                continue;
            // The doubled semicolon holds the place of an absent modifier field: unmodified "ab"
            // is written ;;97:98.
            append(out, first ? (modifierField ? ";" : ";;") : ":");
            appendNumber(out, scalar);
            first = false;
        }
    }
    out.push_back('u');
    return out;
}

std::vector<std::uint8_t> KittyKeyEvent::csiLetterSequence(char letter, bool writeEventType) const
{
    Bytes out = csi();
    if (!modifiers.isEmpty() || writeEventType) {
        // The letter names the key, so the 1 only fills the number's place to let the modifiers
        // come second: Up with a raw value of 1 is CSI 1;2A, and without modifiers just CSI A.
        append(out, "1;");
        appendNumber(out, static_cast<std::int64_t>(modifiers.rawValue) + 1);
        if (writeEventType) {
            out.push_back(':');
            appendNumber(out, static_cast<std::uint8_t>(eventType));
        }
    }
    out.push_back(static_cast<std::uint8_t>(letter));
    return out;
}

// Here the number names the key and is written in any case: Delete with a raw modifier value of 4
// is CSI 3;5~.
std::vector<std::uint8_t> KittyKeyEvent::csiTildeSequence(int number, bool writeEventType) const
{
    Bytes out = csi();
    appendNumber(out, number);
    if (!modifiers.isEmpty() || writeEventType) {
        out.push_back(';');
        appendNumber(out, static_cast<std::int64_t>(modifiers.rawValue) + 1);
        if (writeEventType) {
            out.push_back(':');
            appendNumber(out, static_cast<std::uint8_t>(eventType));
        }
    }
    out.push_back('~');
    return out;
}

} // namespace Marrowick
