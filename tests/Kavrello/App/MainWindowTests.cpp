// Main windows with real shells on the offscreen platform: every workspace kept alive, terminals
// pruned when their panes leave, the terminal close question, the window's claim in the list of
// open windows, and the application's quit, termination and hand-over.
#include "Kavrello/App/KavrelloApplication.h"
#include "Kavrello/Window/KavrelloMainContent.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/App/KavrelloMenuBar.h"
#include "Kavrello/Areas/KavrelloPaneLeaf.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Areas/KavrelloWorkspaceAreaView.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Kavrello/Workspace/KavrelloSessionPersistence.h"
#include "Marrowick/Core/LocalProcess.h"
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/View/LocalProcessTerminalView.h"
#include "Notifications/KavrelloSystemNotifier.h"
#include "Platform/MemoryPressureSource.h"
#include "Terminal/MarrowickView.h"
#include "Terminal/MemoryPressureMonitor.h"
#include "Terminal/TerminalFindBar.h"
#include "Terminal/TerminalFindController.h"
#include "Terminal/TerminalScrollbackSnapshots.h"
#include "Kavrello/Sidebar/KavrelloWorkspacePanelHost.h"
#include "WindowTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/ioctl.h>

namespace Kavrello {
namespace {

using C = KavrelloCommand;
using Testing::processEventsUntil;
using TerminalDomain::TerminalPaneID;
using WindowTesting::WindowFolders;

// A terminal's size as seen from both ends: the grid the emulator draws and the window size the
// kernel reports to the shell. The defaulted comparison covers all four numbers, so a change to
// one end alone makes two sizes unequal.
struct Size {
    std::int64_t cols = 0;
    std::int64_t rows = 0;
    unsigned short ptyCols = 0;
    unsigned short ptyRows = 0;
    bool operator==(const Size&) const = default;
};

// The window structure starts zeroed, so if the ioctl fails the pty numbers read 0 instead of
// garbage. That lets a caller wait for ptyCols above 0 as the sign that the pty has been given a
// real size.
Size sizeOf(Marrowick::LocalProcessTerminalView* view)
{
    winsize window {};
    ioctl(view->process().childfd(), TIOCGWINSZ, &window);
    return { view->getTerminal().cols(), view->getTerminal().rows(), window.ws_col, window.ws_row };
}

class MainWindowTest : public WindowTesting::MainWindowFixture {
protected:
    // Answers null both while the pane has no view and while its view has no shell process yet,
    // which makes it fit for polling in processEventsUntil. Wait for it to be non-null before
    // reading a pid or sending input; the view itself stays owned elsewhere.
    static Marrowick::LocalProcessTerminalView* liveView(KavrelloMainWindow* window, const TerminalPaneID& pane)
    {
        Marrowick::LocalProcessTerminalView* view = store(window).terminalProcesses().view(pane);
        return view != nullptr && view->process().shellPid() > 0 ? view : nullptr;
    }
    // Reads windows.json afresh at each call, so each check sees what is on disk at that moment
    // and not what the application holds in memory. The ids come back in file order, which the
    // comparisons rely on, and a file that can't be opened gives an empty list.
    QList<QUuid> manifest() const
    {
        QFile file(folders.sessionFolder.filePath(QStringLiteral("windows.json")));
        QList<QUuid> ids;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array())
                ids.append(QUuid::fromString(value.toString()));
        }
        return ids;
    }
};

// The right panel's tabs are told apart by their icons: no two draw mostly the same ink.
TEST_F(MainWindowTest, EachRightPanelTabDrawsItsOwnIcon)
{
    KavrelloMainWindow* window = open();
    window->show();
    KavrelloWorkspacePanelHost* host = window->rootView().shellView().rightPanel();
    ASSERT_NE(host, nullptr);
    using WorkspacePanelDomain::WorkspacePanelTab;
    const WorkspacePanelTab tabs[] { WorkspacePanelTab::files, WorkspacePanelTab::search, WorkspacePanelTab::sourceControl, WorkspacePanelTab::worktrees };
    // The pixels that differ from the button's corner, where no glyph reaches.
    const auto ink = [&](WorkspacePanelTab tab) {
        // The button is rendered into an image and flattened row by row, so the same index in two
        // lists means the same pixel, provided both buttons have the same size. The size assertion
        // below checks that before the lists are compared.
        QAbstractButton* button = host->tabButton(tab);
        const QImage image = button->grab().toImage();
        QList<bool> drawn;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                drawn.append(image.pixel(x, y) != image.pixel(0, 0));
        }
        return drawn;
    };
    for (const WorkspacePanelTab a : tabs) {
        for (const WorkspacePanelTab b : tabs) {
            // Skips a tab paired with itself and the mirrored pairs, which leaves six comparisons
            // for the four tabs.
            if (a >= b)
                continue;
            const QList<bool> first = ink(a);
            const QList<bool> second = ink(b);
            ASSERT_EQ(first.size(), second.size());
            int both = 0;
            int either = 0;
            for (qsizetype index = 0; index < first.size(); ++index) {
                // Each bool adds 0 or 1, so these count the pixels inked in both icons and in at
                // least one. Their quotient is the overlap: 30 shared of 60 inked gives 0.5 and
                // passes, 40 of 60 gives about 0.67 and fails. Pixels blank in both count for
                // neither, so a large empty margin can't make two icons look alike or different.
                both += first[index] && second[index];
                either += first[index] || second[index];
            }
            // Two blank buttons would divide by zero below, so a pair without any ink stops the
            // test here.
            ASSERT_GT(either, 0);
            EXPECT_LT(double(both) / either, 0.6) << qPrintable(rawValue(a)) << " and " << qPrintable(rawValue(b)) << " share "
                                                  << both << " of " << either << " inked pixels";
        }
    }
}

