// The shortcut handler's steps, in order, on a fake window.
#include "Kavrello/Keys/KavrelloKeyNormalizer.h"
#include "Kavrello/Keys/KavrelloKeyboardShortcutHandler.h"
#include "KeysTestSupport.h"

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using namespace Testing;

// Feeds key events to the handler as the hub would.
struct Keys {
    KeyPath& path;
    KavrelloKeyNormalizer normalizer { nullptr };

    // Events go straight to the handler, with no event loop, shortcut map or widget in between,
    // and the result is whether the handler took the event.
    bool send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
    {
        const QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        return path.handler->handle(event, normalizer.normalize(event));
    }
    bool press(int key, Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false)
    {
        return send(QEvent::KeyPress, key, modifiers, autoRepeat);
    }
};

QString trace()
{
    // The trace is read from the class, not from one path's handler, so a test must read it right
    // after the event it asks about.
    return KavrelloKeyboardShortcutHandler::keyboardShortcutTrace();
}

TEST(KavrelloKeyboardShortcutHandler, ReleasingCtrlCommitsTheSwitcherAndLetsTheEventGo)
{
    KeyPath path;
    Keys keys { path };
    EXPECT_TRUE(keys.press(Qt::Key_Tab, ctrl));
    // The release still carries Ctrl among its modifiers, yet it counts as Ctrl going up: the
    // handler must discount the key being released. The commit is sent, but the event is not
    // taken.
    EXPECT_FALSE(keys.send(QEvent::KeyRelease, Qt::Key_Control, ctrl));
    EXPECT_EQ(path.dispatched(), (std::vector<std::string> { "advanceWorkspaceSwitcher(reverse: false)", "commitWorkspaceSwitcher" }));
    EXPECT_EQ(trace(), "dispatch:commitWorkspaceSwitcher:handled");

    // Shift alone changes the modifiers with Ctrl up; with Ctrl held nothing is sent.
    EXPECT_FALSE(keys.press(Qt::Key_Shift));
    EXPECT_FALSE(keys.send(QEvent::KeyRelease, Qt::Key_Shift, shift));
    EXPECT_FALSE(keys.press(Qt::Key_Shift, ctrl));
    // Two commits for three events: Shift down and Shift up each send one, and the last press,
    // with Ctrl in its modifiers, adds none.
    EXPECT_EQ(path.dispatched(), (std::vector<std::string> { "commitWorkspaceSwitcher", "commitWorkspaceSwitcher" }));
    // A release of any other key is not looked at.
    EXPECT_FALSE(keys.send(QEvent::KeyRelease, Qt::Key_Tab, ctrl));
}

TEST(KavrelloKeyboardShortcutHandler, TheOpenPaletteKeepsCtrlTabForItsModesAndNoSwitcherOpens)
{
    KeyPath path;
    Keys keys { path };
    path.coordinator->paletteWillOpen(std::nullopt);
    EXPECT_FALSE(keys.press(Qt::Key_Tab, ctrl));
    // Qt reports Shift+Tab as Key_Backtab, so the reverse step needs a press of its own here.
    EXPECT_FALSE(keys.press(Qt::Key_Backtab, ctrl | shift));
    EXPECT_TRUE(path.dispatched().empty());
    // Elsewhere the same chord steps through the workspaces.
    path.coordinator->paletteDidClose();
    path.focus(Target::editorPanel());
    EXPECT_TRUE(keys.press(Qt::Key_Tab, ctrl));
    EXPECT_EQ(path.dispatched(), (std::vector<std::string> { "advanceWorkspaceSwitcher(reverse: false)" }));
}

