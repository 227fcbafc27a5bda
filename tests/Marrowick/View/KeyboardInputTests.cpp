// Qt key events through a terminal view: the bytes each one sends, page keys, the Option-as-Meta
// chord, and which chords the terminal keeps from application shortcuts.
#include "ViewTestSupport.h"

#include "Marrowick/Core/Log.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Marrowick {
namespace {

using Testing::LogCapture;
using Testing::SendRecorder;
using Testing::FixedCellView;
using Testing::ManualScheduler;
using Testing::processEventsUntil;
using Testing::RecordingViewDelegate;

// 80 x 24 cells of 8 x 16.
class KeyboardInput : public ::testing::Test {
protected:
    // Runs before each test on a freshly built fixture, so modes fed to the terminal or set on the
    // view in one test do not reach the next.
    void SetUp() override { view.setTerminalDelegate(&client); }

    // One key press as the platform delivers it, then its release.
    std::vector<std::string> press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        // Starting from an empty list makes the result belong to this press alone, whatever the
        // earlier ones sent.
        client.sends.clear();
        // The events can live on the stack because `sendEvent` delivers them before it returns and
        // does not take ownership.
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(&view, &down);
        // The release belongs to the check: bytes reported for it would land in the same list and
        // make the comparison fail.
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(&view, &up);
        return client.sends;
    }

    // Members are built in the order they are declared. The scheduler has to come before the view,
    // whose initializer asks it for its timing, and the view before the reference to its terminal.
    ManualScheduler scheduler;
    // The grid takes 80 * 8 = 640 pixels of the width and 24 * 16 = 384 of the height; the further
    // 15 pixels of width add no column. The paging test relies on the 24 rows.
    FixedCellView<> view { QSizeF(8, 16), 1.0, QRect(0, 0, 80 * 8 + 15, 24 * 16), std::nullopt, nullptr, scheduler.timing() };
    Terminal& terminal = view.getTerminal();
    SendRecorder client;
};

