// The Linux forms of chords, how a press matches one, and what the normaliser makes of Qt's key
// events.
#include "Kavrello/Keys/KavrelloKeyNormalizer.h"
#include "Kavrello/Keys/KavrelloKeyboardLayout.h"
#include "Kavrello/Keys/KavrelloLinuxChord.h"
#include "KeysTestSupport.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using namespace Testing;

// XKB keycodes of a few keys (evdev + 8).
constexpr quint32 zeroKey = 19;
constexpr quint32 equalKey = 21;
// evdev numbers the P key 25, and 25 + 8 gives the 33 that a key event carries as its scan code
// and that the layout is asked about.
constexpr quint32 pKey = 33;
constexpr quint32 slashKey = 61;

// Fills the character and leaves the named key empty; named() below does the reverse, so a chord
// built here holds exactly one of the two. The flags keep the order command, option, control,
// shifted, and since all four are plain bools, a swapped pair would still compile and test another
// chord.
KavrelloKeyChord chord(const char* character, bool command, bool option = false, bool control = false, bool shifted = false)
{
    return { QString::fromLatin1(character), std::nullopt, command, option, control, shifted };
}

KavrelloKeyChord named(Qt::Key key, bool command, bool option = false, bool control = false, bool shifted = false)
{
    return { std::nullopt, key, command, option, control, shifted };
}

TEST(KavrelloLinuxChord, OneRuleGivesTheBaseAndTerminalForms)
{
    struct Case {
        KavrelloKeyChord chord;
        // Passed on to terminalForm. It is true for Command+Option+D alone: adding Shift there
        // would give Ctrl+Alt+Shift+D, which is already the terminal form of Command+Shift+D, so
        // Meta stands in for Alt and the two stay apart.
        bool optionMeetsShiftTwin;
        const char* base;
        const char* terminal;
    };
    // In the base form Command becomes Ctrl, Option becomes Alt and Shift stays. The terminal form
    // of a Command chord adds Shift, or adds Alt when Shift is already there: Command+P goes from
    // Ctrl+P to Ctrl+Shift+P, and Command+Shift+P from Ctrl+Shift+P to Ctrl+Alt+Shift+P. The added
    // modifier is what leaves plain Ctrl+P to the program in the terminal.
    const Case cases[] = {
        { chord("p", true), false, "Ctrl+P", "Ctrl+Shift+P" },
        { chord("p", true, false, false, true), false, "Ctrl+Shift+P", "Ctrl+Alt+Shift+P" },
        { chord("/", true, false, false, true), false, "Ctrl+Shift+/", "Ctrl+Alt+Shift+/" },
        { chord("+", true, false, false, true), false, "Ctrl+Shift++", "Ctrl+Alt+Shift++" },
        { chord("0", true), false, "Ctrl+0", "Ctrl+Shift+0" },
        // Control is Meta, and chords without Command are the same in a terminal.
        { chord("m", false, false, true, true), false, "Meta+Shift+M", "Meta+Shift+M" },
        { named(Qt::Key_Left, true, false, true), false, "Meta+Ctrl+Left", "Meta+Ctrl+Shift+Left" },
        { named(Qt::Key_Up, true, true), false, "Ctrl+Alt+Up", "Ctrl+Alt+Shift+Up" },
        // The workspace switcher keeps Ctrl, in a terminal too.
        { named(Qt::Key_Tab, false, false, true), false, "Ctrl+Tab", "Ctrl+Tab" },
        { named(Qt::Key_Tab, false, false, true, true), false, "Ctrl+Shift+Tab", "Ctrl+Shift+Tab" },
        // Go to Definition next to Split Down: Meta takes Alt's place.
        { chord("d", true, true), true, "Ctrl+Alt+D", "Meta+Ctrl+Shift+D" },
        { chord("d", true, false, false, true), false, "Ctrl+Shift+D", "Ctrl+Alt+Shift+D" },
        { named(Qt::Key_Backspace, false), false, "Backspace", "Backspace" },
        { named(Qt::Key_BracketLeft, true), false, "Ctrl+[", "Ctrl+Shift+[" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KavrelloLinuxChord::baseForm(c.chord).displayString(), QLatin1String(c.base)) << c.base;
        // A chord shown directly has to read the same as its base form, so text made from either
        // one agrees.
        EXPECT_EQ(c.chord.displayString(), QLatin1String(c.base));
        EXPECT_EQ(KavrelloLinuxChord::terminalForm(c.chord, c.optionMeetsShiftTwin).displayString(),
            QLatin1String(c.terminal))
            << c.base;
    }
}

