// Keys typed after a menu, dialog, toast or bar closes reach the pane that had the keyboard before
// it opened, and only that pane looks focused (its caret, its left-panel row), in the real window
// on an X display, with real clicks and keys through the X server.
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Panes/Views/ProcessHeaderView.h"
#include "Kavrello/Window/WorkspaceNavigatorView.h"
#include "Marrowick/View/CaretView.h"
#include "Notifications/KavrelloInfoToast.h"
#include "Notifications/KavrelloToastCenter.h"
#include "Terminal/PasteTerminalView.h"
#include "Kavrello/Sidebar/KavrelloTerminalRow.h"
#include "Kavrello/Sidebar/KavrelloWorkspaceTabsPanel.h"
#include "../MainWindowFixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;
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
    // click, so the key goes from a timer that runs there too. Done once the popup is gone and the
    // key is up again: the popup closes at the press, and an Escape still held down when the next
    // one is typed (xdotool waiting for the processor on a busy machine) swallows that press.
    bool clickThenEscapeThePopup(QPoint global)
    {
        QProcess escape;
        bool escaped = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (noPopup() || escaped)
                return;
            escaped = true;
            escape.start(xdotool, { QStringLiteral("key"), QStringLiteral("Escape") });
        });
        watch.start();
        return clickAt(global) && processEventsUntil([&] { return escaped && escape.state() == QProcess::NotRunning && noPopup(); }, 20000)
            && escape.exitStatus() == QProcess::NormalExit && escape.exitCode() == 0;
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

// How far apart two colours are, by their largest channel difference.
int colourDistance(const QColor& a, const QColor& b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
}

class PaneFocusShown : public FocusReturn {
protected:
    using PaneID = TerminalDomain::TerminalPaneID;

    QList<PaneID> panes() const { return store().workspaceStore().activeWorkspaceArea()->terminalLayout.panes.keys(); }
    Terminal::PasteTerminalView* view(const PaneID& pane) const { return store().terminalProcesses().view(pane); }
    bool ready(const PaneID& pane) const
    {
        const Terminal::PasteTerminalView* each = view(pane);
        return each != nullptr && each->isVisible() && each->useMetalRenderer()
            && anyRow(each->getTerminal(), [](const std::string& row) { return !row.empty(); });
    }
    // What the X server shows in the middle of a pane's caret cell: the caret's colour where the
    // focused block is drawn, the pane's background inside the hollow box of an unfocused caret.
    QColor caretCentre(const PaneID& pane) const
    {
        const Terminal::PasteTerminalView* each = view(pane);
        const QPoint centre = each->mapTo(window, each->caretView()->geometry().center());
        const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
        return shot.pixelColor(centre * shot.devicePixelRatio());
    }
    bool drawsFocusedCaret(const PaneID& pane) const { return colourDistance(caretCentre(pane), view(pane)->themedCaretColor) < 40; }
    bool drawsHollowCaret(const PaneID& pane) const
    {
        return colourDistance(caretCentre(pane), view(pane)->nativeBackgroundColor()) < 40;
    }
    // Exactly the pane with the keyboard draws the focused caret; every other pane the hollow one.
    bool onlyFocusedCaret(const PaneID& focused) const
    {
        for (const PaneID& pane : panes()) {
            if (pane == focused ? !drawsFocusedCaret(pane) : !drawsHollowCaret(pane))
                return false;
        }
        return true;
    }
    const KavrelloTerminalRow* row(const PaneID& pane) const
    {
        const WorkspaceNavigatorView* navigator = window->rootView().shellView().workspaceNavigatorView();
        return navigator && navigator->tabsPanel() ? navigator->tabsPanel()->terminalRow(pane.rawValue) : nullptr;
    }
    // The one left-panel row drawn focused is the pane's.
    bool onlyFocusedRow(const PaneID& focused) const
    {
        for (const PaneID& pane : panes()) {
            const KavrelloTerminalRow* each = row(pane);
            if (each == nullptr || each->isFocused() != (pane == focused))
                return false;
        }
        return true;
    }
    QString describe() const
    {
        QStringList parts;
        for (const PaneID& pane : panes()) {
            parts << QStringLiteral("%1: keys %2 caret %3 row %4")
                         .arg(pane.rawValue.left(8), view(pane)->hasFocus() ? QStringLiteral("yes") : QStringLiteral("no"),
                             caretCentre(pane).name(), row(pane) && row(pane)->isFocused() ? QStringLiteral("focused") : QStringLiteral("-"));
        }
        return parts.join(u"; ");
    }
};

