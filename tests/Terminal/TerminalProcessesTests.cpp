/*
 * Runs real bash processes behind terminal views and checks their whole life: start, folder,
 * window size, foreground job, title, exit and pruning. TerminalProcesses keeps one view per pane
 * ID, and the other calls look the shell up by that ID. Shell output and exits arrive through the
 * Qt event loop, so the tests pump events until a condition holds instead of reading state
 * straight after an action. Two static helpers, for the launch folder and the exit status, are
 * checked without starting a shell.
 */
#include "Terminal/TerminalProcesses.h"

#include "Marrowick/Core/TerminalEnvironment.h"
#include "Marrowick/View/LocalProcessTerminalView.h"

#include "../EventLoopTestSupport.h"
#include "TerminalPaneFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include <sys/ioctl.h>

namespace Terminal {
namespace {

using TerminalDomain::TerminalPane;
using TerminalTest::processGone;

LoginShell bashIn(const QString& home)
{
    // A plain bash, so the test does not depend on the user's start-up files.
    LoginShell shell = LoginShell::fromEnvironment(Marrowick::processEnvironment(), home.toStdString(), "tester");
    shell.executable = "/bin/bash";
    // This becomes the shell's $0, which bash's built-in prompt starts with; the prompt test below
    // looks for that word.
    shell.execName = "bash";
    shell.arguments = { "--norc", "--noprofile" };
    return shell;
}

TEST(TerminalProcesses, APaneRunsItsShellInItsFolderAndPruningEndsIt)
{
    QTemporaryDir home;
    QTemporaryDir work;
    TerminalProcesses processes(bashIn(home.path()));
    const TerminalPane pane("P1", "t", QUrl::fromLocalFile(work.path()));
    Marrowick::LocalProcessTerminalView* view = processes.makeOrReuseTerminalView(pane);
    EXPECT_EQ(processes.makeOrReuseTerminalView(pane), view) << "one view per pane";
    EXPECT_EQ(processes.viewCount(), 1);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return processes.processID("P1").has_value(); }));
    // The ID is copied now because the pane is forgotten on pruning, while the last check still
    // needs the process.
    const pid_t shell = *processes.processID("P1");
    // Right after the fork the child still has this process's folder.
    const auto cwd = [&] { return QFileInfo(QStringLiteral("/proc/%1/cwd").arg(shell)).symLinkTarget(); };
    // The link under /proc holds a resolved path, so the temporary folder has to be made canonical
    // before the two can match.
    EXPECT_TRUE(Testing::processEventsUntil([&] { return cwd() == QDir(work.path()).canonicalPath(); })) << cwd().toStdString();
    EXPECT_EQ(processes.paneID(view), TerminalDomain::TerminalPaneID("P1"));

    EXPECT_FALSE(processes.hasForegroundJob("P1"));
    // The carriage return is what the Enter key sends; without it the command would stay
    // unfinished at the prompt.
    processes.sendInput("P1", QStringLiteral("sleep 30\r"));
    // The job's group takes the terminal as its child forks, before it runs sleep.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return processes.foregroundProcessName("P1") == QStringLiteral("sleep"); }));
    EXPECT_TRUE(processes.hasForegroundJob("P1"));
    EXPECT_EQ(processes.liveTerminalCount(), 1);

    // The argument names the panes to keep, so an empty one ends them all.
    processes.pruneTerminals({});
    EXPECT_EQ(processes.viewCount(), 0);
    EXPECT_EQ(processes.view("P1"), nullptr);
    EXPECT_TRUE(Testing::processEventsUntil([&] { return processGone(shell); })) << "the shell ended and was reaped";
}

