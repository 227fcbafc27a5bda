// tolva's main window on a real X display (Xvfb, started here): regions found by their
// identifiers, keys typed through the X server reaching the shell, the toolbar toggling both side
// columns, a quit chord asking first while two terminals run or one runs a program, Ctrl+Tab
// stepping through the workspaces while Ctrl is held, new windows cascading from the active one, a
// narrow pane's header cutting its title with an ellipsis, a pane's branch going with its
// worktree, and a title report request answered with nothing that could reach the
// command line.
#include "Kavrello/App/KavrelloApplication.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Window/KavrelloToolbar.h"
#include "Kavrello/Window/KavrelloWorkspaceSwitcherOverlay.h"
#include "Kavrello/Panes/Views/ProcessHeaderView.h"
#include "Kavrello/Panes/Views/ProcessStatusBarView.h"
#include "Kavrello/Panes/Views/StatusSegment.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Marrowick/Core/LocalProcess.h"
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/View/LocalProcessTerminalView.h"
#include "Shell/ShellChromeButton.h"
#include "Shell/ShellWindowChrome.h"
// Before the display's helpers: both name a Testing namespace.
#include "../Window/WindowTestSupport.h"
#include "../VirtualDisplay.h"
#include "../MainWindowFixture.h"

#include "GitTestSupport/GitTestRepository.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;
using Kavrello::Testing::VirtualDisplay;

using MainWindowEndToEnd = Kavrello::Testing::MainWindowFixture;
using Kavrello::Testing::anyRow;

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

// A program's output that asks for the window's title gets no answer: nothing reaches the shell's
// next command line, which runs as typed.
TEST_F(MainWindowEndToEnd, ATitleReportRequestPutsNothingOnTheCommandLine)
{
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000));
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
    const auto run = [&](const QString& command) {
        return tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), command })
            && tool({ QStringLiteral("key"), QStringLiteral("Return") });
    };
    const Marrowick::Terminal& terminal = focusedView()->getTerminal();
    const auto shows = [&](const std::string& wanted) { return anyRow(terminal, [&](const std::string& row) { return row == wanted; }); };
    ASSERT_TRUE(run(QStringLiteral("printf '\\e]2;EVIL\\a\\e[20t\\e[21t'; echo printed")));
    ASSERT_TRUE(processEventsUntil([&] { return shows("printed"); }, 20000));
    ASSERT_TRUE(run(QStringLiteral("echo next-$((6*7))")));
    EXPECT_TRUE(processEventsUntil([&] { return shows("next-42"); }, 20000));
    EXPECT_FALSE(anyRow(terminal, [](const std::string& row) { return row.find("not found") != std::string::npos; }));
}

// The status bar of a pane in a linked worktree names its branch until the worktree goes, by
// `git worktree remove` or by its folder being deleted; then it names none.
TEST_F(MainWindowEndToEnd, APanesBranchGoesWithItsWorktree)
{
    GitTestSupport::GitTestRepository repository;
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("first"));
    QTemporaryDir place;
    struct Case {
        QString branch;
        std::function<void(const QString& folder)> remove;
    };
    const Case cases[] = {
        { QStringLiteral("removed-by-git"), [&](const QString& folder) { repository.git({ QStringLiteral("worktree"), QStringLiteral("remove"), folder }); } },
        { QStringLiteral("folder-deleted"), [](const QString& folder) { ASSERT_TRUE(QDir(folder).removeRecursively()); } },
    };
    const auto branch = [&]() -> std::optional<QString> {
        for (const ProcessStatusBarView* bar : window->findChildren<ProcessStatusBarView*>()) {
            if (bar->isVisible())
                return bar->branchSegment() ? std::optional(bar->branchSegment()->text()) : std::nullopt;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000));
    for (const Case& each : cases) {
        SCOPED_TRACE(each.branch.toStdString());
        const QString folder = QDir::cleanPath(place.filePath(each.branch));
        repository.git({ QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), QStringLiteral("-b"), each.branch, folder });
        // A plain bash says where it is as a shell's integration would (OSC 7).
        ASSERT_TRUE(tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"),
            QStringLiteral("cd '%1'; printf '\\033]7;file://%s%s\\007' \"$HOSTNAME\" \"$PWD\"").arg(folder) }));
        ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("Return") }));
        ASSERT_TRUE(untilWithTimers([&] { return branch() == each.branch; })) << branch().value_or(QStringLiteral("(none)")).toStdString();

        each.remove(folder);
        EXPECT_TRUE(untilWithTimers([&] { return !branch(); })) << branch().value_or(QStringLiteral("(none)")).toStdString();
    }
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

