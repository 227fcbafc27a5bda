// tolva's main window on a real X display (Xvfb, started here): regions found by their
// identifiers, keys typed through the X server reaching the shell, the toolbar toggling both side
// columns, a quit chord asking first while two terminals run, and Ctrl+Tab stepping through the
// workspaces while Ctrl is held.
#include "Kavrello/KavrelloApplication.h"
#include "Kavrello/KavrelloMainWindow.h"
#include "Kavrello/KavrelloRootView.h"
#include "Kavrello/KavrelloShellView.h"
#include "Kavrello/KavrelloToolbar.h"
#include "Kavrello/KavrelloWorkspaceSwitcherOverlay.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Marrowick/Core/LocalProcess.h"
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/View/LocalProcessTerminalView.h"
#include "Shell/ShellChromeButton.h"
// Before the display's helpers: both name a Testing namespace.
#include "Window/WindowTestSupport.h"
#include "VirtualDisplay.h"

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QWindow>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;
using Kavrello::Testing::VirtualDisplay;

std::string rowText(const Marrowick::Terminal& terminal, std::int64_t row)
{
    const Marrowick::BufferLine* line = terminal.line(row);
    if (line == nullptr)
        return {};
    return line->text(true, 0, -1, true, [&terminal](const Marrowick::CharData& cell) {
        return cell.code == 0 ? std::string(" ") : terminal.stringForCharacterCode(cell.code);
    });
}

bool anyRow(const Marrowick::Terminal& terminal, const std::function<bool(const std::string&)>& test)
{
    for (std::int64_t row = 0; row < terminal.rows(); ++row) {
        if (test(rowText(terminal, row)))
            return true;
    }
    return false;
}

class MainWindowEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xvfb.isEmpty() || xdotool.isEmpty())
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/bootstrap installs both)";
        if (access("/bin/bash", X_OK) != 0)
            GTEST_SKIP() << "needs /bin/bash";
        display = std::make_unique<VirtualDisplay>(xvfb);
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        setenv("DISPLAY", display->name().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "KavrelloTests";
        static char* argv[] = { name, nullptr };
        qtApplication = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        folders = std::make_unique<WindowTesting::WindowFolders>();
        application = std::make_unique<KavrelloApplication>(folders->applicationOptions());
        window = application->openWindow();
        window->move(20, 20);
        window->resize(1200, 760);
        window->activateWindow();
        ASSERT_TRUE(processEventsUntil([&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }, 20000));
    }
    void TearDown() override
    {
        application.reset();
        folders.reset();
        qtApplication.reset();
    }

    bool tool(const QStringList& arguments) const { return Kavrello::Testing::runTool(xdotool, arguments, processEventsUntil).has_value(); }
    bool click(const QWidget* widget) const
    {
        const QPoint centre = widget->mapToGlobal(widget->rect().center());
        return tool({ QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()) })
            && tool({ QStringLiteral("click"), QStringLiteral("1") });
    }
    KavrelloStore& store() const { return window->rootView().context().store(); }
    Marrowick::LocalProcessTerminalView* focusedView() const
    {
        const auto pane = store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
        return pane ? store().terminalProcesses().view(*pane) : nullptr;
    }
    bool focusedPrompt() const
    {
        const auto* view = focusedView();
        return view != nullptr && view->hasFocus() && anyRow(view->getTerminal(), [](const std::string& row) { return !row.empty(); });
    }

    QString xvfb;
    QString xdotool;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<QApplication> qtApplication;
    std::unique_ptr<WindowTesting::WindowFolders> folders;
    std::unique_ptr<KavrelloApplication> application;
    KavrelloMainWindow* window = nullptr;
};

TEST_F(MainWindowEndToEnd, RegionsAreFoundByIdentifierAndTheToolbarTogglesBothColumns)
{
    for (const char* identifier : { "kavrello.window", "kavrello.center", "kavrello.toolbar", "kavrello.toolbar.update",
             "kavrello.toolbar.toggleRightPanel" })
        EXPECT_NE(window->findChild<QWidget*>(QString::fromLatin1(identifier)), nullptr) << identifier;
    EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("kavrello.leftPanel")).size(), 2) << "the full column and the rail";
    const auto* right = window->findChild<QWidget*>(QStringLiteral("kavrello.rightPanel"));
    const auto* center = window->findChild<QWidget*>(QStringLiteral("kavrello.center"));
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(center->isVisible());
    EXPECT_EQ(window->objectName(), QStringLiteral("tolva-main"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tolva"));
    EXPECT_GE(window->minimumWidth(), 720);

    const auto leftShown = [&] {
        for (const QWidget* left : window->findChildren<QWidget*>(QStringLiteral("kavrello.leftPanel"))) {
            if (left->isVisible())
                return true;
        }
        return false;
    };
    EXPECT_FALSE(leftShown());
    EXPECT_FALSE(right->isVisible());
    KavrelloToolbar* toolbar = window->rootView().shellView().toolbar();
    const int centreWidth = center->width();

    ASSERT_TRUE(click(toolbar->sidebarButton()));
    EXPECT_TRUE(processEventsUntil(leftShown));
    EXPECT_TRUE(toolbar->sidebarButton()->configuration().isActive);
    ASSERT_TRUE(click(toolbar->rightPanelButton()));
    EXPECT_TRUE(processEventsUntil([&] { return right->isVisible(); }));
    EXPECT_TRUE(toolbar->rightPanelButton()->configuration().isActive);
    EXPECT_LT(center->width(), centreWidth);
    EXPECT_GE(center->width(), 420);

    ASSERT_TRUE(click(toolbar->rightPanelButton()));
    EXPECT_TRUE(processEventsUntil([&] { return !right->isVisible(); }));
    ASSERT_TRUE(click(toolbar->sidebarButton()));
    EXPECT_TRUE(processEventsUntil([&] { return !leftShown(); }));
}

TEST_F(MainWindowEndToEnd, ATypedCommandRunsInThePanesShellAndPrints)
{
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000)) << "no focused pane with a shell prompt";
    const QString id = QString::number(window->winId());
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), id }));
    ASSERT_TRUE(tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("echo $((6*7))") }));
    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("Return") }));
    const Marrowick::Terminal& terminal = focusedView()->getTerminal();
    EXPECT_TRUE(processEventsUntil([&] { return anyRow(terminal, [](const std::string& row) { return row == "42"; }); }, 20000));
}

