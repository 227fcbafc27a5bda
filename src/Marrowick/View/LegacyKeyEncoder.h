#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    };

    struct Modes {
        bool applicationCursor = false;
        bool optionAsMetaKey = true;
        bool backspaceSendsControlH = false;
        // The program set xterm's modifyOtherKeys to 2 or more: the modified keys that legacy
        // bytes cannot tell apart (Return, Backspace, Ctrl+/) come in their CSI u form.
        bool modifyOtherKeys = false;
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

    // What the view does for a key press: the sends in order (an empty string is an empty
    // send), whether Option-as-Meta flips, whether the view pages, and then whether the key goes
    // on to the input system.
    struct Outcome {
        enum class Page : std::uint8_t { none, up, down };
        std::vector<std::string> sends;
        bool toggleOptionAsMeta = false;
        bool toInputSystem = false;
        Page page = Page::none;
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    // What an editing command does: bytes to send, a page scroll of the view, or nothing
    // (an unhandled command is logged by the caller).
    struct CommandOutcome {
        enum class Action : std::uint8_t { send, pageUp, pageDown, unhandled };
        Action action = Action::unhandled;
        std::string bytes;
        friend bool operator==(const CommandOutcome&, const CommandOutcome&) = default;
    };

    static Outcome keyDown(const KeyPress& press, const Modes& modes);

    // The command a key stands for once it reached the input system; none for a key that types
    // text. Keys with neither a command nor text give `noop`.
    static std::optional<Selector> selectorFor(const KeyPress& press);

    static CommandOutcome command(Selector selector, const Modes& modes);

    // The byte a string typed with Control stands for: letters, [ \ ] ^ _ / space and the digit 6.
    // None for anything else.
    static std::optional<std::uint8_t> controlCodeBytes(std::string_view characters);

    // xterm's form of a cursor, editing or function key pressed with modifiers, for the
    // modifier parameter 1 + Shift 1 + Alt 2 + Control 4; none for keys without one.
    static std::optional<std::string> modifiedKeySequence(Key key, int functionNumber, int modifierParameter);

    // The unmodified sequence of F1 to F12; none for others.
    static std::optional<std::string> functionKeySequence(int functionNumber);

    static std::string_view selectorName(Selector selector);
};

} // namespace Marrowick