// Records the view pointer, the shell's pid and both sizes, switches to a new workspace and back,
// then compares. The same pointer and pid show that the terminal was kept and not rebuilt; the
// same size shows that hiding its workspace did not resize it.
TEST_F(MainWindowTest, ASwitchKeepsEveryShellRunningAtItsSize)
{
    KavrelloMainWindow* window = open();
    const TerminalPaneID first = focusedPane(window);
    // A live shell is not enough here: the size recorded below is the reference for the whole
    // test, so it must not be taken while the pty still reports 0 columns.
    ASSERT_TRUE(processEventsUntil([&] { return liveView(window, first) != nullptr && sizeOf(liveView(window, first)).ptyCols > 0; }));
    Marrowick::LocalProcessTerminalView* view = liveView(window, first);
    const pid_t pid = view->process().shellPid();
    const Size size = sizeOf(view);
    const QUuid firstArea = *store(window).workspaceStore().activeWorkspaceAreaID();

    store(window).perform(C::CreateWorkspaceArea {});
    const TerminalPaneID second = focusedPane(window);
    ASSERT_TRUE(processEventsUntil([&] { return liveView(window, second) != nullptr; }));
    EXPECT_EQ(content(window).areaViewIDs().size(), 2);
    KavrelloWorkspaceAreaView* hidden = content(window).areaView(firstArea);
    EXPECT_FALSE(hidden->isVisible()) << "a hidden workspace neither paints nor takes the mouse";
    EXPECT_EQ(hidden->size(), content(window).size()) << "and keeps its size";
    EXPECT_EQ(view->parentWidget(), hidden->paneLeaf(first)->host()) << "its terminal stays where it was";

    store(window).perform(C::FocusWorkspaceArea { firstArea });
    processEventsUntil([&] { return hidden->isVisible(); });
    EXPECT_EQ(store(window).terminalProcesses().view(first), view);
    EXPECT_EQ(view->process().shellPid(), pid);
    EXPECT_EQ(sizeOf(view), size);
    // Signal 0 delivers nothing and just reports whether the process exists, so 0 means the shell
    // is still there.
    EXPECT_EQ(kill(pid, 0), 0);
}

// A saved window of three workspaces of two panes, the second active; the application restarted
// over it. Returns the saved workspaces.
QList<KavrelloWorkspaceArea> saveThreeWorkspaces(WindowFolders& folders, std::unique_ptr<KavrelloApplication>& application)
{
    // The application and the session coordinator made by the fixture go first, so that neither is
    // still working on the session folder while the saved window is written into it. New ones are
    // made over the same folder once the files are complete.
    application.reset();
    folders.sessions.reset();
    const QUuid id = QUuid::createUuid();
    WorkspaceTesting::StoreFixture saved(id, folders.sessionFolder.path());
    for (int area = 0; area < 3; ++area) {
        saved.store->createWorkspaceArea(QUrl::fromLocalFile(folders.home.path() + u'/'));
        // Each new workspace starts with one pane, and this split gives it the second.
        saved.store->applyTerminalLayoutCommand(TerminalDomain::TerminalLayoutCommand::SplitFocusedPane { TerminalDomain::TerminalSplitAxis::vertical });
    }
    saved.store->activateWorkspaceArea(saved.store->workspaceAreas()[1].id);
    QFile file(KavrelloSessionPersistence::filePath(id, folders.sessionFolder.path()));
    // The same id names this snapshot file and stands in the manifest written below; that is how
    // the restarted application gets from the list of windows to this window's contents. The file
    // is closed before the restart so that its buffered bytes are on disk.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(saved.store->makeSessionSnapshot().encoded()) > 0);
    file.close();
    WindowSessionCoordinator::writeManifest({ id }, folders.sessionFolder.path());
    folders.sessions = std::make_unique<WindowSessionCoordinator>(WindowSessionCoordinator::Options { folders.sessionFolder.path(), false });
    KavrelloApplication::Options options = folders.applicationOptions();
    // A test host restores only when asked to.
    options.arguments = QStringList { QStringLiteral("--uitest-session-restoration") };
    application = std::make_unique<KavrelloApplication>(std::move(options));
    // Returned by value, so the callers can still compare ids and panes after the fixture that
    // made them is gone.
    return saved.store->workspaceAreas();
}

