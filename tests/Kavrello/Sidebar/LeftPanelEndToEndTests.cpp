// The left panel in tolva's main window on a real X display (Xvfb) with real bash shells: a
// workspace renamed in place by a double click and keys through the X server (the same title
// again is no rename), a workspace of one pane renamed from its row's pencil and still so named
// after a restart, a terminal row's
// close asking first while a program runs, a row's close button closing its own pane or nothing,
// a view made while the panel has focus showing it, and a workspace dragged to the end of the
// list, each checked in the window's store and on screen.
#include "Kavrello/App/KavrelloApplication.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/AgentsNavigator/WorkspaceNavigatorStore.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Panes/TerminalProcessStore.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Kavrello/Window/WorkspaceNavigatorView.h"
#include "Marrowick/View/LocalProcessTerminalView.h"
#include "Terminal/TerminalProcesses.h"
#include "Kavrello/Sidebar/KavrelloTerminalRow.h"
#include "Kavrello/Sidebar/KavrelloWorkspaceRow.h"
#include "Kavrello/Sidebar/KavrelloWorkspaceTabsPanel.h"
// Before the display's helpers: both name a Testing namespace.
#include "../Window/WindowTestSupport.h"
#include "../DisplayApplication.h"
#include "../MainWindowFixture.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QWindow>

#include <gtest/gtest.h>

#include <unistd.h>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;
using Kavrello::Testing::VirtualDisplay;
using C = KavrelloCommand;

class LeftPanelEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xvfb.isEmpty() || xdotool.isEmpty() || access("/bin/bash", X_OK) != 0)
            GTEST_SKIP() << "needs Xvfb, xdotool and bash (scripts/bootstrap installs them)";
        display = std::make_unique<VirtualDisplay>(xvfb);
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        qtApplication = widgetsApplicationOn(*display);
        folders = std::make_unique<WindowTesting::WindowFolders>();
        QFile rc(folders->home.path() + "/.bashrc");
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
        rc.write("PS1='$ '\n");
        rc.close();
        ASSERT_NO_FATAL_FAILURE(start({}));
    }
    // The application and its window, the left panel shown, and a prompt in the pane.
    void start(const QStringList& arguments)
    {
        KavrelloApplication::Options options = folders->applicationOptions();
        options.shell = Terminal::LoginShell::fromEnvironment({ "PATH=/usr/bin:/bin", "HOME=" + folders->home.path().toStdString(), "LANG=C.UTF-8",
                                                                  "SHELL=/bin/bash" },
            folders->home.path().toStdString(), "tester");
        options.arguments = arguments;
        application = std::make_unique<KavrelloApplication>(std::move(options));
        window = application->openWindow();
        window->move(20, 20);
        window->resize(1200, 760);
        ASSERT_TRUE(processEventsUntil([&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }, 20000));
        ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
        store().perform(C::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
        ASSERT_TRUE(processEventsUntil([&] { return panel() && panel()->isVisible(); }));
        waitForPrompt();
    }
    // Quit, then a new start on the session the quit wrote.
    void restart()
    {
        application->requestQuit();
        ASSERT_TRUE(processEventsUntil([&] { return application->isQuitting() || application->quitConfirmation(); }, 20000));
        ASSERT_EQ(application->quitConfirmation(), nullptr) << "an idle shell asks nothing";
        application.reset();
        window = nullptr;
        // The process that held the sessions has ended.
        QFile::remove(folders->sessionFolder.filePath(QStringLiteral("session.lock")));
        folders->sessions = std::make_unique<WindowSessionCoordinator>(WindowSessionCoordinator::Options { folders->sessionFolder.path(), false });
        // A test host restores only when asked to.
        ASSERT_NO_FATAL_FAILURE(start({ QStringLiteral("--uitest-session-restoration") }));
    }
    void TearDown() override
    {
        application.reset();
        folders.reset();
        qtApplication.reset();
    }

    KavrelloStore& store() const { return window->rootView().context().store(); }
    KavrelloWorkspaceTabsPanel* panel() const
    {
        WorkspaceNavigatorView* navigator = window->rootView().shellView().workspaceNavigatorView();
        return navigator ? navigator->tabsPanel() : nullptr;
    }
    const KavrelloWorkspaceArea& active() const { return *store().workspaceStore().activeWorkspaceArea(); }
    Marrowick::LocalProcessTerminalView* view() const
    {
        const auto pane = active().terminalLayout.focusedPaneID;
        return pane ? store().terminalProcesses().view(*pane) : nullptr;
    }
    void waitForPrompt() const
    {
        ASSERT_TRUE(processEventsUntil([&] { return view() != nullptr && !view()->getTerminal().promptMarkRows().empty(); }, 20000));
    }
    bool tool(const QStringList& arguments) const { return Kavrello::Testing::runTool(xdotool, arguments, processEventsUntil).has_value(); }
    bool pointAt(const QWidget* widget, QPoint at) const
    {
        const QPoint global = widget->mapToGlobal(at);
        return tool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()), QString::number(global.y()) });
    }
    // Press, release, press, release: a double click as the X server delivers one.
    bool doubleClick(const QWidget* widget, QPoint at) const
    {
        return pointAt(widget, at) && tool({ QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                                              QStringLiteral("60"), QStringLiteral("1") });
    }
    bool type(const QString& text) const { return tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text }); }
    bool key(const char* chord) const { return tool({ QStringLiteral("key"), QString::fromLatin1(chord) }); }
    bool markedManual(const QUuid& area) const
    {
        return dynamic_cast<WorkspaceNavigatorStore&>(store().workspaceNavigator()).manualTitleAreas().contains(area);
    }
    static void mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton) : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    QString xdotool;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<QApplication> qtApplication;
    std::unique_ptr<WindowTesting::WindowFolders> folders;
    std::unique_ptr<KavrelloApplication> application;
    KavrelloMainWindow* window = nullptr;
};