TEST(KavrelloLinuxChord, ModifiersMatchExactlyAndCharactersByEitherSymbol)
{
    // character is what the press types, and baseCharacter is what the same key types without
    // Shift. The press is built by hand, so no keymap is needed for this test.
    KavrelloKeyPress press;
    press.key = Qt::Key_ParenRight;
    press.character = U')';
    press.baseCharacter = U'0';
    press.modifiers = ctrl | shift;

    // Ctrl+Shift+0 types ")": the form names the key's own symbol.
    EXPECT_TRUE(KavrelloLinuxChord::terminalForm(chord("0", true)).matches(press));
    // The symbol 0 fits here as well, but the base form is Ctrl+0 and the press holds Shift, so
    // the modifiers alone turn it down.
    EXPECT_FALSE(KavrelloLinuxChord::baseForm(chord("0", true)).matches(press));
    press.modifiers = ctrl | shift | alt;
    // One modifier too many is refused just as one too few is; otherwise Ctrl+Alt+Shift+0 would
    // set off the action bound to Ctrl+Shift+0.
    EXPECT_FALSE(KavrelloLinuxChord::terminalForm(chord("0", true)).matches(press));

    // A form stored with the shifted symbol matches Qt's key.
    KavrelloKeyPress plus { KavrelloKeyPress::Kind::keyDown, Qt::Key_Plus, ctrl | shift, U'+', U'=' };
    // The chord names +, which is the press's character. The next check reaches the same press
    // through its baseCharacter =, with Shift supplied by the terminal form.
    EXPECT_TRUE(KavrelloLinuxChord::baseForm(chord("+", true, false, false, true)).matches(plus));
    EXPECT_TRUE(KavrelloLinuxChord::terminalForm(chord("=", true)).matches(plus));

    // Arrow presses carry no characters, so the match rests on the named key and the modifiers.
    // Command with Control gives Ctrl with Meta, and Key_Down fails below although its modifiers
    // are the same.
    KavrelloKeyPress up { KavrelloKeyPress::Kind::keyDown, Qt::Key_Up, meta | ctrl };
    EXPECT_TRUE(KavrelloLinuxChord::baseForm(named(Qt::Key_Up, true, false, true)).matches(up));
    EXPECT_FALSE(KavrelloLinuxChord::baseForm(named(Qt::Key_Down, true, false, true)).matches(up));
}

// The text, virtual key and native modifiers stay empty, so the normaliser has to work from the
// type, Qt key, modifiers, scan code and repeat flag. A scan code of 0 stands for an unknown
// position.
QKeyEvent keyEvent(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, quint32 scanCode = 0,
    bool autoRepeat = false)
{
    return QKeyEvent(type, key, modifiers, scanCode, 0, 0, QString(), autoRepeat);
}

