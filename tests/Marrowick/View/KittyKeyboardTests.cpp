// Keys while a program has pushed kitty keyboard flags: the requests of the coding agents' own
// programs (flags 1, 5 and 7), releases, modifier keys by side, the base-layout key, and a real
// shell reading what a key sends.
#include "ViewTestSupport.h"

#include "Marrowick/View/LocalProcessTerminalView.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Marrowick {
namespace {

using Testing::FixedCellView;
using Testing::ManualScheduler;
using Testing::processEventsUntil;
using Testing::SendRecorder;

// X keysyms of the modifier keys, and X keycodes of two character keys on a US keyboard.
constexpr quint32 shiftLeft = 0xffe1;
constexpr quint32 shiftRight = 0xffe2;
constexpr quint32 keycodeA = 38;
constexpr quint32 keycodeC = 54;

struct KeyStroke {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    quint32 scanCode = 0;
    quint32 keysym = 0;
};

const KeyStroke shiftEnter { Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r") };
const KeyStroke escape { Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b") };
const KeyStroke controlC { Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"), keycodeC };
const KeyStroke altEnter { Qt::Key_Return, Qt::AltModifier, QStringLiteral("\r") };

class KittyKeyboard : public ::testing::Test {
protected:
    void SetUp() override { view.setTerminalDelegate(&client); }

    // Sends the key to the view as Qt would, and returns what the program received.
    std::string press(const KeyStroke& key, bool autoRepeat = false)
    {
        client.sent.clear();
        QKeyEvent event(QEvent::KeyPress, key.key, key.modifiers, key.scanCode, key.keysym, 0, key.text, autoRepeat);
        QCoreApplication::sendEvent(&view, &event);
        return client.sent;
    }
    std::string release(const KeyStroke& key, bool autoRepeat = false)
    {
        client.sent.clear();
        QKeyEvent event(QEvent::KeyRelease, key.key, key.modifiers, key.scanCode, key.keysym, 0, key.text, autoRepeat);
        QCoreApplication::sendEvent(&view, &event);
        return client.sent;
    }

    ManualScheduler scheduler;
    SendRecorder client;
    FixedCellView<> view { QSizeF(8, 16), 1.0, QRect(0, 0, 40 * 8 + 15, 10 * 16), std::nullopt, nullptr,
        scheduler.timing() };
};

TEST_F(KittyKeyboard, TheAgentsRequestsGetTheProtocolsForms)
{
    // Gemini CLI pushes 1, Claude Code 5, Codex 7.
    for (const char* flags : { "1", "5", "7" }) {
        SCOPED_TRACE(flags);
        view.feed(std::string("\x1b[>") + flags + "u");
        EXPECT_EQ(press(shiftEnter), "\x1b[13;2u") << "a new line, not a submit";
        EXPECT_EQ(press(escape), "\x1b[27u");
        EXPECT_EQ(press(controlC), "\x1b[99;5u");
        EXPECT_EQ(press(altEnter), "\x1b[13;3u");
        EXPECT_EQ(press({ Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), keycodeA }), "a");
        view.feed("\x1b[<u");
    }
    // Without flags the legacy encodings hold.
    EXPECT_EQ(press(shiftEnter), "\r");
    EXPECT_EQ(press(controlC), "\x03");
}

TEST_F(KittyKeyboard, ReleasesOnlyWithEventTypesAndNeverForAutoRepeat)
{
    view.feed("\x1b[>1u");
    EXPECT_EQ(release(controlC), "");
    view.feed("\x1b[=3u");
    press(controlC);
    EXPECT_EQ(press(controlC, true), "\x1b[99;5:2u");
    // X11 sends a release before each repeated press: not a release of the key.
    EXPECT_EQ(release(controlC, true), "");
    EXPECT_EQ(release(controlC), "\x1b[99;5:3u");
    // Without Control (and without flag 8) a character key's release is not reported.
    EXPECT_EQ(release({ Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), keycodeA }), "");
    EXPECT_EQ(release({ Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r") }), "");
}

TEST_F(KittyKeyboard, ModifierKeysAreReportedBySideAndTheirReleaseIsARelease)
{
    // Modifiers as X11 gives them: the state before the key changed it.
    view.feed("\x1b[>11u"); // all keys as escape codes, event types
    EXPECT_EQ(press({ Qt::Key_Shift, Qt::NoModifier, {}, 50, shiftLeft }), "\x1b[57441;2u");
    EXPECT_EQ(press({ Qt::Key_Shift, Qt::ShiftModifier, {}, 62, shiftRight }), "\x1b[57447;2u");
    // The left key goes up while the right one still holds Shift: a release all the same.
    EXPECT_EQ(release({ Qt::Key_Shift, Qt::ShiftModifier, {}, 50, shiftLeft }), "\x1b[57441;1:3u");
    EXPECT_EQ(release({ Qt::Key_Shift, Qt::ShiftModifier, {}, 62, shiftRight }), "\x1b[57447;1:3u");

    view.feed("\x1b[=8u"); // no event types: presses only
    EXPECT_EQ(press({ Qt::Key_Shift, Qt::NoModifier, {}, 50, shiftLeft }), "\x1b[57441;2u");
    EXPECT_EQ(release({ Qt::Key_Shift, Qt::ShiftModifier, {}, 50, shiftLeft }), "");
}

TEST_F(KittyKeyboard, AlternateKeysNameTheUsLayoutsKey)
{
    view.feed("\x1b[>5u");
    // Ctrl with the key that types "ф" on a Russian layout is the "a" key on a US one.
    EXPECT_EQ(press({ 0x0444, Qt::ControlModifier, QStringLiteral("\u0444"), keycodeA }),
        "\x1b[1092::97;5u");
    EXPECT_EQ(press({ Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"), keycodeA }), "\x1b[97;5u")
        << "no base-layout key where it is the key itself";
}

TEST(KittyKeyboardEndToEnd, AShellReadsTheKeysBytes)
{
    using ProcessView = FixedCellView<LocalProcessTerminalView>;
    ProcessView view(QSizeF(8, 16), 1.0, QRect(0, 0, 60 * 8 + 15, 10 * 16));
    // Pushes flag 1 as Gemini CLI does, then prints the next seven bytes it reads in hex.
    view.startProcess("/bin/sh", { "-c", "printf '\\033[>1u'; stty raw -echo; od -An -tx1 -N7; sleep 5" });
    ASSERT_TRUE(processEventsUntil([&] { return !view.getTerminal().keyboardFlags().isEmpty(); }));
    QKeyEvent event(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, keycodeC, 0, 0, QStringLiteral("\x03"));
    QCoreApplication::sendEvent(&view, &event);
    const auto screen = [&] {
        std::string text;
        for (int row = 0; row < 3; ++row)
            text += Testing::screenRowText(view, row) + "\n";
        return text;
    };
    EXPECT_TRUE(processEventsUntil([&] { return screen().find("1b 5b 39 39 3b 35 75") != std::string::npos; }))
        << screen();
    view.terminate();
}

} // namespace
} // namespace Marrowick
