/*
 * Checks the widget that hosts a pane's terminal view: how its coordinator filters title and
 * folder reports, and what happens to the view and its shell as hosts come and go. The coordinator
 * tests use a bare view, a hand-moved scheduler for titles and the event queue for folders, so
 * they decide when a report may arrive. The host tests run real shells. A registry keeps view and
 * shell under the pane ID, while a host borrows the view as its child, acts as its process
 * delegate and gives it back when destroyed.
 */
#include "Terminal/MarrowickView.h"

#include "../Marrowick/View/ViewTestSupport.h"
#include "TerminalPaneFixture.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace Terminal {
namespace {

using TerminalTest::PaneRegistry;
using TerminalTest::processGone;

MarrowickView::Configuration paneConfiguration(const QString& pane, const QString& folder)
{
    MarrowickView::Configuration configuration;
    configuration.id = TerminalPaneID(pane);
    configuration.cwd = QUrl::fromLocalFile(folder);
    return configuration;
}

TEST(MarrowickView, TitlesReachTheApplicationOnlyOnceSettled)
{
    // The bursts share one coordinator, so its last delivered title carries over from case to case
    // and their order matters.
    TerminalTest::TemporarySettings settings;
    PasteTerminalView view(settings.store);
    Marrowick::Testing::ManualScheduler scheduler;
    MarrowickView::Coordinator coordinator(scheduler);
    QStringList titles;
    coordinator.onTitleChange = [&](const QString& title) { titles.append(title); };

    // The second case repeats the "c" that the first delivered and so reports nothing. In the last
    // one the title returns to "A" before "B" has settled, so "B" is never seen. "A" itself is
    // reported because the last delivered title is "d".
    const std::vector<std::pair<std::vector<std::string>, QStringList>> cases {
        { { "a", "b", "c" }, { "c" } },
        { { "c" }, {} },
        { { "d", "d" }, { "d" } },
        { { "A", "B", "A" }, { "A" } },
    };
    for (const auto& [burst, expected] : cases) {
        titles.clear();
        for (const std::string& title : burst) {
            coordinator.setTerminalTitle(view, title);
            scheduler.advanceMs(100);
        }
        // Titles in a burst are 100 ms apart and the last one gets 350 ms in total. The settling
        // time must therefore lie above 100 ms, or "a" would get through, and must not exceed 350
        // ms.
        scheduler.advanceMs(250);
        EXPECT_EQ(titles, expected) << burst.front();
    }
}

TEST(MarrowickView, DirectoryReportsSetTheViewsFolderAndReportChangesOnce)
{
    TerminalTest::TemporarySettings settings;
    PasteTerminalView view(settings.store);
    Marrowick::Testing::ManualScheduler scheduler;
    MarrowickView::Coordinator coordinator(scheduler);
    QList<QUrl> folders;
    coordinator.onCwdChange = [&](const QUrl& url) { folders.append(url); };

    // The first report is decoded and tidied to "/Users/a b/c", its host name dropped. The
    // relative path is ignored, the third names the folder already set, and "/tmp/x/.." becomes
    // "/tmp". Four reports thus make two changes.
    for (const char* report : { "file://host/Users/a%20b/./c", "relative/dir", "/Users/a b/c", "/tmp/x/.." })
        coordinator.hostCurrentDirectoryUpdate(view, std::string(report));
    // A report without a folder neither counts as a change nor clears the folder: the view still
    // holds "/tmp" at the end.
    coordinator.hostCurrentDirectoryUpdate(view, std::nullopt);
    EXPECT_TRUE(folders.isEmpty()) << "delivered after the report returns";
    // Folder changes wait in the event queue, not on the scheduler, so draining posted events
    // delivers them without moving the clock.
    Testing::drainPostedEvents();
    EXPECT_EQ(folders, QList<QUrl>({ QUrl::fromLocalFile("/Users/a b/c"), QUrl::fromLocalFile("/tmp") }));
    EXPECT_EQ(view.currentCwd, QUrl::fromLocalFile("/tmp"));
}

TEST(MarrowickView, AHostReportingAtOnceDeliversEveryChangeWithinTheReport)
{
    TerminalTest::TemporarySettings settings;
    PasteTerminalView view(settings.store);
    Marrowick::Testing::ManualScheduler scheduler;
    MarrowickView::Coordinator coordinator(scheduler);
    coordinator.reportsAtOnce = true;
    QStringList titles;
    QList<QUrl> folders;
    coordinator.onTitleChange = [&](const QString& title) { titles.append(title); };
    coordinator.onCwdChange = [&](const QUrl& url) { folders.append(url); };

    // The clock stands still throughout this loop, so whatever arrives was delivered inside the
    // call itself.
    for (const char* title : { "a", "b", "b", "c" })
        coordinator.setTerminalTitle(view, title);
    EXPECT_EQ(titles, QStringList({ "a", "b", "c" })) << "no settling; a repeat is still one report";
    coordinator.hostCurrentDirectoryUpdate(view, std::string("/tmp"));
    coordinator.hostCurrentDirectoryUpdate(view, std::string("/tmp"));
    EXPECT_EQ(folders, QList<QUrl> { QUrl::fromLocalFile("/tmp") });
    // Moves the clock and drains the queue, the two ways a late report could come, to show that
    // reporting at once leaves no second delivery behind.
    scheduler.advanceMs(1000);
    Testing::drainPostedEvents();
    EXPECT_EQ(titles.size(), 3) << "nothing is left to come later";
    EXPECT_EQ(folders.size(), 1);
}

TEST(MarrowickView, AHostShowsTheRegistrysViewAndDestroyingItNeverEndsTheShell)
{
    PaneRegistry panes;
    QMainWindow window;
    // Must come before the first host is made: that host gets no registry argument and looks it up
    // through its parent window.
    TerminalProcessesEnvironmentKey::setValue(&window, &panes.processes);
    auto* central = new QWidget(&window);
    window.setCentralWidget(central);
    window.resize(800, 500);
    window.show();

    int clicks = 0;
    MarrowickView::Configuration first = paneConfiguration("P1", panes.home.path());
    first.onFocusAdopted = [&] { ++clicks; };
    auto* host = new MarrowickView(first, central);
    EXPECT_EQ(host->processes(), &panes.processes) << "found in the window's environment";
    PasteTerminalView* view = host->terminalView();
    ASSERT_EQ(view, panes.processes.view("P1"));
    EXPECT_EQ(view->parentWidget(), host);
    const pid_t shell = panes.shellOf("P1");
    EXPECT_EQ(view->processDelegate(), &host->coordinator());
    // Sent straight to the view rather than to the host, as the view is the widget under the mouse
    // and the host has to hear of the click through it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &press);
    EXPECT_EQ(clicks, 1) << "a click into the terminal reaches the host's callback";

    // Another tab shows the same pane: the view moves, the shell stays.
    auto* other = new MarrowickView(paneConfiguration("P1", "/"), central);
    // The pane ID alone decides which view is shown. The different folder "/" in this
    // configuration does not start a second shell.
    EXPECT_EQ(other->terminalView(), view);
    EXPECT_EQ(view->parentWidget(), other);
    // The host is destroyed after it has lost the view, so its cleanup must check that the view is
    // still its own child before letting go of it.
    delete host;
    EXPECT_EQ(view->parentWidget(), other) << "the old host leaves a view it no longer holds";

    // The window goes with its hosts: the view is given back first.
    std::optional<std::optional<int>> exited;
    MarrowickView::Configuration configuration = paneConfiguration("P1", "/");
    // The outer optional tells whether the callback ran at all, the inner one whether it came with
    // an exit status.
    configuration.onExit = [&](std::optional<int> status) { exited = status; };
    other->update(configuration);
    // Deleting the parent deletes the host in it, and Qt would delete the view too if it were
    // still a child of the host. The view has to be unparented before that point for the
    // registry's pointer to stay valid.
    delete central;
    ASSERT_EQ(panes.processes.view("P1"), view);
    EXPECT_EQ(view->parentWidget(), nullptr);
    // With no host left, the registry itself hears the process events again, so an exit in between
    // would not go to a destroyed coordinator.
    EXPECT_EQ(view->processDelegate(), &panes.processes);
    EXPECT_EQ(panes.processes.processID("P1"), shell);
    EXPECT_FALSE(processGone(shell));

    // A new host picks the same shell up again and hears its end.
    auto* again = new MarrowickView(configuration, &window, &panes.processes);
    // The registry is passed in directly this time, and the configuration still carries the exit
    // callback that the last assertions wait for.
    window.setCentralWidget(again);
    EXPECT_EQ(again->terminalView(), view);
    panes.processes.sendInput("P1", "exit 3\r");
    ASSERT_TRUE(Testing::processEventsUntil([&] { return exited.has_value(); }));
    EXPECT_EQ(*exited, 3) << "with the shell's exit status";
}

TEST(MarrowickView, AHostWithoutARegistryMakesItsOwnAndRunsAShell)
{
    QTemporaryDir folder;
    MarrowickView::Configuration configuration = paneConfiguration("lonely", folder.path());
    configuration.isActive = true;
    MarrowickView host(configuration);
    host.resize(600, 400);
    host.show();
    // A widget gets the keyboard focus only in the active window, so without this the focus check
    // below could wait in vain.
    QApplication::setActiveWindow(&host);
    ASSERT_NE(host.processes(), nullptr);
    ASSERT_NE(host.terminalView(), nullptr);
    EXPECT_TRUE(Testing::processEventsUntil([&] { return host.processes()->processID("lonely").has_value(); }));
    EXPECT_TRUE(Testing::processEventsUntil([&] { return host.terminalView()->hasFocus(); })) << "the active pane takes the keyboard";
}

} // namespace
} // namespace Terminal