// Checks the two stages of a restore. Right after opening, a single area view exists, that of the
// active workspace. Once events have run and the deferral has ended, all three exist, each saved
// pane has a live shell, and the active workspace is still the one that shows.
TEST_F(MainWindowTest, ARestoredWindowShowsItsActiveWorkspaceFirstAndThenStartsEveryOtherPane)
{
    const QList<KavrelloWorkspaceArea> saved = saveThreeWorkspaces(folders, application);
    KavrelloMainWindow* window = open();
    KavrelloWorkspaceStore& workspaces = store(window).workspaceStore();
    ASSERT_EQ(workspaces.workspaceAreas().size(), 3);
    ASSERT_EQ(workspaces.activeWorkspaceAreaID(), saved[1].id);
    // Has to be checked before any event is processed, because running the event loop is what lets
    // the hidden workspaces be built.
    EXPECT_EQ(content(window).areaViewIDs(), QList<QUuid> { saved[1].id }) << "before the first frame only the active workspace is built";
    EXPECT_TRUE(content(window).defersHiddenAreas());

    ASSERT_TRUE(processEventsUntil([&] { return !content(window).defersHiddenAreas(); }));
    EXPECT_EQ(content(window).areaViewIDs().size(), 3);
    for (const KavrelloWorkspaceArea& area : saved) {
        EXPECT_EQ(workspaces.workspaceArea(area.id)->terminalLayout.panes.keys(), area.terminalLayout.panes.keys()) << "no pane lost";
        for (const TerminalPaneID& pane : area.terminalLayout.panes.keys())
            EXPECT_TRUE(processEventsUntil([&] { return liveView(window, pane) != nullptr; })) << "every pane gets its shell";
        EXPECT_EQ(content(window).areaView(area.id)->isVisible(), area.id == saved[1].id);
    }
}

// Guards the cleanup of scrollback snapshots against taking a pane without a terminal for one that
// was closed. The snapshot is planted for a pane of the third workspace, which is not active, and
// the application ends while that workspace is still deferred.
TEST_F(MainWindowTest, AQuitBeforeHiddenWorkspacesAreBuiltKeepsTheirSavedScrollback)
{
    const QList<KavrelloWorkspaceArea> saved = saveThreeWorkspaces(folders, application);
    const TerminalPaneID hidden = saved[2].terminalLayout.panes.keys().front();
    Terminal::TerminalScrollbackSnapshots::save(QStringLiteral("kept-from-last-time\n"), hidden);
    KavrelloMainWindow* window = open();
    // No events may run between opening the window and this check; otherwise the hidden workspace
    // could be built and the test would no longer cover a quit ahead of it.
    ASSERT_TRUE(content(window).defersHiddenAreas());

    application->terminate();
    const auto kept = Terminal::TerminalScrollbackSnapshots::load(hidden);
    ASSERT_TRUE(kept.has_value()) << "a pane whose terminal was not made yet is still a pane of the session";
    EXPECT_TRUE(kept->contains(QStringLiteral("kept-from-last-time")));
}

// Follows one header through both directions. Removing the pane's process record makes header()
// null at once while the widget is still on its way out; tracking the pane again makes a new
// header that slides in and ends at its full place.
TEST_F(MainWindowTest, APaneHeaderSlidesOutWithItsRecordAndBackInWithANewOne)
{
    KavrelloMainWindow* window = open();
    const TerminalPaneID pane = focusedPane(window);
    ASSERT_TRUE(processEventsUntil([&] { return liveView(window, pane) != nullptr; }));
    KavrelloPaneLeaf* leaf = content(window).areaView(*store(window).workspaceStore().activeWorkspaceAreaID())->paneLeaf(pane);
    ASSERT_NE(leaf, nullptr);
    TerminalProcessStore& records = store(window).terminalProcessStore();
    // Looks for the widget itself among the leaf's direct children, since header() already answers
    // null while the old header is still sliding out and can't tell when it has really gone.
    const auto headerWidget = [&] { return leaf->findChild<ProcessHeaderView*>(QString(), Qt::FindDirectChildrenOnly); };

    records.removeProcesses({ pane });
    EXPECT_EQ(leaf->header(), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return headerWidget() == nullptr; })) << "the header leaves once out of sight";
    EXPECT_EQ(leaf->host()->geometry().top(), 0) << "the terminal takes the header's strip";

    records.ensureTracked(pane);
    ASSERT_NE(leaf->header(), nullptr);
    EXPECT_NE(leaf->headerTransition(), nullptr) << "on screen it slides in";
    ASSERT_TRUE(processEventsUntil([&] { return leaf->headerTransition() == nullptr; }));
    ASSERT_NE(leaf->header(), nullptr);
    // After the transition the header must sit exactly where a header without animation would: at
    // the top, as wide as the leaf, at its minimum height, with no graphics effect left on it and
    // the terminal starting right below.
    EXPECT_EQ(leaf->header()->geometry(), QRect(0, 0, leaf->width(), ProcessHeaderView::minimumHeight));
    EXPECT_TRUE(leaf->header()->isVisible());
    EXPECT_EQ(leaf->header()->graphicsEffect(), nullptr);
    EXPECT_EQ(leaf->host()->geometry().top(), ProcessHeaderView::minimumHeight);
}

