// Chords typed through a real X server reach the binding table as the table says, with the X
// server's own keymap: Shift chords by the key's own symbol, bracket chords by position, Super as
// Meta, Ctrl's release as the switcher's commit.
#include "Kavrello/Keys/KavrelloKeyboardLayout.h"
#include "Kavrello/Keys/KavrelloKeyboardShortcutHub.h"
#include "KeysTestSupport.h"
#include "../VirtualDisplay.h"

#include <QApplication>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using namespace Testing;
using ::Testing::processEventsUntil;

// processEventsUntil is handed over as the way to wait, so the window under test, which lives in
// this same process, can go on handling its X events while the tool runs. An empty result counts
// as failure.
bool xdotool(const QString& executable, const QStringList& arguments)
{
    return runTool(executable, arguments, processEventsUntil).has_value();
}

TEST(TypedChords, RealKeysFindTheTablesActionsInEachContext)
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString xdotoolPath = QStandardPaths::findExecutable("xdotool");
    if (xvfb.isEmpty() || xdotoolPath.isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/bootstrap installs both)";
    // The display has to be up and named in the environment before QApplication is constructed,
    // since Qt picks its platform plugin and connects to the X server there.
    VirtualDisplay display(xvfb);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // locals declared ahead of it.
    int argc = 1;
    char name[] = "KavrelloKeysDisplayTests";
    char* argv[] = { name, nullptr };
    QApplication application(argc, argv);

    KeyPath path;
    KavrelloKeyboardShortcutHub hub(&KavrelloKeyboardLayout::shared());
    QWidget window;
    auto* focus = new KeyRecorder;
    (new QVBoxLayout(&window))->addWidget(focus);
    window.resize(300, 200);
    window.show();
    hub.registerHandler(path.handler)->setWindow(&window);
    focus->setFocus();
    // setFocus() chooses the widget inside the window, while the X server sends keys to whichever
    // window holds its input focus. Both are needed before a typed key can reach the recorder.
    ASSERT_TRUE(xdotool(xdotoolPath, { "windowfocus", "--sync", QString::number(window.winId()) }));
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == focus; }, 10000)) << "no keyboard focus";

    struct Case {
        Target target;
        const char* keys;
        // What the chord should send, without the switcher's commit. An empty list means that the
        // table leaves the chord alone in that context.
        std::vector<std::string> commands;
    };
    const Target terminal = Target::terminalPane(TerminalPaneID("A"));
    const Target editor = Target::editorPanel();
    // The target decides which form counts. Going back is Ctrl+[ in the editor and Ctrl+Shift+[ in
    // a terminal, while Ctrl+P, which has no Shift, finds nothing in a terminal and passes
    // through.
    const Case cases[] = {
        { terminal, "ctrl+shift+p", { "openCommandPalette(files)" } },
        { terminal, "ctrl+alt+shift+p", { "openCommandPalette(commands)" } },
        { terminal, "ctrl+shift+0", { "resetTerminalFontSize" } },
        { terminal, "ctrl+shift+equal", { "adjustTerminalFontSize(1)" } },
        { terminal, "ctrl+shift+bracketleft", { "navigateBack" } },
        { terminal, "ctrl+p", {} },
        { editor, "ctrl+shift+slash", { "toggleShortcutsCheatSheet" } },
        { editor, "ctrl+bracketleft", { "navigateBack" } },
        { editor, "ctrl+shift+bracketright", { "cycleEditorTab(reverse: false)" } },
        { editor, "ctrl+shift+Tab", { "advanceWorkspaceSwitcher(reverse: true)" } },
        { editor, "super+shift+g", { "selectRightWorkspacePanelTab(sourceControl)" } },
        { editor, "super+ctrl+Left", { "resizeFocusedSurface(left)" } },
        { editor, "ctrl+equal", { "adjustEditorFontSize(1)" } },
    };
    for (const Case& c : cases) {
        path.focus(c.target);
        // The result is dropped on purpose: the call clears what came in before, so the comparison
        // below sees this chord's commands alone.
        path.dispatched();
        ASSERT_TRUE(xdotool(xdotoolPath, { "key", "--clearmodifiers", QString::fromLatin1(c.keys) }));
        // Each chord ends with Ctrl's release, which commits the switcher.
        processEventsUntil([&] { return std::count(path.sent->begin(), path.sent->end(), "commitWorkspaceSwitcher") > 0; }, 5000);
        std::vector<std::string> sent = path.dispatched();
        // The commit follows from letting go of Ctrl and not from the chord itself. Taking it out
        // leaves, for Ctrl+Shift+Tab, just the advanceWorkspaceSwitcher command that the table
        // lists.
        std::erase(sent, "commitWorkspaceSwitcher");
        EXPECT_EQ(sent, c.commands) << c.keys;
    }
    // Ctrl+P went on to the focused widget; no chord the table took did.
    EXPECT_EQ(focus->keys, std::vector<int> { Qt::Key_P });
}

} // namespace
} // namespace Kavrello