TEST_F(LeftPanelEndToEnd, RenameInPlaceCloseAsksWhileAProgramRunsAndDragAWorkspaceLast)
{
    // Two panes: the workspace gets its row; a double click on the title edits it in place.
    store().perform(C::SplitTerminal {});
    waitForPrompt();
    const QUuid first = active().id;
    const QString automatic = active().title;
    ASSERT_TRUE(processEventsUntil([&] { return panel()->workspaceRow(first) && panel()->workspaceRow(first)->isVisible(); }));
    KavrelloWorkspaceRow* row = panel()->workspaceRow(first);
    ASSERT_TRUE(doubleClick(row, row->titleRect().center()));
    ASSERT_TRUE(processEventsUntil([&] { return row->editor()->isVisible() && QApplication::focusWidget() == row->editor(); }))
        << "the editor takes the keyboard";
    // The same title again ends the edit without making the title one chosen by hand.
    ASSERT_TRUE(key("Return"));
    ASSERT_TRUE(processEventsUntil([&] { return !panel()->editingAreaID() && !row->editor()->isVisible(); }));
    EXPECT_EQ(active().title, automatic);
    EXPECT_FALSE(markedManual(first)) << "an unchanged title keeps following the workspace's work";

    ASSERT_TRUE(doubleClick(row, row->titleRect().center()));
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == row->editor(); }));
    // The second click's release and the activation of the first leave the editor where it is.
    ASSERT_TRUE(type(QStringLiteral("  build box ")));
    ASSERT_TRUE(key("Return"));
    EXPECT_TRUE(processEventsUntil([&] { return active().title == "build box"; })) << active().title.toStdString();
    EXPECT_TRUE(markedManual(first));
    EXPECT_EQ(row->objectName(), "leftPanel.workspace.build-box");
    EXPECT_EQ(row->displayedTitle(), "BUILD BOX");
    EXPECT_FALSE(row->editor()->isVisible());

    // A program runs in the focused pane: its row's close button asks instead of closing.
    const auto pane = *active().terminalLayout.focusedPaneID;
    view()->send(std::string_view("sleep 600\r"));
    ASSERT_TRUE(processEventsUntil([&] {
        const KavrelloTerminalRow* terminal = panel()->terminalRow(pane.rawValue);
        return terminal && terminal->activity().status == TerminalProcessDomain::ActivityStatus::running
            && store().terminalProcesses().hasForegroundJob(pane);
    }));
    KavrelloTerminalRow* terminal = panel()->terminalRow(pane.rawValue);
    QEnterEvent enterRow(QPointF(5, 5), terminal->mapToGlobal(QPointF(5, 5)), terminal->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(terminal, &enterRow);
    ASSERT_FALSE(terminal->closeButtonRect().isEmpty());
    mouse(terminal, QEvent::MouseButtonPress, terminal->closeButtonRect().center());
    mouse(terminal, QEvent::MouseButtonRelease, terminal->closeButtonRect().center());
    EXPECT_TRUE(processEventsUntil([&] { return store().pendingTerminalClose().has_value(); }));
    EXPECT_TRUE(active().terminalLayout.panes.contains(pane)) << "asked, not closed";
    store().cancelPendingTerminalClose();

    // Three workspaces: the first dragged below every other lands last.
    store().perform(C::CreateWorkspaceArea {});
    store().perform(C::CreateWorkspaceArea {});
    ASSERT_TRUE(processEventsUntil([&] { return store().workspaceStore().workspaceAreas().size() == 3 && panel()->rowFrames().size() == 3; }));
    ASSERT_TRUE(processEventsUntil([&] {
        const auto frames = panel()->rowFrames();
        return std::all_of(frames.begin(), frames.end(), [](const QRectF& frame) { return frame.height() > 0; });
    }));
    row = panel()->workspaceRow(first);
    ASSERT_TRUE(row);
    const QPointF start = row->rect().center();
    double lowest = 0;
    for (const QRectF& frame : panel()->rowFrames())
        lowest = std::max(lowest, frame.bottom());
    const QPointF below = row->mapFrom(panel()->list(), QPointF(start.x(), lowest + 30).toPoint());
    mouse(row, QEvent::MouseButtonPress, start);
    mouse(row, QEvent::MouseMove, start + QPointF(0, 10));
    mouse(row, QEvent::MouseMove, below);
    mouse(row, QEvent::MouseButtonRelease, below);
    EXPECT_TRUE(processEventsUntil([&] { return store().workspaceStore().workspaceAreas().last().id == first; }));
    EXPECT_EQ(store().workspaceStore().workspaceAreas().size(), 3);
}