TEST_F(PaneFocusShown, OnlyThePaneWithTheKeyboardLooksFocusedAfterClicksAndAfterAClose)
{
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000)) << "no focused pane with a shell prompt";
    store().perform(KavrelloCommand::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
    // Three panes, split with the terminal's own chord.
    ASSERT_TRUE(key("ctrl+shift+d"));
    ASSERT_TRUE(processEventsUntil([&] { return panes().size() == 2 && focusedPrompt(); }, 20000));
    ASSERT_TRUE(key("ctrl+shift+d"));
    ASSERT_TRUE(processEventsUntil([&] { return panes().size() == 3 && focusedPrompt(); }, 20000));
    for (const PaneID& pane : panes()) {
        // Each pane gets a header (a record), as a shell with its integration gives it.
        store().terminalProcessStore().ensureTracked(pane);
        ASSERT_TRUE(processEventsUntil([&] { return ready(pane) && row(pane) != nullptr; }, 30000)) << "a pane drawing with GL";
    }

    // A real click on each pane in turn: its caret alone is drawn focused, its row alone highlighted.
    QList<PaneID> order = panes();
    std::ranges::sort(order, [&](const PaneID& a, const PaneID& b) { return view(a)->mapTo(window, QPoint()).x() < view(b)->mapTo(window, QPoint()).x(); });
    for (const int index : { 0, 2, 1 }) {
        const PaneID pane = order[index];
        ASSERT_TRUE(click(view(pane)));
        EXPECT_TRUE(processEventsUntil([&] { return view(pane)->hasFocus() && onlyFocusedCaret(pane); }))
            << "after a click on pane " << index << ": " << describe().toStdString();
        EXPECT_TRUE(onlyFocusedRow(pane)) << describe().toStdString();
    }

    // The middle pane has the keyboard; the right one had it before. Closing the middle one with
    // its header's close button leaves the keyboard in one pane, and that pane looks focused.
    const auto header = [&](const PaneID& pane) -> ProcessHeaderView* {
        for (ProcessHeaderView* each : window->findChildren<ProcessHeaderView*>()) {
            if (each->isVisible() && each->inputs().dto.paneID == pane.rawValue)
                return each;
        }
        return nullptr;
    };
    ProcessHeaderView* closing = header(order[1]);
    ASSERT_NE(closing, nullptr);
    const QPoint over = closing->mapToGlobal(closing->rect().center());
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(over.x()), QString::number(over.y()) }));
    ASSERT_TRUE(processEventsUntil([&] { return closing->isCloseShown(); }));
    ASSERT_TRUE(clickAt(closing->closeButton()->mapToGlobal(closing->closeButton()->rect().center())));
    ASSERT_TRUE(processEventsUntil([&] { return panes().size() == 2; }));
    PaneID typing;
    ASSERT_TRUE(processEventsUntil([&] {
        for (const PaneID& pane : panes()) {
            if (view(pane)->hasFocus())
                typing = pane;
        }
        return !typing.rawValue.isEmpty();
    })) << "no pane has the keyboard after the close";
    EXPECT_TRUE(processEventsUntil([&] { return onlyFocusedRow(typing) && onlyFocusedCaret(typing); })) << describe().toStdString();
    EXPECT_EQ(store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID, typing);
}

} // namespace
} // namespace Kavrello
