#include "Marrowick/View/LegacyKeyEncoder.h"

namespace Marrowick {

namespace {

constexpr std::string_view esc = "\x1b";

std::string backspaceByte(const LegacyKeyEncoder::Modes& modes)
{
    return modes.backspaceSendsControlH ? std::string("\x08") : std::string("\x7f");
}

bool isPrintable(std::string_view utf8)
{
    if (utf8.empty())
        return false;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x20 || byte == 0x7f)
            return false;
        // C1 controls are U+0080 to U+009F, encoded C2 80 to C2 9F.
        if (byte == 0xc2 && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[i + 1]);
            if (next >= 0x80 && next <= 0x9f)
                return false;
        }
    }
    return true;
}

// What a key types when it has no printable text of its own: the control character the
// keyboard gives for it.
std::string typedCharacters(const LegacyKeyEncoder::KeyPress& press, const LegacyKeyEncoder::Modes& modes)
{
    using Key = LegacyKeyEncoder::Key;
    switch (press.key) {
    case Key::enter:
        return "\r";
    case Key::tab:
        return "\t";
    case Key::backspace:
        return backspaceByte(modes);
    case Key::escape:
        return "\x1b";
    case Key::backtab:
        return "\x1b[Z";
    case Key::character:
        return press.characters;
    default:
        return {};
    }
}

// What a key sends with Control, as xterm sends it: the control byte of a character key (the
// character itself where it has none), the other erase byte for Backspace, and the unmodified
// byte of Return, Tab, Shift+Tab and Escape. An empty send for keys with nothing to send.
std::string controlCharacters(const LegacyKeyEncoder::KeyPress& press, const LegacyKeyEncoder::Modes& modes)
{
    using Key = LegacyKeyEncoder::Key;
    switch (press.key) {
    case Key::character:
        if (const auto byte = LegacyKeyEncoder::controlCodeBytes(press.characters))
            return std::string(1, static_cast<char>(*byte));
        return isPrintable(press.characters) ? press.characters : std::string();
    // Backspace sends the other erase byte (the word erase of editors that tell the two apart).
    case Key::backspace:
        return modes.backspaceSendsControlH ? "\x7f" : "\x08";
    case Key::enter:
    case Key::tab:
    case Key::backtab:
    case Key::escape:
        return typedCharacters(press, modes);
    default:
        return {};
    }
}

// The SS3 forms of the keypad's operators and Enter while a program asked for application keys.
std::optional<std::string> applicationKeypadSequence(const LegacyKeyEncoder::KeyPress& press)
{
    using Key = LegacyKeyEncoder::Key;
    if (press.key == Key::enter)
        return "\x1bOM";
    if (press.key != Key::character || press.characters.size() != 1)
        return std::nullopt;
    switch (press.characters[0]) {
    case '+':
        return "\x1bOk";
    case '-':
        return "\x1bOm";
    case '*':
        return "\x1bOj";
    case '/':
        return "\x1bOo";
    default:
        return std::nullopt;
    }
}

// The CSI u form of a modified key that legacy bytes leave ambiguous, for a program that set
// modifyOtherKeys: Return and Backspace with any modifier, and Ctrl+/ (the same byte as Ctrl+_).
std::optional<std::string> modifiedOtherKey(const LegacyKeyEncoder::KeyPress& press, int modifierParameter)
{
    using Key = LegacyKeyEncoder::Key;
    if (modifierParameter == 1)
        return std::nullopt;
    int code = 0;
    if (press.key == Key::enter)
        code = 13;
    else if (press.key == Key::backspace && press.modifiers.control)
        code = 127;
    else if (press.key == Key::character && press.characters == "/" && press.modifiers.control)
        code = '/';
    else
        return std::nullopt;
    return std::string(esc) + "[" + std::to_string(code) + ";" + std::to_string(modifierParameter) + "u";
}

void appendNumber(std::string& out, int number)
{
    if (number >= 10)
        appendNumber(out, number / 10);
    out += static_cast<char>('0' + number % 10);
}

bool isOKey(const LegacyKeyEncoder::KeyPress& press)
{
    return press.key == LegacyKeyEncoder::Key::character && (press.characters == "o" || press.characters == "O");
}

} // namespace

std::optional<std::string> LegacyKeyEncoder::functionKeySequence(int functionNumber)
{
    switch (functionNumber) {
    case 1:
        return "\x1bOP";
    case 2:
        return "\x1bOQ";
    case 3:
        return "\x1bOR";
    case 4:
        return "\x1bOS";
    case 5:
        return "\x1b[15~";
    case 6:
        return "\x1b[17~";
    case 7:
        return "\x1b[18~";
    case 8:
        return "\x1b[19~";
    case 9:
        return "\x1b[20~";
    case 10:
        return "\x1b[21~";
    case 11:
        return "\x1b[23~";
    case 12:
        return "\x1b[24~";
    default:
        return std::nullopt;
    }
}