TEST_F(LeftPanelEndToEnd, ATerminalRowsCloseButtonClosesItsOwnPaneOrNothing)
{
    store().perform(C::SplitTerminal {});
    waitForPrompt();
    const auto focused = *active().terminalLayout.focusedPaneID;
    const auto other = active().terminalLayout.root->paneIDs().constFirst() == focused ? active().terminalLayout.root->paneIDs().constLast()
                                                                                        : active().terminalLayout.root->paneIDs().constFirst();
    ASSERT_NE(other, focused);
    // A record outliving its pane: no layout holds the pane any more, its row is still listed.
    const TerminalDomain::TerminalPaneID gone(QStringLiteral("pane-gone"));
    TerminalProcessStore& processes = store().terminalProcessStore();
    processes.attach({ processes.processes().value(focused), *processes.machines().constFind(focused) }, gone, active().id);
    const auto shownRow = [&](const TerminalDomain::TerminalPaneID& pane) {
        KavrelloTerminalRow* row = panel()->terminalRow(pane.rawValue);
        return row && row->isVisible() ? row : nullptr;
    };
    ASSERT_TRUE(processEventsUntil([&] { return shownRow(gone) && shownRow(other); }));
    // The pointer over a row shows its close button; a click there goes through the X server.
    const auto clickClose = [&](const TerminalDomain::TerminalPaneID& pane) {
        KavrelloTerminalRow* row = shownRow(pane);
        return row && pointAt(row, QPoint(8, row->height() / 2))
            && processEventsUntil([&] { return !row->closeButtonRect().isEmpty(); })
            && pointAt(row, row->closeButtonRect().center()) && tool({ QStringLiteral("click"), QStringLiteral("1") });
    };
    ASSERT_TRUE(clickClose(gone));
    // Then the other pane's own row: once its pane is gone, the click before it was handled too.
    ASSERT_TRUE(clickClose(other));
    ASSERT_TRUE(processEventsUntil([&] { return !active().terminalLayout.panes.contains(other); }));
    EXPECT_TRUE(active().terminalLayout.panes.contains(focused)) << "the focused pane is no row's to close";
    EXPECT_EQ(active().terminalLayout.panes.size(), 1);
}