TEST(KavrelloKeyboardShortcutHandler, CtrlShiftLExportsTheDiagnosticsInEveryContext)
{
    KeyPath path;
    Keys keys { path };
    for (const Target& target : { Target::terminalPane(TerminalPaneID("A")), Target::editorPanel(), Target::rightPanel() }) {
        path.focus(target);
        EXPECT_TRUE(keys.press(Qt::Key_L, ctrl | shift));
        EXPECT_EQ(trace(), "diagExport:diag-20250101-120000.jsonl");
    }
    // Alt on top of the chord exports as well, still with the right panel focused by the loop's
    // last pass: three exports plus this one make four.
    EXPECT_TRUE(keys.press(Qt::Key_L, ctrl | alt | shift));
    EXPECT_EQ(path.diagnostics->exports.size(), 4u);
    // Each export says where the file went.
    EXPECT_EQ(path.toasts->calls, Calls(4, "file Diagnostics exported: /tmp/tolva-logs/diag-20250101-120000.jsonl"));

    // The fake notes an export before it fails, so this attempt counts as the fifth export below.
    path.diagnostics->failure = QStringLiteral("No space left on device");
    path.toasts->calls.clear();
    EXPECT_TRUE(keys.press(Qt::Key_L, ctrl | shift));
    EXPECT_EQ(trace(), "diagExport:failed:No space left on device");
    EXPECT_EQ(path.toasts->calls, Calls { "failed Diagnostics not exported: No space left on device" });

    // Ctrl+L in the editor is its binding.
    path.focus(Target::editorPanel());
    EXPECT_TRUE(keys.press(Qt::Key_L, ctrl));
    // This is the test's first look at the bus, so the single entry also shows that none of the
    // five exports was sent as a command.
    EXPECT_EQ(path.dispatched(), std::vector<std::string> { "openGoToLine" });
    EXPECT_EQ(path.diagnostics->exports.size(), 5u);
}

TEST(KavrelloKeyboardShortcutHandler, ResizeModeTakesTheArrowsUntilAnotherKey)
{
    KeyPath path;
    Keys keys { path };
    path.focus(Target::editorPanel());
    EXPECT_TRUE(keys.press(Qt::Key_R, ctrl));
    EXPECT_TRUE(path.handler->isResizeModeActive());
    EXPECT_EQ(trace(), "resizeMode:active");
    EXPECT_TRUE(keys.press(Qt::Key_Left));
    EXPECT_TRUE(keys.press(Qt::Key_Down));
    // The export comes first and leaves the mode on.
    EXPECT_TRUE(keys.press(Qt::Key_L, ctrl | shift));
    EXPECT_TRUE(path.handler->isResizeModeActive());
    // The toggle pressed again is taken but does not end the mode: the Up after it still resizes.
    EXPECT_TRUE(keys.press(Qt::Key_R, ctrl));
    EXPECT_TRUE(keys.press(Qt::Key_Up));
    EXPECT_TRUE(keys.press(Qt::Key_Escape));
    EXPECT_EQ(trace(), "resizeMode:cancel");
    EXPECT_FALSE(path.handler->isResizeModeActive());
    EXPECT_FALSE(keys.press(Qt::Key_Escape));
    EXPECT_EQ(path.dispatched(),
        (std::vector<std::string> { "resizeFocusedSurface(left)", "resizeFocusedSurface(down)", "resizeFocusedSurface(up)" }));

    // A chord ends the mode and still does its work; a plain key ends it and goes on.
    EXPECT_TRUE(keys.press(Qt::Key_R, ctrl));
    EXPECT_TRUE(keys.press(Qt::Key_Left, meta | ctrl));
    EXPECT_FALSE(path.handler->isResizeModeActive());
    EXPECT_TRUE(keys.press(Qt::Key_R, ctrl));
    EXPECT_FALSE(keys.press(Qt::Key_Left, shift));
    EXPECT_FALSE(path.handler->isResizeModeActive());
    // Two presses of Left, one resize: Meta+Ctrl+Left does its own work after ending the mode,
    // while Shift+Left only ends it.
    EXPECT_EQ(path.dispatched(), std::vector<std::string> { "resizeFocusedSurface(left)" });
}