TEST_F(MainWindowTest, AHostedTerminalReportsItsTitleAndItsEndToTheWindow)
{
    KavrelloMainWindow* window = open();
    // The split leaves a second pane in the workspace, so that the exit below closes one pane of
    // two and not the last one.
    store(window).perform(C::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    const TerminalPaneID pane = focusedPane(window);
    ASSERT_TRUE(processEventsUntil([&] { return liveView(window, pane) != nullptr; }));
    // Returns a fresh copy of the active workspace's panes at each call, so the polling below sees
    // the changes as they come in.
    const auto panes = [&] { return store(window).workspaceStore().activeWorkspaceArea()->terminalLayout.panes; };

    // The shell's printf turns \033 and \007 into the escape and bell bytes that frame a title
    // sequence and puts its argument in place of %s, giving hosted-title. The closing carriage
    // return is what the Enter key sends.
    store(window).terminalProcesses().sendInput(pane, QStringLiteral("printf '\\033]2;hosted-%s\\007' title\r"));
    EXPECT_TRUE(processEventsUntil([&] { return panes().value(pane).title == QStringLiteral("hosted-title"); }));

    store(window).terminalProcesses().sendInput(pane, QStringLiteral("exit\r"));
    EXPECT_TRUE(processEventsUntil([&] { return !panes().contains(pane); })) << "a shell that ends closes its pane";
}

TEST_F(MainWindowTest, AHostedTerminalReportsEveryTitleAtOnceAndItsExitStatus)
{
    KavrelloMainWindow* window = open();
    store(window).perform(C::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    const TerminalPaneID pane = focusedPane(window);
    ASSERT_TRUE(processEventsUntil([&] { return liveView(window, pane) != nullptr; }));
    Terminal::TerminalProcesses& processes = store(window).terminalProcesses();
    QStringList titles;
    // Two layers because two things can be absent: the outer one is empty until the exit callback
    // has run, the inner one when it ran without an exit code. Waiting on the outer one keeps an
    // exit without a code from looking like no exit.
    std::optional<std::optional<int>> status;
    // The capture copies the callback already installed before the assignment replaces it, and the
    // new one calls that copy. Without the forwarding the window would no longer hear of titles,
    // and the test would watch a window cut off from its terminals.
    processes.callbacks.titleChanged = [&, forward = processes.callbacks.titleChanged](const TerminalPaneID& id, const QString& title) {
        titles.append(title);
        forward(id, title);
    };
    processes.callbacks.exited = [&, forward = processes.callbacks.exited](const TerminalPaneID& id, std::optional<int> code) {
        status = code;
        forward(id, code);
    };

    // Two titles in one go: a host that let titles settle would pass on only the second.
    processes.sendInput(pane, QStringLiteral("printf '\\033]2;first-%s\\007\\033]2;second-%s\\007' t t\r"));
    ASSERT_TRUE(processEventsUntil([&] { return titles.contains(QStringLiteral("second-t")); }));
    EXPECT_TRUE(titles.contains(QStringLiteral("first-t")));

    processes.sendInput(pane, QStringLiteral("exit 3\r"));
    ASSERT_TRUE(processEventsUntil([&] { return status.has_value(); }));
    EXPECT_EQ(*status, 3);
}

// Makes its changes on the workspace store directly and not through perform(), so the focus map
// has to follow the store's own changes. The checks after each change run without processing
// events, which means the map must be up to date when the call returns.
TEST_F(MainWindowTest, TheWindowKeepsItsFocusMapAndFocusInStepWithItsLayout)
{
    KavrelloMainWindow* window = open();
    const auto coordinator = window->rootView().context().focusCoordinator();
    const auto hasPage = [&](const KavrelloFocusTarget& target) { return coordinator->navigationMap().page(target) != nullptr; };
    const TerminalPaneID first = focusedPane(window);
    ASSERT_TRUE(processEventsUntil([&] { return hasPage(KavrelloFocusTarget::terminalPane(first)); })) << "built when the window shows";

    // Changes made straight on the workspace store, as the restore and the panels make them.
    KavrelloWorkspaceStore& workspaces = store(window).workspaceStore();
    // The panel's present state is read and then inverted, so the command is a real change
    // whichever way the panel starts.
    const bool left = workspaces.shellLayout().leftPanel.isVisible;
    workspaces.applyShellLayoutCommand(ShellDomain::ShellLayoutCommand { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { !left } });
    EXPECT_EQ(hasPage(KavrelloFocusTarget::leftPanel()), !left) << "a shell layout change rebuilds the map";

    workspaces.createWorkspaceArea();
    const TerminalPaneID second = focusedPane(window);
    EXPECT_EQ(coordinator->desiredFocus(), KavrelloFocusTarget::terminalPane(second)) << "a new active workspace is reconciled";
    EXPECT_TRUE(hasPage(KavrelloFocusTarget::terminalPane(second)));
    // The map covers the active workspace alone: the pane of the one just left has no page any
    // more, though its terminal lives on.
    EXPECT_FALSE(hasPage(KavrelloFocusTarget::terminalPane(first)));

    // The window coming back to the front hands the keyboard to the focused pane.
    ASSERT_TRUE(processEventsUntil([&] { return liveView(window, second) != nullptr; }));
    // The keyboard is moved off the pane first; otherwise the pane could already have the focus
    // and the check would pass without the activation doing anything. The activation event is then
    // sent straight to the window.
    window->menuBar()->setFocus();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(window, &activate);
    EXPECT_TRUE(processEventsUntil([&] { return liveView(window, second)->hasFocus(); }));
}

// After the split the second pane has the focus. The click moves it to the first, which makes the
// second the earlier entry of the history that the menu then returns to.
TEST_F(MainWindowTest, AClickFocusesItsPaneAndTheHistoryMenuReturnsToTheOneBefore)
{
    KavrelloMainWindow* window = open();
    const TerminalPaneID first = focusedPane(window);
    store(window).perform(C::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    const TerminalPaneID second = focusedPane(window);
    ASSERT_NE(first, second);
    ASSERT_TRUE(processEventsUntil([&] { return liveView(window, first) && liveView(window, second); }));
    const auto coordinator = window->rootView().context().focusCoordinator();

    QTest::mouseClick(liveView(window, first), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(focusedPane(window), first);
    EXPECT_EQ(coordinator->desiredFocus(), KavrelloFocusTarget::terminalPane(first));

    // The History menu lists the panes focused before, the current one marked; choosing the
    // other one goes back to it.
    QMenu* history = window->menus().historyMenu();
    // The signal is emitted by hand so that the menu is filled as it would be on opening, without
    // popping it up.
    Q_EMIT history->aboutToShow();
    const auto entries = store(window).navigationMenuEntries();
    ASSERT_GE(entries.size(), 2);
    QStringList shown;
    QAction* previous = nullptr;
    for (QAction* action : history->actions()) {
        shown.append(action->text());
        for (const auto& entry : entries) {
            // The action is found by its text, because the current entry carries a mark in front
            // of its title and the others show the plain title. If several entries that are not
            // current matched, the last one found would be triggered.
            if (!entry.isCurrent && action->text() == entry.title)
                previous = action;
        }
    }
    for (const auto& entry : entries)
        EXPECT_TRUE(shown.contains(entry.isCurrent ? QStringLiteral("\u25CF ") + entry.title : entry.title)) << entry.title.toStdString();
    ASSERT_NE(previous, nullptr);
    previous->trigger();
    EXPECT_TRUE(processEventsUntil([&] { return focusedPane(window) == second; }));
}

TEST_F(MainWindowTest, TheStoreOpensNewWindowsThroughTheApplication)
{
    KavrelloMainWindow* window = open();
    // The opener may be set some time after the window exists, so the test waits for it; calling
    // an empty std::function would throw.
    ASSERT_TRUE(processEventsUntil([&] { return bool(store(window).windowOpener); }));
    store(window).windowOpener();
    ASSERT_EQ(application->windows().size(), 2);
    EXPECT_NE(application->windows().back(), window);
    EXPECT_TRUE(application->windows().back()->isVisible());
}

TEST_F(MainWindowTest, TheFindCommandOpensTheBarOnTheFocusedPaneAndEscapeClosesIt)
{
    KavrelloMainWindow* window = open();
    // Keyboard focus belongs to the active window, so without this the hasFocus() checks on the
    // search field and the terminal could not succeed.
    QApplication::setActiveWindow(window);
    const TerminalPaneID pane = focusedPane(window);
    ASSERT_TRUE(processEventsUntil([&] { return liveView(window, pane) != nullptr; }));
    Terminal::TerminalProcesses& processes = store(window).terminalProcesses();
    // The shell does the sum, so needle-42 appears in the output but not in the typed command,
    // which shows $((20+22)). Waiting for it therefore waits for the command to have run, and the
    // search has the output line to find, not the echo of the input.
    processes.sendInput(pane, QStringLiteral("echo needle-$((20+22))\r"));
    ASSERT_TRUE(processEventsUntil([&] { return processes.view(pane)->scrollbackSnapshotText(50).contains(QStringLiteral("needle-42")); }));
    // The window's first layout comes as a run of quick resizes, whose last reflow lands once they
    // settle; one that lands after the search changes the columns and drops the hit, as it should.
    ASSERT_TRUE(processEventsUntil([&] { return !processes.view(pane)->inLiveResize(); })) << "the window's layout settles";
    KavrelloPaneLeaf* leaf = content(window).areaView(*store(window).workspaceStore().activeWorkspaceAreaID())->paneLeaf(pane);
    ASSERT_EQ(leaf->findBar(), nullptr);

    store(window).perform(C::OpenTerminalFind {});
    // The find controller is shared by the whole process and keeps the raw id of the pane being
    // searched, so opening the bar on this pane shows there and Escape has to clear it again.
    EXPECT_EQ(Terminal::TerminalFindController::shared().activePaneID(), pane.rawValue);
    Terminal::TerminalFindBar* bar = leaf->findBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(leaf->isActive()) << "the terminal gives up the keyboard while the bar is open";
    EXPECT_TRUE(processEventsUntil([&] { return bar->field()->hasFocus(); }));

    QTest::keyClicks(bar->field(), QStringLiteral("needle-42"));
    EXPECT_TRUE(processEventsUntil([&] { return processes.view(pane)->selectedText() == std::optional<std::string>("needle-42"); }))
        << "the match is highlighted";

    QTest::keyClick(bar->field(), Qt::Key_Escape);
    EXPECT_EQ(Terminal::TerminalFindController::shared().activePaneID(), std::nullopt);
    EXPECT_TRUE(processEventsUntil([&] { return leaf->findBar() == nullptr; }));
    // Both no selection and an empty selection count as the highlight being gone.
    EXPECT_FALSE(processes.view(pane)->selectedText().has_value() && !processes.view(pane)->selectedText()->empty())
        << "the highlight goes with the bar";
    EXPECT_TRUE(leaf->isActive());
    EXPECT_TRUE(processEventsUntil([&] { return processes.view(pane)->hasFocus(); })) << "and the keyboard returns to the terminal";
}

// Covers the two halves of a quit: the shell's process ends, and what it had printed is stored
// under the pane's id for the next launch. The pid is taken beforehand, because the view may not
// be there to ask afterwards.
TEST_F(MainWindowTest, AQuitEndsEveryShellAndKeepsWhatItShowed)
{
    KavrelloMainWindow* window = open();
    const TerminalPaneID pane = focusedPane(window);
    ASSERT_TRUE(processEventsUntil([&] { return liveView(window, pane) != nullptr; }));
    const pid_t pid = liveView(window, pane)->process().shellPid();
    store(window).terminalProcesses().sendInput(pane, QStringLiteral("echo quit-marker-$((6*7))\r"));
    ASSERT_TRUE(processEventsUntil([&] {
        return store(window).terminalProcesses().view(pane)->scrollbackSnapshotText(200).contains(QStringLiteral("quit-marker-42"));
    }));

    application->terminate();
    // The probe fails once the process is gone and its exit has been collected; a child that has
    // ended but was not waited for would still answer. That is why this polls and doesn't check
    // once.
    EXPECT_TRUE(processEventsUntil([&] { return kill(pid, 0) != 0; })) << "the shell ended";
    const auto saved = Terminal::TerminalScrollbackSnapshots::load(pane);
    ASSERT_TRUE(saved.has_value()) << "its scrollback was saved for the next launch";
    EXPECT_TRUE(saved->contains(QStringLiteral("quit-marker-42")));
}

TEST_F(MainWindowTest, MemoryPressureLowersTheScrollbackOfEveryWindow)
{
    KavrelloMainWindow* first = open();
    KavrelloMainWindow* second = open();
    ASSERT_TRUE(processEventsUntil([&] { return liveView(first, focusedPane(first)) && liveView(second, focusedPane(second)); }));
    // Both paths point into the test's home at files that the test doesn't create, so the
    // machine's real memory state is kept out and the one pressure event is the one reported
    // below.
    auto source = std::make_unique<Platform::MemoryPressureSource>(
        Platform::MemoryPressureSource::Options { .pressurePath = folders.home.filePath(QStringLiteral("no-pressure")),
            .meminfoPath = folders.home.filePath(QStringLiteral("no-meminfo")) });
    // Taken before the move, since the monitor owns the source from then on. The pointer is good
    // for as long as the monitor lives.
    Platform::MemoryPressureSource* feed = source.get();
    Terminal::MemoryPressureMonitor monitor(std::move(source));
    KavrelloApplication::installMemoryPressureHandlers(monitor);
    EXPECT_TRUE(monitor.isStarted());

    feed->report(Platform::MemoryPressureLevel::Critical);
    for (KavrelloMainWindow* window : { first, second }) {
        EXPECT_EQ(liveView(window, focusedPane(window))->getTerminal().options().scrollback, 500)
            << "focused panes too: the critical level spares none";
    }
}

// Sets the first window up so that a reveal has two things to change: another workspace is active,
// and within the pane's own workspace the other pane has the focus. The second window is opened
// last and doesn't hold the pane, so the request must find its way to the first.
TEST_F(MainWindowTest, ANotificationRevealsItsPaneInTheWindowThatHoldsIt)
{
    KavrelloMainWindow* first = open();
    const QUuid firstArea = *store(first).workspaceStore().activeWorkspaceAreaID();
    store(first).perform(C::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    const TerminalPaneID pane = focusedPane(first);
    store(first).perform(C::CreateWorkspaceArea {});
    QPointer<KavrelloMainWindow> second = open();
    auto& notifier = Notifications::KavrelloSystemNotifier::shared();
    ASSERT_TRUE(notifier.onRevealPane);

    store(first).perform(C::FocusWorkspaceArea { firstArea });
    const auto& panes = store(first).workspaceStore().activeWorkspaceArea()->terminalLayout.panes;
    const QList<TerminalPaneID> ids = panes.keys();
    // The workspace has two panes, and whichever is not the one to be revealed gets the focus.
    // Were the wanted pane left focused, the focus check after the reveal would hold without any
    // work being done.
    const TerminalPaneID other = ids.front() == pane ? ids.back() : ids.front();
    store(first).workspaceStore().applyTerminalLayoutCommand(TerminalDomain::TerminalLayoutCommand::FocusPane { other });
    store(first).perform(C::FocusWorkspaceArea { store(first).workspaceStore().workspaceAreas().back().id });
    ASSERT_NE(store(first).workspaceStore().activeWorkspaceAreaID(), firstArea);
    notifier.onRevealPane(pane.rawValue);
    EXPECT_EQ(store(first).workspaceStore().activeWorkspaceAreaID(), firstArea) << "the window switched to the pane's workspace";
    EXPECT_EQ(focusedPane(first), pane);
    notifier.onRevealPane(QStringLiteral("no-such-pane")); // ignored

    // Deleting one window must leave the shared notifier's handler in place for the window that
    // remains. The handler is dropped with the last window, since the notifier outlives the
    // application object.
    delete second.data();
    EXPECT_TRUE(notifier.onRevealPane) << "the first window still answers";
    application.reset();
    EXPECT_FALSE(notifier.onRevealPane) << "no window is left to reveal in";
}

// The first workspace is the control: closing the second must end its shell and remove its view,
// while the first, hidden when the close is asked for, keeps its terminal.
TEST_F(MainWindowTest, OnlyThePanesThatLeaveEveryWorkspaceLoseTheirTerminals)
{
    KavrelloMainWindow* window = open();
    const TerminalPaneID first = focusedPane(window);
    ASSERT_TRUE(processEventsUntil([&] { return liveView(window, first) != nullptr; }));
    store(window).perform(C::CreateWorkspaceArea {});
    const QUuid secondArea = *store(window).workspaceStore().activeWorkspaceAreaID();
    const TerminalPaneID second = focusedPane(window);
    ASSERT_TRUE(processEventsUntil([&] { return liveView(window, second) != nullptr; }));
    const pid_t secondPid = liveView(window, second)->process().shellPid();

    store(window).perform(C::CloseWorkspaceArea { secondArea });
    EXPECT_TRUE(processEventsUntil([&] { return store(window).terminalProcesses().view(second) == nullptr; }));
    EXPECT_NE(store(window).terminalProcesses().view(first), nullptr);
    EXPECT_EQ(content(window).areaViewIDs().size(), 1);
    EXPECT_TRUE(processEventsUntil([&] { return kill(secondPid, 0) != 0; })) << "its shell ended";
}

// A move takes the pane out of one workspace and puts it into another. Unless pruning looks at all
// workspaces together, the pane would seem closed in between and lose its shell.
TEST_F(MainWindowTest, APaneMovedToAnotherWorkspaceKeepsItsShell)
{
    KavrelloMainWindow* window = open();
    store(window).perform(C::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    const TerminalPaneID pane = focusedPane(window);
    ASSERT_TRUE(processEventsUntil([&] { return liveView(window, pane) != nullptr; }));
    Marrowick::LocalProcessTerminalView* view = liveView(window, pane);
    const pid_t pid = view->process().shellPid();

    store(window).perform(C::MoveTerminalToNewTab { pane });
    ASSERT_EQ(store(window).workspaceStore().workspaceAreas().size(), 2);
    const QUuid moved = *store(window).workspaceStore().activeWorkspaceAreaID();
    // The condition can't come true, so this just runs events for the given time. It gives any
    // delayed pruning its chance to strike before the view and pid are compared.
    processEventsUntil([] { return false; }, 100);
    EXPECT_EQ(store(window).terminalProcesses().view(pane), view);
    EXPECT_EQ(view->process().shellPid(), pid);
    // The same terminal view now sits in the pane host of the new workspace: it was given a new
    // parent, not made again.
    EXPECT_EQ(view->parentWidget(), content(window).areaView(moved)->paneLeaf(pane)->host());
}

TEST_F(MainWindowTest, ATerminalWithAProgramRunningClosesOnlyWhenConfirmed)
{
    KavrelloMainWindow* window = open();
    // The second pane keeps the workspace in being after the close, so that its list of panes can
    // still be examined at the end.
    store(window).perform(C::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    const TerminalPaneID pane = focusedPane(window);
    ASSERT_TRUE(processEventsUntil([&] { return liveView(window, pane) != nullptr; }));
    store(window).terminalProcesses().sendInput(pane, QStringLiteral("sleep 60\r"));
    // The job is in the foreground from its fork on, but it is named "sleep" only once it has exec'd.
    ASSERT_TRUE(processEventsUntil([&] {
        return store(window).terminalProcesses().foregroundProcessName(pane) == QStringLiteral("sleep");
    }));

    store(window).closeFocusedTerminal();
    QMessageBox* question = content(window).closeConfirmation();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("Close this terminal?"));
    EXPECT_EQ(question->informativeText(), QStringLiteral("\u201Csleep\u201D is still running and will be terminated."));
    // The buttons are found by object name, so their wording can change without touching the test.
    // Cancelling has to leave three things clean: no question, no pending close in the store, and
    // the pane still in the layout.
    question->findChild<QPushButton*>(QStringLiteral("terminal.closeConfirm.cancel"))->click();
    EXPECT_TRUE(processEventsUntil([&] { return content(window).closeConfirmation() == nullptr; }));
    EXPECT_FALSE(store(window).pendingTerminalClose().has_value());
    EXPECT_TRUE(store(window).workspaceStore().activeWorkspaceArea()->terminalLayout.panes.contains(pane));

    // Asks again after the cancel, which also shows that a turned-down close doesn't stop a later
    // one from raising a new question.
    store(window).closeFocusedTerminal();
    question = content(window).closeConfirmation();
    ASSERT_NE(question, nullptr);
    question->findChild<QPushButton*>(QStringLiteral("terminal.closeConfirm.confirm"))->click();
    EXPECT_TRUE(processEventsUntil([&] { return store(window).terminalProcesses().view(pane) == nullptr; }));
    EXPECT_FALSE(store(window).workspaceStore().activeWorkspaceArea()->terminalLayout.panes.contains(pane));
}

// The difference between closing a window and quitting shows in the manifest. The second window,
// closed while the first stays open, is struck from it; the first, closed as the last one, quits
// the application and stays listed.
TEST_F(MainWindowTest, AWindowClosedWhileRunningGivesUpItsSessionAndAQuitKeepsIt)
{
    KavrelloMainWindow* first = open();
    // Held by a QPointer, which turns null when the window is deleted. That is how the test later
    // sees that the confirmed close destroyed the window and didn't merely hide it.
    QPointer<KavrelloMainWindow> second = open();
    const QUuid firstID = first->rootView().context().sessionID();
    const QUuid secondID = second->rootView().context().sessionID();
    EXPECT_NE(firstID, secondID);
    EXPECT_TRUE(first->rootView().context().isLaunchWindow());
    EXPECT_FALSE(second->rootView().context().isLaunchWindow());
    EXPECT_EQ(manifest(), (QList<QUuid> { firstID, secondID }));

    // Two workspaces: closing asks first.
    store(second).perform(C::CreateWorkspaceArea {});
    second->close();
    ASSERT_NE(second->closeConfirmation(), nullptr);
    EXPECT_EQ(second->closeConfirmation()->informativeText(),
        QStringLiteral("This window has 2 workspaces open. Closing it will close all of them."));
    EXPECT_EQ(application->closeConfirmation(), QStringLiteral("window:2"));
    second->closeConfirmation()->findChild<QPushButton*>(QStringLiteral("kavrello.windowCloseConfirm.cancel"))->click();
    processEventsUntil([&] { return second->closeConfirmation() == nullptr; });
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(application->closeConfirmation(), QStringLiteral("none"));

    // The cancelled close must leave the window able to ask again, so the question is raised a
    // second time before it is confirmed.
    second->close();
    second->closeConfirmation()->findChild<QPushButton*>(QStringLiteral("kavrello.windowCloseConfirm.confirm"))->click();
    EXPECT_TRUE(processEventsUntil([&] { return second.isNull(); }));
    EXPECT_EQ(manifest(), QList<QUuid> { firstID });

    // The last window stands for the application: closing it quits (one terminal: no question),
    // and its session stays for the next launch.
    first->close();
    EXPECT_TRUE(application->isQuitting());
    // The last window is still there after its close: the close was turned into a quit of the
    // application, so the window object can be read below without a guard.
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(manifest(), QList<QUuid> { firstID });
    EXPECT_TRUE(QFile::exists(KavrelloSessionPersistence::filePath(firstID, folders.sessionFolder.path())))
        << "the session is written before the shells end";
}

TEST_F(MainWindowTest, QuittingWithTwoTerminalsAsksAndCancellingKeepsEverything)
{
    KavrelloMainWindow* window = open();
    store(window).perform(C::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    ASSERT_TRUE(processEventsUntil([&] { return Terminal::TerminalProcesses::liveTerminalCountOfAllWindows() == 2; }));

    application->requestQuit();
    QMessageBox* question = application->quitConfirmation();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("Quit Tolva?"));
    EXPECT_EQ(question->informativeText(), QStringLiteral("You have 2 terminals open. Quitting will close them all."));
    EXPECT_EQ(application->closeConfirmation(), QStringLiteral("quit:2"));
    question->findChild<QPushButton*>(QStringLiteral("kavrello.quitConfirm.cancel"))->click();
    // Read straight after the click with no events run in between, so cancelling has to take
    // effect within the click itself.
    EXPECT_FALSE(application->isQuitting());
    EXPECT_EQ(application->closeConfirmation(), QStringLiteral("none"));
    EXPECT_EQ(Terminal::TerminalProcesses::liveTerminalCountOfAllWindows(), 2);

    application->requestQuit();
    application->quitConfirmation()->findChild<QPushButton*>(QStringLiteral("kavrello.quitConfirm.quit"))->click();
    EXPECT_TRUE(application->isQuitting());
    // Once quitting, an ending shell closes no pane: the session keeps both.
    EXPECT_TRUE(processEventsUntil([&] { return Terminal::TerminalProcesses::liveTerminalCountOfAllWindows() == 0; }));
    // The shells are gone by now, but their exit reports could still be on the way. Running events
    // a little longer lets a late one arrive, so that a pane closed by it would show in the count
    // below.
    processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(store(window).workspaceStore().activeWorkspaceArea()->terminalLayout.panes.size(), 2);
}

TEST_F(MainWindowTest, SigtermTerminatesWithoutAsking)
{
    KavrelloMainWindow* window = open();
    store(window).perform(C::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    ASSERT_TRUE(processEventsUntil([&] { return Terminal::TerminalProcesses::liveTerminalCountOfAllWindows() == 2; }));
    // Has to come before the raise: the default action of SIGTERM would end the whole test
    // process.
    application->installSignalHandlers();
    raise(SIGTERM);
    // Two terminals are live, which makes an ordinary quit ask first, so a missing question here
    // shows that the signal goes past it. The quit itself is seen through the event loop and not
    // right after raise returns.
    EXPECT_TRUE(processEventsUntil([&] { return application->isQuitting(); }));
    EXPECT_EQ(application->quitConfirmation(), nullptr);
    EXPECT_TRUE(QFile::exists(KavrelloSessionPersistence::filePath(window->rootView().context().sessionID(), folders.sessionFolder.path())));
}

TEST_F(MainWindowTest, ASecondStartHandsOverAndTheRunningOneAnswers)
{
    QTemporaryDir runtime;
    const QString path = runtime.filePath(QStringLiteral("instance"));
    KavrelloMainWindow* window = open();
    // Minimized first so that the hand-over has something visible to do: the window must come back
    // up while the number of windows stays at one.
    window->showMinimized();
    ASSERT_TRUE(application->listenForHandOver(path));
    // Runs on another thread because handOver waits for a reply that this thread gives from its
    // event loop. Called here directly it would hold up the very loop it waits for. The path is
    // captured by value, so the worker has its own copy.
    QFuture<bool> answer = QtConcurrent::run([path] { return KavrelloApplication::handOver(path); });
    ASSERT_TRUE(processEventsUntil([&] { return answer.isFinished(); }));
    EXPECT_TRUE(answer.result());
    EXPECT_EQ(application->windows().size(), 1) << "a window came forward; none was opened";
    EXPECT_FALSE(window->isMinimized());

    // Nothing listens at this path, so the call must come back with false, which tells a starting
    // program to carry on by itself.
    EXPECT_FALSE(KavrelloApplication::handOver(runtime.filePath(QStringLiteral("nobody")), 200)) << "no running tolva: this one starts";
}

} // namespace
} // namespace Kavrello