// A shell told its screen is 2×1 draws no prompt, and when the pane's size came before it handled
// resizes the pane stayed blank: one not laid out yet starts at the usual 80×25.
TEST(TerminalProcesses, AShellStartedBeforeItsPaneIsLaidOutGetsTheUsualSizeAndShowsItsPrompt)
{
    QTemporaryDir home;
    TerminalProcesses processes(bashIn(home.path()));
    Marrowick::LocalProcessTerminalView* view = processes.makeOrReuseTerminalView(TerminalPane("P1", "t", QUrl::fromLocalFile(home.path())));
    winsize size {};
    // This asks the kernel for the size the shell itself would see, not the view's own idea of it.
    ASSERT_EQ(ioctl(view->process().childfd(), TIOCGWINSZ, &size), 0);
    EXPECT_EQ(size.ws_col, 80);
    EXPECT_EQ(size.ws_row, 25);
    const auto prompt = [&] {
        const Marrowick::Terminal& terminal = view->getTerminal();
        // Cells never written have code 0 and are read as spaces, so the row gives plain text to
        // compare.
        const Marrowick::BufferLine* line = terminal.line(0);
        return line != nullptr
            && line->text(true, 0, -1, true, [&](const Marrowick::CharData& cell) { return cell.code == 0 ? std::string(" ") : terminal.stringForCharacterCode(cell.code); })
                   .starts_with("bash");
    };
    EXPECT_TRUE(Testing::processEventsUntil(prompt)) << "the prompt shows on the first row";

    // Laid out, the shell takes the pane's size.
    view->resize(400, 300);
    view->show();
    // 80 columns in 400 pixels would need cells of 5 pixels or less, so a drop below 80 shows that
    // the layout has reached the terminal.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return view->getTerminal().cols() < 80; }));
    ASSERT_EQ(ioctl(view->process().childfd(), TIOCGWINSZ, &size), 0);
    EXPECT_EQ(size.ws_col, view->getTerminal().cols());
    EXPECT_EQ(size.ws_row, view->getTerminal().rows());
}

TEST(TerminalProcesses, AVanishedFolderStartsInTheNearestOneAbove)
{
    QTemporaryDir work;
    // Neither gone nor deeper exists, so the search climbs two levels to the work folder. A URL
    // that is not a local file gives the second argument instead.
    EXPECT_EQ(TerminalProcesses::launchDirectory(QUrl::fromLocalFile(work.path() + "/gone/deeper"), "/home/u"), work.path());
    EXPECT_EQ(TerminalProcesses::launchDirectory(QUrl(QStringLiteral("https://example.com/x")), "/home/u"), "/home/u");
}

TEST(TerminalProcesses, ExitsAndTitlesAreReportedForTheirPane)
{
    QTemporaryDir home;
    TerminalProcesses processes(bashIn(home.path()));
    QList<TerminalDomain::TerminalPaneID> exited;
    std::optional<int> status;
    QStringList titles;
    processes.callbacks.exited = [&](const TerminalDomain::TerminalPaneID& pane, std::optional<int> code) {
        exited.append(pane);
        status = code;
    };
    processes.callbacks.titleChanged = [&](const TerminalDomain::TerminalPaneID&, const QString& title) { titles.append(title); };
    processes.makeOrReuseTerminalView(TerminalPane("P7", "t", QUrl::fromLocalFile(home.path())));
    // The doubled backslashes leave the escapes for the shell's printf, which sends ESC ]0;hello
    // BEL, the sequence that sets a window title. The title is printed before the exit, so it has
    // to be reported by the time the exit is.
    processes.sendInput("P7", QStringLiteral("printf '\\033]0;hello\\007'; exit 7\r"));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !exited.isEmpty(); }));
    EXPECT_EQ(exited, QList<TerminalDomain::TerminalPaneID> { "P7" });
    EXPECT_EQ(status, 7) << "the shell's own exit status, not the wait status word";
    EXPECT_TRUE(titles.contains("hello"));
    // The view has not been pruned, yet a shell that has ended no longer counts as live.
    EXPECT_EQ(TerminalProcesses::liveTerminalCountOfAllWindows(), 0);
}

TEST(TerminalProcesses, TheExitStatusComesOutOfTheWaitStatusWord)
{
    // In a wait status the exit code sits in bits 8 to 15 and the signal in the low seven bits,
    // with 0x80 marking a core dump. So 3 << 8, or 768, gives 3, while SIGTERM | 0x80, or 143, has
    // signal bits set and gives no exit code.
    EXPECT_EQ(TerminalProcesses::exitStatus(std::nullopt), std::nullopt);
    EXPECT_EQ(TerminalProcesses::exitStatus(0), 0);
    EXPECT_EQ(TerminalProcesses::exitStatus(3 << 8), 3);
    EXPECT_EQ(TerminalProcesses::exitStatus(255 << 8), 255);
    EXPECT_EQ(TerminalProcesses::exitStatus(SIGKILL), std::nullopt) << "killed by a signal";
    EXPECT_EQ(TerminalProcesses::exitStatus(SIGTERM | 0x80), std::nullopt) << "a signal with a core dump";
}

} // namespace
} // namespace Terminal