// A lone pane whose shell runs a program in front: the quit chord asks, naming the program as
// closing the pane does, and Cancel leaves it running. Once the program ends, the idle shell
// quits at once.
TEST_F(MainWindowEndToEnd, TheQuitChordAsksWhileAPaneRunsAProgramAndNamesIt)
{
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000));
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
    const TerminalPaneID pane = *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
    const Terminal::TerminalProcesses& terminals = store().terminalProcesses();
    const auto key = [&](const char* chord) { return tool({ QStringLiteral("key"), QString::fromLatin1(chord) }); };
    const auto type = [&](const char* text) { return tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QString::fromLatin1(text) }); };
    struct Case {
        const char* command;
        const char* program;
        // Typed into the program before the quit; then what ends it.
        const char* typed;
        std::vector<const char*> endingKeys;
    };
    const Case cases[] = {
        { "sleep 300", "sleep", "", { "ctrl+c" } },
        { "top", "top", "", { "q" } },
        { "vim", "vim", "iunsaved words", { "Escape", "colon", "q", "exclam", "Return" } },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.program);
        ASSERT_TRUE(type(each.command) && key("Return"));
        // Named as the user started it, though Debian's vim runs as vim.basic.
        ASSERT_TRUE(processEventsUntil([&] { return terminals.foregroundProcessName(pane).value_or(QString()).startsWith(QString::fromLatin1(each.program)); }, 20000));
        const QString name = QString::fromLatin1(each.program);
        if (*each.typed != 0) {
            ASSERT_TRUE(type(each.typed));
        }
        ASSERT_TRUE(key("ctrl+shift+q"));
        ASSERT_TRUE(processEventsUntil([&] { return application->quitConfirmation() != nullptr; }, 10000)) << "quit without asking";
        EXPECT_EQ(application->quitConfirmation()->informativeText(),
            QStringLiteral("\u201C%1\u201D is still running and will be terminated.").arg(name));
        EXPECT_FALSE(application->isQuitting());
        auto* cancel = application->quitConfirmation()->findChild<QAbstractButton*>(QStringLiteral("kavrello.quitConfirm.cancel"));
        ASSERT_TRUE(processEventsUntil([&] { return cancel->isVisible(); }));
        ASSERT_TRUE(click(cancel));
        ASSERT_TRUE(processEventsUntil([&] { return application->quitConfirmation() == nullptr && focusedView()->hasFocus(); }));
        EXPECT_FALSE(application->isQuitting());
        EXPECT_EQ(terminals.foregroundShownName(pane), name) << "Cancel ended the program";
        // Closing the pane names it the same way.
        store().closeTerminal(pane);
        ASSERT_TRUE(store().pendingTerminalClose().has_value());
        EXPECT_EQ(store().pendingTerminalClose()->processName, name);
        store().cancelPendingTerminalClose();
        for (const char* ending : each.endingKeys)
            ASSERT_TRUE(key(ending));
        ASSERT_TRUE(processEventsUntil([&] { return !terminals.hasForegroundJob(pane); }, 20000));
    }

    ASSERT_TRUE(key("ctrl+shift+q"));
    EXPECT_TRUE(processEventsUntil([&] { return application->isQuitting(); }, 10000));
    EXPECT_EQ(application->quitConfirmation(), nullptr) << "a lone idle shell is not asked about";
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

TEST_F(MainWindowEndToEnd, ANewWindowOpensOffsetFromTheActiveOne)
{
    window->setGeometry(200, 150, 900, 640);
    ASSERT_TRUE(processEventsUntil([&] { return window->pos() == QPoint(200, 150) && window->size() == QSize(900, 640); }));
    window->activateWindow();
    KavrelloMainWindow* second = application->openWindow();
    const QPoint cascaded = window->pos() + QPoint(Shell::ShellWindowChrome::cascadeOffset, Shell::ShellWindowChrome::cascadeOffset);
    ASSERT_TRUE(processEventsUntil([&] { return second->windowHandle() != nullptr && second->windowHandle()->isExposed(); }, 20000));
    EXPECT_TRUE(processEventsUntil([&] { return second->pos() == cascaded; })) << "at " << second->x() << "," << second->y();
    EXPECT_EQ(second->size(), window->size());
}

TEST_F(MainWindowEndToEnd, ANarrowPanesHeaderEndsItsTitleInAnEllipsis)
{
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000));
    const auto pane = *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
    // The title a shell with integration gives a pane running a long command.
    const QString command = QStringLiteral("npm run build -- --watch --verbose --config ./configs/webpack.production.js");
    store().terminalProcessStore().commandStarted(pane, command);
    for (int split = 0; split < 3; ++split)
        store().perform(KavrelloCommand::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    ProcessHeaderView* header = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        header = nullptr;
        for (ProcessHeaderView* each : window->findChildren<ProcessHeaderView*>()) {
            if (each->displayedTitle() == command && each->isVisible() && each->y() == 0)
                header = each;
        }
        // A late report of the shell's own (its prompt's title) can come after the command's on a
        // busy machine: the command is started again, as the next one would be.
        if (header == nullptr)
            store().terminalProcessStore().commandStarted(pane, command);
        return header != nullptr && header->visibleTitle() != command;
    })) << "the pane's title never had to be cut";
    const QString shown = header->visibleTitle();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)) && command.startsWith(shown.chopped(1))) << shown.toStdString();
}

} // namespace
} // namespace Kavrello
