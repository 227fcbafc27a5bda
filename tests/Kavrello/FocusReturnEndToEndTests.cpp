// Keys typed after a menu, dialog, toast or bar closes reach the pane that had the keyboard before
// it opened, in the real window on an X display, with real clicks and keys through the X server.
#include "Kavrello/KavrelloMainWindow.h"
#include "Kavrello/Panes/Views/ProcessHeaderView.h"
#include "Notifications/KavrelloInfoToast.h"
#include "Notifications/KavrelloToastCenter.h"
#include "MainWindowFixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QToolButton>

namespace Kavrello {
namespace {

using Kavrello::Testing::anyRow;
using Notifications::KavrelloToastCenter;

class FocusReturn : public Kavrello::Testing::MainWindowFixture {
protected:
    bool key(const char* chord) const { return tool({ QStringLiteral("key"), QString::fromLatin1(chord) }); }
    bool clickAt(QPoint global, int button = 1) const
    {
        return tool({ QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()) })
            && tool({ QStringLiteral("click"), QString::number(button) });
    }
    // Typed text runs in the pane's shell: the keys reached it.
    bool typedTextRuns(int token) const
    {
        if (!tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("echo k$((%1+1))").arg(token) })
            || !key("Return"))
            return false;
        const std::string expected = "k" + std::to_string(token + 1);
        return processEventsUntil([&] {
            const auto* view = focusedView();
            return view != nullptr && anyRow(view->getTerminal(), [&](const std::string& row) { return row == expected; });
        }, 10000);
    }
    static bool noPopup() { return QApplication::activePopupWidget() == nullptr; }
    // The X server sends keys to this window now (Qt may call a window active before that).
    bool hasServerFocus(const QWidget* window) const
    {
        return processEventsUntil([&] {
            const auto focus = Kavrello::Testing::runTool(xdotool, { QStringLiteral("getwindowfocus") }, processEventsUntil);
            return focus && focus->trimmed().toULongLong() == window->winId();
        });
    }
    // Clicks, and presses Escape once a popup shows: a popup may run its own event loop inside the
    // click, so the key goes from a timer that runs there too.
    bool clickThenEscapeThePopup(QPoint global)
    {
        bool escaped = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (noPopup() || escaped)
                return;
            escaped = true;
            QProcess::startDetached(xdotool, { QStringLiteral("key"), QStringLiteral("Escape") });
        });
        watch.start();
        return clickAt(global) && processEventsUntil([&] { return escaped && noPopup(); });
    }
};