std::optional<std::string> LegacyKeyEncoder::modifiedKeySequence(Key key, int functionNumber, int modifierParameter)
{
    // ESC [ number ; parameter final, built in place: a key press makes no allocation here.
    const auto sequence = [modifierParameter](int number, char final) {
        std::string out("\x1b[");
        appendNumber(out, number);
        out += ';';
        appendNumber(out, modifierParameter);
        out += final;
        return out;
    };
    const auto csiFinal = [&](char final) { return sequence(1, final); };
    const auto tilde = [&](int number) { return sequence(number, '~'); };
    switch (key) {
    case Key::up:
        return csiFinal('A');
    case Key::down:
        return csiFinal('B');
    case Key::right:
        return csiFinal('C');
    case Key::left:
        return csiFinal('D');
    case Key::home:
        return csiFinal('H');
    case Key::end:
        return csiFinal('F');
    case Key::begin:
        return csiFinal('E');
    case Key::insert:
        return tilde(2);
    case Key::forwardDelete:
        return tilde(3);
    case Key::pageUp:
        return tilde(5);
    case Key::pageDown:
        return tilde(6);
    case Key::function: {
        static constexpr int tildeNumbers[] = { 15, 17, 18, 19, 20, 21, 23, 24 };
        if (functionNumber >= 1 && functionNumber <= 4)
            return csiFinal(static_cast<char>('P' + functionNumber - 1));
        if (functionNumber >= 5 && functionNumber <= 12)
            return tilde(tildeNumbers[functionNumber - 5]);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::uint8_t> LegacyKeyEncoder::controlCodeBytes(std::string_view characters)
{
    if (characters.size() != 1)
        return std::nullopt;
    const auto c = static_cast<unsigned char>(characters[0]);
    if (c >= 'A' && c <= 'Z')
        return static_cast<std::uint8_t>(c - 64);
    if (c >= 'a' && c <= 'z')
        return static_cast<std::uint8_t>(c - 96);
    switch (c) {
    case ' ':
    case '@':
    case '`':
    case '2':
        return 0;
    case '[':
    case '3':
        return 27;
    case '\\':
    case '4':
        return 28;
    case ']':
    case '5':
        return 29;
    case '^':
    case '~':
    case '6':
        return 30;
    case '_':
    case '/':
    case '7':
        return 31;
    case '?':
    case '8':
        return 127;
    default:
        return std::nullopt;
    }
}

LegacyKeyEncoder::Outcome LegacyKeyEncoder::keyDown(const KeyPress& press, const Modes& modes)
{
    const Modifiers& held = press.modifiers;
    const bool meta = held.option && modes.optionAsMetaKey;
    const int parameter = 1 + (held.shift ? 1 : 0) + (meta ? 2 : 0) + (held.control ? 4 : 0);
    const auto sends = [](std::string bytes) { return Outcome { .send = std::move(bytes) }; };

    // Command+Option chords belong to the input system; with O they also flip Option-as-Meta.
    if (held.command && held.option)
        return Outcome { .send = std::nullopt, .toggleOptionAsMeta = isOKey(press), .toInputSystem = true };

    if (modes.modifyOtherKeys) {
        if (auto sequence = modifiedOtherKey(press, parameter))
            return sends(std::move(*sequence));
    }

    if (press.keypad && modes.applicationKeypad && parameter == 1) {
        if (auto sequence = applicationKeypadSequence(press))
            return sends(std::move(*sequence));
    }

    // Every cursor, editing and function key with a modifier has xterm's modified form, Alt
    // counted in it (Alt+Left is ESC [1;3D, not a word motion of its own).
    if (meta || held.control || held.shift) {
        if (auto sequence = modifiedKeySequence(press.key, press.functionNumber, parameter))
            return sends(std::move(*sequence));
    }

    if (meta) {
        // ESC and what the key sends without Alt, in one write: a program that reads ESC alone
        // takes it for the Escape key. With Control that is the control byte (Ctrl+Alt+A is ESC ^A).
        std::string characters = held.control ? controlCharacters(press, modes) : typedCharacters(press, modes);
        if (characters.empty())
            return {};
        return sends(std::string(esc) + characters);
    }

    if (held.control)
        return sends(controlCharacters(press, modes));

    switch (press.key) {
    case Key::function:
        if (auto sequence = functionKeySequence(press.functionNumber))
            return sends(std::move(*sequence));
        return Outcome { .toInputSystem = true };
    case Key::forwardDelete:
        return sends("\x1b[3~");
    case Key::insert:
        return sends("\x1b[2~");
    case Key::pageUp:
        return sends("\x1b[5~");
    case Key::pageDown:
        return sends("\x1b[6~");
    case Key::begin:
        return sends(modes.applicationCursor ? "\x1bOE" : "\x1b[E");
    default:
        break;
    }
    return Outcome { .toInputSystem = true };
}

std::optional<LegacyKeyEncoder::Selector> LegacyKeyEncoder::selectorFor(const KeyPress& press)
{
    switch (press.key) {
    case Key::enter:
        return Selector::insertNewline;
    case Key::escape:
        return Selector::cancelOperation;
    case Key::backspace:
        return Selector::deleteBackward;
    case Key::tab:
        return press.modifiers.shift ? Selector::insertBacktab : Selector::insertTab;
    case Key::backtab:
        return Selector::insertBacktab;
    case Key::up:
        return Selector::moveUp;
    case Key::down:
        return Selector::moveDown;
    case Key::left:
        return Selector::moveLeft;
    case Key::right:
        return Selector::moveRight;
    case Key::home:
        return Selector::moveToBeginningOfLine;
    case Key::end:
        return Selector::moveToEndOfLine;
    case Key::pageUp:
        return Selector::scrollPageUp;
    case Key::pageDown:
        return Selector::scrollPageDown;
    case Key::insert:
    case Key::forwardDelete:
    case Key::begin:
    case Key::function:
        return Selector::noop;
    case Key::character:
        // Control and application chords type nothing.
        if (press.modifiers.control || press.modifiers.command || !isPrintable(press.characters))
            return Selector::noop;
        return std::nullopt;
    }
    return Selector::noop;
}

LegacyKeyEncoder::CommandOutcome LegacyKeyEncoder::command(Selector selector, const Modes& modes)
{
    const bool app = modes.applicationCursor;
    const auto send = [](std::string bytes) { return CommandOutcome { CommandOutcome::Action::send, std::move(bytes) }; };
    switch (selector) {
    case Selector::insertNewline:
        return send("\r");
    case Selector::cancelOperation:
        return send("\x1b");
    case Selector::deleteBackward:
        return send(backspaceByte(modes));
    case Selector::moveUp:
        return send(app ? "\x1bOA" : "\x1b[A");
    case Selector::moveDown:
        return send(app ? "\x1bOB" : "\x1b[B");
    case Selector::moveLeft:
        return send(app ? "\x1bOD" : "\x1b[D");
    case Selector::moveRight:
        return send(app ? "\x1bOC" : "\x1b[C");
    case Selector::insertTab:
        return send("\t");
    case Selector::insertBacktab:
        return send("\x1b[Z");
    case Selector::moveToBeginningOfLine:
    case Selector::scrollToBeginningOfDocument:
        return send(app ? "\x1bOH" : "\x1b[H");
    case Selector::moveToEndOfLine:
    case Selector::scrollToEndOfDocument:
        return send(app ? "\x1bOF" : "\x1b[F");
    // The program pages, whatever the cursor mode: the view's own paging is Shift's.
    case Selector::scrollPageUp:
    case Selector::pageUp:
        return send("\x1b[5~");
    case Selector::scrollPageDown:
    case Selector::pageDown:
    case Selector::pageDownAndModifySelection:
        return send("\x1b[6~");
    case Selector::moveToLeftEndOfLine:
        return send("\x1b" "b");
    case Selector::moveToRightEndOfLine:
        return send("\x1b" "f");
    case Selector::noop:
        break;
    }
    return CommandOutcome {};
}

std::string_view LegacyKeyEncoder::selectorName(Selector selector)
{
    switch (selector) {
    case Selector::insertNewline:
        return "insertNewline:";
    case Selector::cancelOperation:
        return "cancelOperation:";
    case Selector::deleteBackward:
        return "deleteBackward:";
    case Selector::moveUp:
        return "moveUp:";
    case Selector::moveDown:
        return "moveDown:";
    case Selector::moveLeft:
        return "moveLeft:";
    case Selector::moveRight:
        return "moveRight:";
    case Selector::insertTab:
        return "insertTab:";
    case Selector::insertBacktab:
        return "insertBacktab:";
    case Selector::moveToBeginningOfLine:
        return "moveToBeginningOfLine:";
    case Selector::scrollToBeginningOfDocument:
        return "scrollToBeginningOfDocument:";
    case Selector::moveToEndOfLine:
        return "moveToEndOfLine:";
    case Selector::scrollToEndOfDocument:
        return "scrollToEndOfDocument:";
    case Selector::scrollPageUp:
        return "scrollPageUp:";
    case Selector::pageUp:
        return "pageUp:";
    case Selector::scrollPageDown:
        return "scrollPageDown:";
    case Selector::pageDown:
        return "pageDown:";
    case Selector::pageDownAndModifySelection:
        return "pageDownAndModifySelection:";
    case Selector::moveToLeftEndOfLine:
        return "moveToLeftEndOfLine:";
    case Selector::moveToRightEndOfLine:
        return "moveToRightEndOfLine:";
    case Selector::noop:
        return "noop:";
    }
    return "noop:";
}

} // namespace Marrowick