TEST_F(LeftPanelEndToEnd, AViewMadeWhileTheLeftPanelHasFocusShowsIt)
{
    store().perform(C::FocusTarget { KavrelloFocusTarget::leftPanel() });
    WorkspaceNavigatorView* shown = window->rootView().shellView().workspaceNavigatorView();
    ASSERT_TRUE(processEventsUntil([&] { return shown->isPanelFocused(); }));
    // A view made now, over the same window, learns the focus it did not see move.
    auto shell = std::make_unique<KavrelloShellView>(window->rootView().context());
    ASSERT_TRUE(shell->workspaceNavigatorView());
    EXPECT_TRUE(shell->workspaceNavigatorView()->isPanelFocused());
}

TEST_F(LeftPanelEndToEnd, AWorkspaceOfOnePaneIsRenamedFromItsRow)
{
    const QUuid area = active().id;
    const QString pane = active().terminalLayout.focusedPaneID->rawValue;
    ASSERT_TRUE(processEventsUntil([&] { return panel()->terminalRow(pane) && panel()->terminalRow(pane)->isVisible(); }));
    KavrelloTerminalRow* row = panel()->terminalRow(pane);
    EXPECT_EQ(panel()->workspaceRow(area), nullptr) << "one pane: its row stands for the workspace";

    // The pointer over the row shows the pencil beside the close button.
    ASSERT_TRUE(pointAt(row, QPoint(20, row->height() / 2)));
    ASSERT_TRUE(processEventsUntil([&] { return !row->renameButtonRect().isEmpty(); }));
    ASSERT_TRUE(pointAt(row, row->renameButtonRect().center()));
    ASSERT_TRUE(tool({ QStringLiteral("click"), QStringLiteral("1") }));
    ASSERT_TRUE(processEventsUntil([&] { return row->titleEditor() && QApplication::focusWidget() == row->titleEditor(); }));
    EXPECT_EQ(row->titleEditor()->text(), active().title);
    ASSERT_TRUE(type(QStringLiteral("solo")));
    ASSERT_TRUE(key("Return"));
    EXPECT_TRUE(processEventsUntil([&] { return active().title == "solo"; })) << active().title.toStdString();
    EXPECT_EQ(row->titleEditor(), nullptr);
    // The row that stands for the workspace now reads its new name.
    EXPECT_TRUE(processEventsUntil([&] { return row->accessibleName().startsWith(QStringLiteral("solo · ")); }))
        << row->accessibleName().toStdString();
    EXPECT_EQ(row->shownTitle(), QStringLiteral("solo"));

    // Its menu renames it too.
    QMenu* menu = row->buildContextMenu();
    const QList<QAction*> actions = menu->actions();
    const auto rename = std::find_if(actions.begin(), actions.end(), [](QAction* action) { return action->text() == "Rename Workspace"; });
    ASSERT_NE(rename, actions.end());
    (*rename)->trigger();
    EXPECT_EQ(panel()->editingAreaID(), std::optional(area));
    delete menu;

    // After a restart the row still reads the name the user gave, as the workspace's title does.
    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_EQ(active().id, area);
    EXPECT_EQ(active().title, QStringLiteral("solo"));
    ASSERT_TRUE(processEventsUntil([&] { return panel()->terminalRow(pane) && panel()->terminalRow(pane)->isVisible(); }));
    EXPECT_TRUE(processEventsUntil([&] { return panel()->terminalRow(pane)->shownTitle() == QStringLiteral("solo"); }))
        << panel()->terminalRow(pane)->shownTitle().toStdString();
    EXPECT_TRUE(panel()->terminalRow(pane)->accessibleName().startsWith(QStringLiteral("solo · "))) << panel()->terminalRow(pane)->accessibleName().toStdString();
    EXPECT_TRUE(markedManual(area));
}

} // namespace
} // namespace Kavrello