TEST(KavrelloKeyNormalizer, MakesQtKeyEventsNeutral)
{
    const auto us = KavrelloKeyboardLayout::fromNames(QStringLiteral("us"));
    // The expected base characters come from this keymap. Without its data the rows with scan
    // codes would fail for a reason that has nothing to do with the normaliser, so the test is
    // skipped.
    if (us->unshiftedCharacter(pKey) != U'p')
        GTEST_SKIP() << "no XKB keymap data (xkb-data)";
    // The normaliser gets a bare pointer, so us has to outlive it; being declared first, it is
    // destroyed last.
    const KavrelloKeyNormalizer normalizer(us.get());
    using Kind = KavrelloKeyPress::Kind;

    struct Case {
        const char* what;
        QKeyEvent event;
        Kind kind;
        int key;
        Qt::KeyboardModifiers modifiers;
        char32_t character;
        char32_t baseCharacter;
    };
    // Brackets go by position when the scan code is known. Code 34 is the [ key of the us layout,
    // so a press typing ü there still becomes Key_BracketLeft, with ü as its character. Code 17 is
    // the 8 key, so a [ typed there becomes Key_unknown and cannot pass for the bracket key. With
    // code 0 the typed brace decides instead. Letters come out in lower case although Qt's key
    // codes use the capital, and ShortcutOverride counts as a key press like KeyPress.
    const Case cases[] = {
        { "Shift+Tab", keyEvent(QEvent::KeyPress, Qt::Key_Backtab, shift), Kind::keyDown, Qt::Key_Tab, shift, 0, 0 },
        { "Backtab without Shift", keyEvent(QEvent::KeyPress, Qt::Key_Backtab, {}), Kind::keyDown, Qt::Key_Tab, shift,
            0, 0 },
        { "brace, position unknown", keyEvent(QEvent::KeyPress, Qt::Key_BraceLeft, ctrl | shift), Kind::keyDown,
            Qt::Key_BracketLeft, ctrl | shift, U'{', 0 },
        { "the [ key typing another letter", keyEvent(QEvent::KeyPress, Qt::Key_Udiaeresis, ctrl, 34), Kind::keyDown,
            Qt::Key_BracketLeft, ctrl, U'\u00fc', U'[' },
        { "[ typed by another key", keyEvent(QEvent::KeyPress, Qt::Key_BracketLeft, ctrl, 17), Kind::keyDown,
            Qt::Key_unknown, ctrl, U'[', U'8' },
        { "Ctrl+Shift+0", keyEvent(QEvent::ShortcutOverride, Qt::Key_ParenRight, ctrl | shift, zeroKey), Kind::keyDown,
            Qt::Key_ParenRight, ctrl | shift, U')', U'0' },
        { "Ctrl+Shift+/", keyEvent(QEvent::KeyPress, Qt::Key_Question, ctrl | shift, slashKey), Kind::keyDown,
            Qt::Key_Question, ctrl | shift, U'?', U'/' },
        { "Ctrl+Shift+=", keyEvent(QEvent::KeyPress, Qt::Key_Plus, ctrl | shift, equalKey), Kind::keyDown, Qt::Key_Plus,
            ctrl | shift, U'+', U'=' },
        { "letter, keypad flag dropped", keyEvent(QEvent::KeyPress, Qt::Key_P, ctrl | Qt::KeypadModifier, pKey),
            Kind::keyDown, Qt::Key_P, ctrl, U'p', U'p' },
        { "release", keyEvent(QEvent::KeyRelease, Qt::Key_P, ctrl, pKey), Kind::keyUp, Qt::Key_P, ctrl, U'p', U'p' },
        // Modifier keys: the state after the change, whatever Qt reported.
        { "Shift down", keyEvent(QEvent::KeyPress, Qt::Key_Shift, {}), Kind::modifierChange, Qt::Key_Shift, shift, 0,
            0 },
        { "Ctrl up", keyEvent(QEvent::KeyRelease, Qt::Key_Control, ctrl | shift), Kind::modifierChange, Qt::Key_Control,
            shift, 0, 0 },
        { "Super down", keyEvent(QEvent::KeyPress, Qt::Key_Super_L, ctrl), Kind::modifierChange, Qt::Key_Super_L,
            ctrl | meta, 0, 0 },
        { "Caps Lock", keyEvent(QEvent::KeyPress, Qt::Key_CapsLock, {}), Kind::modifierChange, Qt::Key_CapsLock, {}, 0,
            0 },
    };
    for (const Case& c : cases) {
        const KavrelloKeyPress press = normalizer.normalize(c.event);
        EXPECT_EQ(press.kind, c.kind) << c.what;
        EXPECT_EQ(press.key, c.key) << c.what;
        // For modifier keys this is where the change shows: Qt reports no Shift while Shift itself
        // goes down, and still reports Ctrl while Ctrl comes up, yet the expected state already
        // includes the change.
        EXPECT_EQ(press.modifiers, c.modifiers) << c.what;
        EXPECT_EQ(press.character, c.character) << c.what;
        EXPECT_EQ(press.baseCharacter, c.baseCharacter) << c.what;
    }
    // The repeat flag is checked apart from the table, whose events all leave it false.
    const QKeyEvent repeat = keyEvent(QEvent::KeyPress, Qt::Key_Backspace, alt, 22, true);
    EXPECT_TRUE(normalizer.normalize(repeat).isAutoRepeat);
}

} // namespace
} // namespace Kavrello
