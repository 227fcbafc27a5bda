#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Marrowick {

// The legacy (xterm-style) keyboard encoding of a terminal view, free of any widget toolkit:
// what a key press sends to the program, which keys are left to the text-input path, and the
// bytes of the editing commands that path produces.
//
// A key press is first tried against the direct rules (Option as Meta, Control chords, function
// keys); what those leave goes to the "input system", which turns it into an editing command
// (`Selector`) or into typed text.
class LegacyKeyEncoder {
public:
    enum class Key : std::uint8_t {
        character, // a key that types `characters`
        enter,
        escape,
        backspace,
        tab,
        backtab,
        up,
        down,
        left,
        right,
        home,
        end,
        pageUp,
        pageDown,
        insert,
        forwardDelete,
        begin, // the keypad's middle key without Num Lock
        function, // F1 to F35, numbered by `functionNumber`
    };

    // "option" is the Alt key; "command" is the application-chord modifier (Ctrl+Shift here).
    struct Modifiers {
        bool shift = false;
        bool control = false;
        bool option = false;
        bool command = false;
        friend bool operator==(const Modifiers&, const Modifiers&) = default;
    };

    struct KeyPress {
        Key key = Key::character;
        int functionNumber = 0;
        // What the key types with Shift applied and every other modifier ignored (UTF-8).
        std::string characters;
        Modifiers modifiers;
        // The key is on the numeric keypad.
        bool keypad = false;
    };

    struct Modes {
        bool applicationCursor = false;
        bool optionAsMetaKey = true;
        bool backspaceSendsControlH = false;
        // The program set xterm's modifyOtherKeys to 2 or more: the modified keys that legacy
        // bytes cannot tell apart (Return, Backspace, Ctrl+/) come in their CSI u form.
        bool modifyOtherKeys = false;
        // The program asked for the keypad's application keys (DECKPAM): its operators and Enter
        // send their SS3 forms.
        bool applicationKeypad = false;
    };

    // The editing commands of the input system, named as they are logged.
    enum class Selector : std::uint8_t {
        insertNewline,
        cancelOperation,
        deleteBackward,
        moveUp,
        moveDown,
        moveLeft,
        moveRight,
        insertTab,
        insertBacktab,
        moveToBeginningOfLine,
        scrollToBeginningOfDocument,
        moveToEndOfLine,
        scrollToEndOfDocument,
        scrollPageUp,
        pageUp,
        scrollPageDown,
        pageDown,
        pageDownAndModifySelection,
        moveToLeftEndOfLine,
        moveToRightEndOfLine,
        noop,
    };

    // What the view does for a key press: the bytes it sends, in one write (an empty string is an
    // empty send), whether Option-as-Meta flips, and then whether the key goes on to the input
    // system. The bytes are xterm's: every key a program can tell apart reaches it (the page keys
    // too; the view keeps only Shift+Page Up/Down, Shift+Home/End and Shift+Insert for itself).
    struct Outcome {
        std::optional<std::string> send;
        bool toggleOptionAsMeta = false;
        bool toInputSystem = false;
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    // What an editing command does: bytes to send, or nothing (an unhandled command is logged by
    // the caller).
    struct CommandOutcome {
        enum class Action : std::uint8_t { send, unhandled };
        Action action = Action::unhandled;
        std::string bytes;
        friend bool operator==(const CommandOutcome&, const CommandOutcome&) = default;
    };

    static Outcome keyDown(const KeyPress& press, const Modes& modes);

    // The command a key stands for once it reached the input system; none for a key that types
    // text. Keys with neither a command nor text give `noop`.
    static std::optional<Selector> selectorFor(const KeyPress& press);

    static CommandOutcome command(Selector selector, const Modes& modes);

    // The byte a string typed with Control stands for, as xterm sends it: letters, @ [ \ ] ^ _ `
    // / ? ~ space and the digits 2 to 8. None for anything else.
    static std::optional<std::uint8_t> controlCodeBytes(std::string_view characters);

    // xterm's form of a cursor, editing or function key pressed with modifiers, for the
    // modifier parameter 1 + Shift 1 + Alt 2 + Control 4; none for keys without one.
    static std::optional<std::string> modifiedKeySequence(Key key, int functionNumber, int modifierParameter);

    // The unmodified sequence of F1 to F12; none for others.
    static std::optional<std::string> functionKeySequence(int functionNumber);

    static std::string_view selectorName(Selector selector);
};

} // namespace Marrowick