TEST(KavrelloKeyboardShortcutHandler, OnlyTheExactToggleOfTheContextStartsResizeMode)
{
    KeyPath path;
    Keys keys { path };
    path.focus(Target::editorPanel());
    for (Qt::KeyboardModifiers modifiers : { ctrl | shift, ctrl | alt, meta | ctrl })
        keys.press(Qt::Key_R, modifiers);
    // Whether the three presses are taken is left open; what counts is that none starts the mode.
    // Ctrl+Shift+R, which does nothing for the mode here, is the chord that starts it in a
    // terminal below.
    EXPECT_FALSE(path.handler->isResizeModeActive());

    // A terminal keeps Ctrl+R (reverse search); its toggle has Shift.
    path.focus(Target::terminalPane(TerminalPaneID("A")));
    EXPECT_FALSE(keys.press(Qt::Key_R, ctrl));
    EXPECT_FALSE(path.handler->isResizeModeActive());
    EXPECT_TRUE(keys.press(Qt::Key_R, ctrl | shift));
    EXPECT_TRUE(path.handler->isResizeModeActive());
}

TEST(KavrelloKeyboardShortcutHandler, EscapeClosesAnOpenCheatSheetEvenInATerminal)
{
    KeyPath path;
    Keys keys { path };
    path.focus(Target::terminalPane(TerminalPaneID("A")));
    EXPECT_FALSE(keys.press(Qt::Key_Escape));
    path.store->cheatSheet = true;
    EXPECT_TRUE(keys.press(Qt::Key_Escape, shift));
    EXPECT_EQ(trace(), "cheatSheet:close");
    // The command is a toggle, so sending it with no sheet open would open one. The recording bus
    // does not clear the fake's flag.
    EXPECT_EQ(path.dispatched(), std::vector<std::string> { "toggleShortcutsCheatSheet" });
}

TEST(KavrelloKeyboardShortcutHandler, RepeatsSkipTheTableButNotTheSpecialKeys)
{
    KeyPath path;
    Keys keys { path };
    // FakeStore gives out a terminal layout only while an area is active, so both fields are set
    // to make pane A the focused one.
    path.store->active = QUuid::createUuid();
    path.store->focusedPane = TerminalPaneID("A");
    path.focus(Target::terminalPane(TerminalPaneID("A")));
    EXPECT_TRUE(keys.press(Qt::Key_T, ctrl | shift));
    // Holding the chord down must not create an area per repeat, so the repeat is refused and the
    // list below has one entry.
    EXPECT_FALSE(keys.press(Qt::Key_T, ctrl | shift, true));
    EXPECT_EQ(path.dispatched(), std::vector<std::string> { "createWorkspaceArea" });

    EXPECT_TRUE(keys.press(Qt::Key_Backspace, alt));
    EXPECT_TRUE(keys.press(Qt::Key_Backspace, alt, true));
    EXPECT_TRUE(keys.press(Qt::Key_Backspace, alt, true));
    // One press and two repeats make three calls. Only these entries are counted, so other calls
    // in the store's list do not matter.
    EXPECT_EQ(std::count(path.store->calls.begin(), path.store->calls.end(), "specialKey " + std::to_string(Qt::Key_Backspace) + " A"), 3);
}

TEST(KavrelloKeyboardShortcutHandler, TracesEachEventItSees)
{
    KeyPath path;
    Keys keys { path };
    path.focus(Target::editorPanel());
    EXPECT_FALSE(keys.press(Qt::Key_X));
    EXPECT_EQ(trace(), QStringLiteral("root:6:%1:none").arg(Qt::Key_X));
    EXPECT_FALSE(keys.press(Qt::Key_J, ctrl | shift | alt | meta));
    // The flags carry no order of their own, so the order of the names in the trace is the
    // handler's.
    EXPECT_EQ(trace(), QStringLiteral("root:6:%1:shift+control+alt+meta").arg(Qt::Key_J));
}

} // namespace
} // namespace Kavrello