TEST_F(MainWindowEndToEnd, TheQuitChordAsksFirstWhileTwoTerminalsRun)
{
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000));
    store().perform(KavrelloCommand::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    ASSERT_TRUE(processEventsUntil([&] { return Terminal::TerminalProcesses::liveTerminalCountOfAllWindows() == 2 && focusedPrompt(); }, 20000));
    const QString id = QString::number(window->winId());
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), id }));
    // In a terminal the quit chord takes Shift: Ctrl+Q stays the shell's.
    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("ctrl+shift+q") }));
    ASSERT_TRUE(processEventsUntil([&] { return application->quitConfirmation() != nullptr; }, 10000));
    EXPECT_EQ(application->quitConfirmation()->informativeText(),
        QStringLiteral("You have 2 terminals open. Quitting will close them all."));
    EXPECT_EQ(application->closeConfirmation(), QStringLiteral("quit:2"));
    EXPECT_FALSE(application->isQuitting());
}

TEST_F(MainWindowEndToEnd, CtrlTabStepsThroughTheWorkspacesUntilCtrlGoesUpAndEscapeCancels)
{
    KavrelloWorkspaceStore& workspaces = store().workspaceStore();
    store().perform(KavrelloCommand::CreateWorkspaceArea {});
    store().perform(KavrelloCommand::CreateWorkspaceArea {});
    ASSERT_EQ(workspaces.workspaceAreas().size(), 3);
    const QList<QUuid> ids = workspaces.workspaceAreaIDs();
    store().perform(KavrelloCommand::FocusWorkspaceArea { ids[0] });
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000));
    const QString id = QString::number(window->winId());
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), id }));
    const KavrelloWorkspaceSwitcherOverlay* overlay = window->rootView().shellView().workspaceSwitcher();
    const auto selected = [&] { return workspaces.workspaceSwitcher() ? std::optional(workspaces.workspaceSwitcher()->selectedAreaID) : std::nullopt; };

    ASSERT_TRUE(tool({ QStringLiteral("keydown"), QStringLiteral("ctrl") }));
    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("Tab") }));
    ASSERT_TRUE(processEventsUntil([&] { return selected() == ids[1]; }));
    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("Tab") }));
    ASSERT_TRUE(processEventsUntil([&] { return selected() == ids[2]; }));
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->items().size(), 3);
    EXPECT_EQ(overlay->accessibleDescription(), workspaces.workspaceAreas()[2].title);
    // Every look of the commit fallback finds Ctrl still down: nothing changes however long it is held.
    folders->timers->advance(10'000);
    EXPECT_EQ(selected(), ids[2]);
    EXPECT_EQ(workspaces.activeWorkspaceAreaID(), ids[0]);

    ASSERT_TRUE(tool({ QStringLiteral("keyup"), QStringLiteral("ctrl") }));
    EXPECT_TRUE(processEventsUntil([&] { return workspaces.activeWorkspaceAreaID() == ids[2]; }));
    EXPECT_FALSE(selected());
    EXPECT_FALSE(overlay->isVisible());

    // Escape closes the switcher; the release of Ctrl then changes nothing.
    ASSERT_TRUE(tool({ QStringLiteral("keydown"), QStringLiteral("ctrl") }));
    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("Tab") }));
    ASSERT_TRUE(processEventsUntil([&] { return selected() == ids[0]; }));
    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("Escape") }));
    EXPECT_TRUE(processEventsUntil([&] { return !selected(); }));
    ASSERT_TRUE(tool({ QStringLiteral("keyup"), QStringLiteral("ctrl") }));
    folders->timers->advance(10'000);
    ::Testing::drainPostedEvents();
    EXPECT_EQ(workspaces.activeWorkspaceAreaID(), ids[2]);
    EXPECT_FALSE(overlay->isVisible());
}

} // namespace
} // namespace Kavrello