// The texts are what Qt supplies with the key, and they are not always what must be sent.
// Backspace arrives with 0x08 and sends 0x7f, Delete arrives with 0x7f and sends ESC [3~, and
// Ctrl+Space arrives with a plain space and sends NUL. So the key and modifiers have to count
// before the text.
TEST_F(KeyboardInput, KeyEventsSendTheirBytes)
{
    using Sends = std::vector<std::string>;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        // One entry for each send, not one joined string. An empty list means nothing was sent,
        // which is different from a list holding an empty string.
        Sends expected;
    };
    const std::vector<Case> cases = {
        { "a", Qt::Key_A, Qt::NoModifier, "a", { "a" } },
        { "shift+a", Qt::Key_A, Qt::ShiftModifier, "A", { "A" } },
        { "e acute", Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf8("\xc3\xa9"), { "\xc3\xa9" } },
        { "ctrl+c", Qt::Key_C, Qt::ControlModifier, "\x03", { "\x03" } },
        { "ctrl+[", Qt::Key_BracketLeft, Qt::ControlModifier, "\x1b", { "\x1b" } },
        { "ctrl+shift+6", Qt::Key_AsciiCircum, ctrlShift, "\x1e", { "\x1e" } },
        { "ctrl+shift+-", Qt::Key_Underscore, ctrlShift, "\x1f", { "\x1f" } },
        { "ctrl+space", Qt::Key_Space, Qt::ControlModifier, " ", { std::string(1, '\0') } },
        { "ctrl+2", Qt::Key_2, Qt::ControlModifier, "2", { std::string(1, '\0') } },
        { "alt+x", Qt::Key_X, Qt::AltModifier, "x", { "\x1bx" } },
        { "ctrl+alt+a", Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, "\x01", { "\x1b\x01" } },
        { "alt+left", Qt::Key_Left, Qt::AltModifier | Qt::KeypadModifier, "", { "\x1b[1;3D" } },
        { "insert", Qt::Key_Insert, Qt::NoModifier, "", { "\x1b[2~" } },
        { "keypad begin", Qt::Key_Clear, Qt::KeypadModifier, "", { "\x1b[E" } },
        { "return", Qt::Key_Return, Qt::NoModifier, "\r", { "\r" } },
        { "keypad enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", { "\r" } },
        { "tab", Qt::Key_Tab, Qt::NoModifier, "\t", { "\t" } },
        { "shift+tab", Qt::Key_Backtab, Qt::ShiftModifier, "", { "\x1b[Z" } },
        { "escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", { "\x1b" } },
        { "backspace", Qt::Key_Backspace, Qt::NoModifier, "\x08", { "\x7f" } },
        { "delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", { "\x1b[3~" } },
        { "up", Qt::Key_Up, Qt::NoModifier, "", { "\x1b[A" } },
        { "home", Qt::Key_Home, Qt::NoModifier, "", { "\x1b[H" } },
        { "ctrl+right", Qt::Key_Right, Qt::ControlModifier, "", { "\x1b[1;5C" } },
        { "shift+down", Qt::Key_Down, Qt::ShiftModifier, "", { "\x1b[1;2B" } },
        { "f1", Qt::Key_F1, Qt::NoModifier, "", { "\x1bOP" } },
        { "ctrl+f5", Qt::Key_F5, Qt::ControlModifier, "", { "\x1b[15;5~" } },
        { "alt+shift+f12", Qt::Key_F12, Qt::AltModifier | Qt::ShiftModifier, "", { "\x1b[24;4~" } },
        { "shift alone", Qt::Key_Shift, Qt::ShiftModifier, "", {} },
        { "volume up", Qt::Key_VolumeUp, Qt::NoModifier, "", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(press(c.key, c.modifiers, c.text), c.expected) << c.name;

    // Switches the cursor keys to application mode, which stays on for the rest of this test. Up
    // changes from ESC [A to ESC OA.
    terminal.feed(std::string_view("\x1b[?1h"));
    EXPECT_EQ(press(Qt::Key_Up), Sends { "\x1bOA" });
    EXPECT_EQ(press(Qt::Key_End), Sends { "\x1bOF" });
    view.setBackspaceSendsControlH(true);
    EXPECT_EQ(press(Qt::Key_Backspace, Qt::NoModifier, "\x08"), Sends { "\x08" });
}

// The page keys are the program's on both screens (less -X and git's pager page with them);
// Shift+Page Up/Down page the scrollback of the normal screen, in the kitty keyboard mode too.
TEST_F(KeyboardInput, PageKeysReachTheProgramAndShiftPagesTheScrollback)
{
    // A hundred lines overflow the 24 rows and fill the scrollback.
    for (int i = 0; i < 100; ++i)
        terminal.feed(std::string_view("line\r\n"));
    Buffer& buffer = terminal.buffer();
    const std::int64_t live = buffer.yDisp();
    // Requires more than two pages of 24 rows above the live position, so that paging up cannot be
    // cut short at the top and spoil the exact offsets below.
    ASSERT_GT(live, 48);
    using Sends = std::vector<std::string>;

    EXPECT_EQ(press(Qt::Key_PageUp), Sends { "\x1b[5~" });
    EXPECT_EQ(press(Qt::Key_PageDown), Sends { "\x1b[6~" });
    // The plain page keys must leave the display where it was; sending the bytes and scrolling as
    // well would be wrong.
    EXPECT_EQ(buffer.yDisp(), live);
    EXPECT_TRUE(press(Qt::Key_PageUp, Qt::ShiftModifier).empty());
    EXPECT_EQ(buffer.yDisp(), live - 24);
    EXPECT_TRUE(press(Qt::Key_PageDown, Qt::ShiftModifier).empty());
    EXPECT_EQ(buffer.yDisp(), live);

    // Turns on application cursor keys and pushes a kitty keyboard mode with flag 1.
    terminal.feed(std::string_view("\x1b[?1h\x1b[>1u"));
    EXPECT_EQ(press(Qt::Key_PageUp), Sends { "\x1b[5~" });
    EXPECT_TRUE(press(Qt::Key_PageUp, Qt::ShiftModifier).empty()) << "no release report either";
    EXPECT_EQ(buffer.yDisp(), live - 24);
    EXPECT_TRUE(press(Qt::Key_PageDown, Qt::ShiftModifier).empty());
    // Pops the kitty mode and resets the cursor keys, so the alternate screen is checked with the
    // legacy encoding.
    terminal.feed(std::string_view("\x1b[<u\x1b[?1l"));

    // The alternate screen has no scrollback: the program gets Shift's forms as well.
    terminal.feed(std::string_view("\x1b[?1049h"));
    EXPECT_EQ(press(Qt::Key_PageUp), Sends { "\x1b[5~" });
    EXPECT_EQ(press(Qt::Key_PageUp, Qt::ShiftModifier), Sends { "\x1b[5;2~" });
    EXPECT_EQ(press(Qt::Key_PageDown, Qt::ControlModifier), Sends { "\x1b[6;5~" });
}

TEST_F(KeyboardInput, OptionAsMetaChordTogglesAndUnhandledKeysAreLogged)
{
    LogCapture log;
    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    // With Control held, O arrives as 0x0f, so the view has to recognise the chord without the
    // letter in its text. The chord also continues to the input system, where it becomes the
    // no-operation selector: that accounts for the log line and for the empty sends.
    EXPECT_TRUE(press(Qt::Key_O, chord, "\x0f").empty());
    EXPECT_FALSE(view.optionAsMetaKey());
    EXPECT_EQ(log.lines, std::vector<std::string> { "Unhandle selector noop:" });

    // Without Meta, Alt types what the key types.
    EXPECT_EQ(press(Qt::Key_X, Qt::AltModifier, "x"), std::vector<std::string> { "x" });
    // Alt is dropped altogether here: the plain ESC [D is sent, not the modified ESC [1;3D.
    EXPECT_EQ(press(Qt::Key_Left, Qt::AltModifier), std::vector<std::string> { "\x1b[D" });

    press(Qt::Key_O, chord, "\x0f");
    EXPECT_TRUE(view.optionAsMetaKey());
    EXPECT_EQ(press(Qt::Key_X, Qt::AltModifier, "x"), (std::vector<std::string> { "\x1bx" }));

    // The line logged by the first chord is still in the list and would upset the exact comparison
    // that follows.
    log.lines.clear();
    EXPECT_TRUE(press(Qt::Key_F13).empty());
    EXPECT_EQ(log.lines, (std::vector<std::string> { "Unhandle selector noop:" }));
}

// The link modifier is Ctrl on Linux: holding it alone sends nothing to the program.
TEST_F(KeyboardInput, LinkModifierFollowsControl)
{
    // Each event carries the modifiers as they were before the key changed: none on the press,
    // Control on the release. The view has to go by the key itself, as the modifiers alone would
    // give the opposite answer both times.
    QKeyEvent control(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &control);
    EXPECT_TRUE(view.commandActive());
    QKeyEvent controlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    QCoreApplication::sendEvent(&view, &controlUp);
    EXPECT_FALSE(view.commandActive());
    EXPECT_TRUE(client.sends.empty());
}

// In a window with application shortcuts: plain Control keys, Tab and typed letters stay with the
// terminal, Ctrl+Shift chords go to the application.
TEST(KeyboardShortcuts, TerminalKeepsControlKeysAndTabApplicationKeepsCtrlShift)
{
    // Declared before the window so that it is still alive when the window, destroyed first,
    // deletes the view that uses its timing.
    ManualScheduler scheduler;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new TerminalView(QRect(0, 0, 400, 300), std::nullopt, nullptr, scheduler.timing());
    // Adding the view to the layout makes the window its parent and owner, so nothing here deletes
    // it.
    layout->addWidget(view);
    // Gives Tab another widget to move to. Without it the focus check at the end would prove
    // little.
    layout->addWidget(new QLineEdit);
    SendRecorder client;
    view->setTerminalDelegate(&client);

    int closeTab = 0;
    int copy = 0;
    auto* closeAction = new QAction(&window);
    closeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    QObject::connect(closeAction, &QAction::triggered, [&] { ++closeTab; });
    auto* copyAction = new QAction(&window);
    copyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    QObject::connect(copyAction, &QAction::triggered, [&] { ++copy; });
    // An action's shortcut works only once the action has been added to a widget; having the
    // window as parent is not enough.
    window.addAction(closeAction);
    window.addAction(copyAction);
    // An action bound to a plain letter does not take it from the terminal.
    int letter = 0;
    auto* letterAction = new QAction(&window);
    letterAction->setShortcut(QKeySequence(Qt::Key_X));
    QObject::connect(letterAction, &QAction::triggered, [&] { ++letter; });
    window.addAction(letterAction);

    window.show();
    QApplication::setActiveWindow(&window);
    view->setFocus();
    // Stops the test if focus never arrives, since the shortcut and focus results below would then
    // mean nothing.
    ASSERT_TRUE(processEventsUntil([&] { return view->hasFocus(); }, 2000));

    const auto type = [&](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(view, &event);
    };
    type(Qt::Key_W, Qt::ControlModifier, "\x17");
    type(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, "\x03");
    type(Qt::Key_Tab, Qt::NoModifier, "\t");
    type(Qt::Key_Backtab, Qt::ShiftModifier, "");
    type(Qt::Key_X, Qt::NoModifier, "x");

    EXPECT_EQ(closeTab, 0);
    EXPECT_EQ(copy, 1);
    EXPECT_EQ(letter, 0);
    // Five presses leave four sends: Ctrl+Shift+C went to the copy action and must not also send
    // 0x03, the interrupt byte.
    EXPECT_EQ(client.sends, (std::vector<std::string> { "\x17", "\t", "\x1b[Z", "x" }));
    // Tab and Backtab were sent as bytes and must not have moved the focus as well.
    EXPECT_TRUE(view->hasFocus());
}

} // namespace
} // namespace Marrowick