TEST_F(FocusReturn, KeysReachThePaneAfterEachTransientCloses)
{
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000)) << "no focused pane with a shell prompt";
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
    ASSERT_TRUE(typedTextRuns(100)) << "keys reach the pane to begin with";

    struct Case {
        const char* name;
        std::function<bool()> openAndClose;
    };
    const Case cases[] = {
        { "a menu of the menu bar, dismissed with Escape",
            [&] {
                QMenu* file = window->findChild<QMenu*>(QStringLiteral("kavrello.menu.file"));
                const QRect title = window->menuBar()->actionGeometry(file->menuAction());
                return clickThenEscapeThePopup(window->menuBar()->mapToGlobal(title.center()));
            } },
        { "the pane menu of the header, dismissed with Escape",
            [&] {
                // A pane shows its header once it has a record, as a shell with integration gives it.
                store().terminalProcessStore().ensureTracked(*store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID);
                ProcessHeaderView* header = nullptr;
                if (!processEventsUntil([&] { return (header = window->findChild<ProcessHeaderView*>()) != nullptr && header->isVisible() && header->y() == 0; }))
                    return false;
                QWidget* button = header != nullptr ? header->menuButton() : nullptr;
                return button != nullptr && clickThenEscapeThePopup(button->mapToGlobal(button->rect().center()));
            } },
        { "the find bar, closed with Escape",
            [&] {
                const auto bar = [&] { return window->findChild<QWidget*>(QStringLiteral("kavrello.terminal.findBar")); };
                return key("ctrl+shift+f") && processEventsUntil([&] { return bar() != nullptr && bar()->isVisible(); }) && key("Escape")
                    && processEventsUntil([&] { return bar() == nullptr || !bar()->isVisible(); });
            } },
        { "a paste confirmation, cancelled with Escape",
            [&] {
                KavrelloToastCenter::shared().confirmPaste(3, [] {});
                QWidget* panel = KavrelloToastCenter::shared().confirmationPanel();
                return panel != nullptr && hasServerFocus(panel) && key("Escape")
                    && processEventsUntil([&] { return KavrelloToastCenter::shared().confirmationPanel() == nullptr; });
            } },
        { "an info toast, closed with its button",
            [&] {
                KavrelloToastCenter::shared().notify(QStringLiteral("Command finished"), QStringLiteral("make"),
                    KavrelloToastCenter::finishedIcon, KavrelloToastCenter::finishedTint(), [] {});
                auto* toast = KavrelloToastCenter::shared().notifyPanel()->findChild<Notifications::KavrelloInfoToast*>();
                return toast != nullptr && processEventsUntil([&] { return toast->appearance() == 1.0; })
                    && clickAt(toast->closeButton()->mapToGlobal(toast->closeButton()->rect().center()))
                    && processEventsUntil([&] { return KavrelloToastCenter::shared().notifyPanel() == nullptr; });
            } },
        { "the quit confirmation, cancelled with Escape",
            [&] {
                // Quitting asks first while two terminals run.
                store().perform(KavrelloCommand::CreateWorkspaceArea {});
                if (!processEventsUntil([&] { return focusedPrompt(); }, 20000) || !key("ctrl+shift+q"))
                    return false;
                return processEventsUntil([&] { return application->quitConfirmation() != nullptr; })
                    && hasServerFocus(application->quitConfirmation()) && key("Escape") && processEventsUntil([&] { return application->quitConfirmation() == nullptr; });
            } },
    };
    int token = 200;
    for (const Case& each : cases) {
        EXPECT_TRUE(each.openAndClose()) << each.name;
        // The pane has the window's keyboard again (its caret shows it), and typed text reaches it.
        const bool focused = processEventsUntil([&] { return focusedView()->hasFocus(); }, 5000);
        if (!focused || !typedTextRuns(token)) {
            ADD_FAILURE() << "keys lost after " << each.name << (focused ? "" : " (the pane lost the focus)");
            // A click gives the pane the keyboard again, so the next case starts as the first did.
            ASSERT_TRUE(click(focusedView()));
            ASSERT_TRUE(typedTextRuns(token + 50));
        }
        token += 100;
    }
}

TEST_F(FocusReturn, EscapeClosesTheShortcutCardThenReachesTheProgram)
{
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000));
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
    ASSERT_TRUE(tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("cat -v") }) && key("Return"));
    QAction* shortcuts = window->findChild<QMenu*>(QStringLiteral("kavrello.menu.help"))->actions().value(0);
    ASSERT_EQ(shortcuts->text(), QStringLiteral("Keyboard Shortcuts"));
    shortcuts->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return store().isShortcutsCheatSheetPresented(); }));
    // The card takes the first Escape; the keyboard is still the program's for the next.
    ASSERT_TRUE(key("Escape"));
    ASSERT_TRUE(processEventsUntil([&] { return !store().isShortcutsCheatSheetPresented(); }));
    // cat -v echoes Escape as ^[ once the line ends.
    ASSERT_TRUE(key("Escape") && key("x") && key("Return"));
    EXPECT_TRUE(processEventsUntil([&] { return anyRow(focusedView()->getTerminal(), [](const std::string& row) { return row == "^[x"; }); }))
        << "the Escape never reached the program";
    EXPECT_FALSE(anyRow(focusedView()->getTerminal(), [](const std::string& row) { return row == "^[^[x"; }))
        << "the Escape that closed the card reached the program too";
}

} // namespace
} // namespace Kavrello
