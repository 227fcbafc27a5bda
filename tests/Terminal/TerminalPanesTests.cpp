/*
 * Runs whole panes, mostly with a real shell, and checks what the registry, its views and their
 * snapshots do together. PaneRegistry stands for one window and opens panes in it; FedView is a
 * lone view that gets its output straight from the test. Shells are separate processes, so a step
 * waits with processEventsUntil for a visible sign before the next one relies on it. Snapshots are
 * stored by pane id outside the registry, so several tests remove theirs at the end.
 */
#include "Terminal/LoginShell.h"
#include "Terminal/TerminalBlocksOverlayView.h"
#include "Terminal/TerminalProcessesRegistry.h"
#include "Terminal/TerminalScrollbackSnapshots.h"
#include "Terminal/TerminalShellIntegration.h"
#include "Terminal/TerminalEngineLog.h"

#include "TerminalPaneFixture.h"
#include "../Marrowick/View/ViewTestSupport.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QWindow>

#include <gtest/gtest.h>

#include <unistd.h>

namespace Terminal {
namespace {

using AgentLifecycleDomain::AgentLifecycleEvent;
using AgentLifecycleDomain::AgentLifecycleMachine;
using TerminalTest::PaneRegistry;
using TerminalTest::processGone;

// Linux shows here the environment a process was started with, each entry ended by a NUL byte.
// Callers add that byte to match a whole entry, not just its beginning.
QByteArray environmentOf(pid_t pid)
{
    return TerminalTest::readFile(QStringLiteral("/proc/%1/environ").arg(pid));
}

// A view with no shell, fed by the test.
struct FedView {
    // Declared before the view, which is built on this store, so the store is destroyed after it.
    TerminalTest::TemporarySettings settings;
    PasteTerminalView view { settings.store };

    FedView()
    {
        // The size decides the rows and columns, so it is set before the test feeds anything.
        view.resize(640, 400);
        view.show();
    }
    // The converted string lives only until this statement ends, which is enough for a call that
    // reads it at once.
    void feed(const QString& text) { view.feed(std::string_view(text.toStdString())); }
};

TEST(TerminalPanes, APaneGetsOneViewRunningTheShellWithTheTerminalsEnvironment)
{
    PaneRegistry panes;
    // Set before the pane opens, because this test looks at the limit a new view starts with.
    ASSERT_TRUE(panes.settings.store.setInt("tolva.terminal.scrollbackLines", 100));
    TerminalScrollbackSnapshots::save("first line\nsecond line", TerminalPaneID("P1"));
    // The shell echoes the typed line as "pending-$((40+2))", while only its output says
    // "pending-42". Waiting for the computed form proves that the command ran and was not merely
    // typed. Other tests use the same trick.
    PasteTerminalView* view = panes.open("P1", QStringLiteral("echo pending-$((40+2))"));
    EXPECT_EQ(panes.open("P1", QStringLiteral("echo again")), view) << "one view per pane";
    EXPECT_EQ(panes.processes.viewCount(), 1);
    EXPECT_EQ(view->paneID, "P1");
    EXPECT_EQ(view->getTerminal().options().scrollback, 500) << "100 is clamped";
    EXPECT_TRUE(panes.processes.foregroundPollRunning());

    const pid_t shell = panes.shellOf("P1");
    ASSERT_GT(shell, 0);
    // Until the child has exec'd, it shows this process's environment.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return environmentOf(shell).contains("TERM_PROGRAM=Tolva"); }));
    const QByteArray environment = environmentOf(shell);
    for (const char* entry : { "TERM=xterm-256color", "COLORTERM=truecolor", "TERM_PROGRAM=Tolva", "TOLVA_CLI_AGENT_PROTOCOL_VERSION=1" })
        EXPECT_TRUE(environment.contains(QByteArray(entry) + '\0')) << entry;
    // Only the presence of the version is checked, so a new release does not break the test.
    EXPECT_TRUE(environment.contains("TERM_PROGRAM_VERSION="));

    ASSERT_TRUE(Testing::processEventsUntil([&] { return panes.screenText("P1").contains("pending-42"); }));
    // The restored text has to come before anything the new shell prints: the banner on row 0,
    // then the two saved lines on rows 1 and 2.
    const QStringList lines = panes.screenText("P1").split('\n');
    EXPECT_EQ(lines.value(0).trimmed(), QString::fromUtf8(PasteTerminalView::restoredBannerText));
    EXPECT_EQ(lines.value(1).trimmed(), "first line");
    EXPECT_EQ(lines.value(2).trimmed(), "second line");
    EXPECT_EQ(panes.screenText("P1").count("echo again"), 0) << "the second request types nothing";
}

// A start-up program that holds the terminal longer than the quick looks last (a prompt of an rc
// file, say) neither gets the pending command as its input nor makes it lost: the command is typed
// once the shell has the terminal again.
TEST(TerminalPanes, APendingCommandWaitsForTheShellHoweverLongItTakes)
{
    TerminalTest::TemporarySettings settings;
    QTemporaryDir home;
    // Time moves only when the test advances it, so the repeated looks at the foreground job
    // happen on demand. The view holds a pointer to the scheduler and is declared after it, so it
    // goes first.
    Marrowick::Testing::ManualScheduler scheduler;
    auto view = std::make_unique<PasteTerminalView>(settings.store, nullptr, PasteTerminalView::Timing { &scheduler, {} });
    const Terminal::LoginShell bash = TerminalTest::plainBash(home.path());
    view->startProcess(bash.executable, bash.arguments, std::nullopt, bash.execName, home.path().toStdString());
    const auto screen = [&] {
        const Marrowick::Terminal& terminal = view->getTerminal();
        return QString::fromStdString(terminal.bufferText({ 0, 0 }, { terminal.cols(), 1'000 }));
    };
    view->send(std::string_view("sleep 1000\r"));
    // The pending command must not be handed over before sleep is in front, or the shell would be
    // free to take it.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return view->foregroundJobGroup().has_value(); }));

    view->runPendingCommand(QStringLiteral("echo typed-$((40+2))"));
    // Three times the number of quick attempts, a second apart, is well past the point where those
    // attempts run out.
    for (int look = 0; look < 3 * PasteTerminalView::pendingCommandAttempts; ++look)
        scheduler.advanceMs(1000);
    Testing::drainPostedEvents();
    // The terminal echoes typed input even while sleep reads nothing, so a command sent too early
    // would be seen here.
    EXPECT_FALSE(screen().contains("echo typed")) << "nothing reaches the program in front";

    ::killpg(*view->foregroundJobGroup(), SIGKILL);
    // The kill takes effect in other processes: bash has to notice it and take the terminal back
    // before the next look can succeed.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !view->foregroundJobGroup().has_value(); }));
    scheduler.advanceMs(1000);
    EXPECT_TRUE(Testing::processEventsUntil([&] { return screen().contains("typed-42"); }));
}

// Any program can print unknown attributes without end: their lines reach the application's log
// at debug level, so they stay out of it unless the logging rules ask for them.
TEST(TerminalPanes, UnknownAttributesInOutputAreLoggedAtDebugLevel)
{
    // The message handler is a plain function pointer, so its lambda cannot capture, and the list
    // has to be static. It is cleared because a static outlives one run of the test.
    static QList<std::pair<QtMsgType, QString>> messages;
    messages.clear();
    const QtMessageHandler previousHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        // Only the engine's category is kept; other Qt messages may arrive while the handler is
        // installed.
        if (QByteArrayView(context.category) == "tolva.terminal.engine")
            messages.append({ type, text });
    });
    const Marrowick::LogSink previousSink = TerminalEngineLog::install();
    FedView fed;
    fed.feed("\x1b[53m");
    EXPECT_TRUE(messages.isEmpty()) << "off by default";
    QLoggingCategory::setFilterRules(QStringLiteral("tolva.terminal.engine.debug=true"));
    fed.feed("\x1b[60m");
    // Rules, sink and handler are global to the process, so they are put back before the
    // comparison, in the reverse of the order they were set.
    QLoggingCategory::setFilterRules({});
    Marrowick::setLogSink(previousSink);
    qInstallMessageHandler(previousHandler);
    // Attribute 53 was fed while the debug rule was off, so only 60 is in the list.
    EXPECT_EQ(messages, (QList<std::pair<QtMsgType, QString>> { { QtDebugMsg, "Unknown SGR attribute: 60 [60]" } }));
}

TEST(TerminalPanes, PruningEndsTheShellItsJobsAndTheBookkeeping)
{
    PaneRegistry panes;
    panes.open("P1");
    panes.open("P2");
    const pid_t shell = panes.shellOf("P1");
    // A job in the foreground: the hang-up reaches it from the terminal itself (a background
    // job's fate is left to bash, which now and then exits without passing the hang-up on).
    // The closing word shows the whole number has arrived, not a first slice of it.
    panes.processes.sendInput("P1", "sh -c 'echo job=$$ end; exec sleep 100'\r");
    // The typed line holds "job=$$ end", which has no digits, so the pattern can match only the
    // output. exec keeps the process id, so the printed number is also that of the sleep.
    const QRegularExpression jobLine("job=(\\d+) end");
    ASSERT_TRUE(Testing::processEventsUntil([&] { return jobLine.match(panes.screenText("P1")).hasMatch(); }));
    const QRegularExpressionMatch match = jobLine.match(panes.screenText("P1"));
    const pid_t job = match.captured(1).toInt();
    ASSERT_FALSE(processGone(job));
    // A saved file for the pane lets the test see that pruning deletes it.
    TerminalScrollbackSnapshots::save("old", TerminalPaneID("P1"));

    QStringList reports;
    panes.processes.agents.callbacks.onAwaitingInputChanged = [&](const TerminalPaneID& pane, bool on) {
        reports.append(pane.rawValue + (on ? "+" : "-"));
    };
    panes.processes.onPanesRemoved = [&](const QSet<TerminalPaneID>& removed) {
        QStringList names;
        for (const TerminalPaneID& pane : removed)
            names.append(pane.rawValue);
        names.sort();
        reports.append("removed:" + names.join(','));
    };
    panes.processes.setAwaitingInput("P1", true, 1);
    panes.processes.agents.setAIActive("P1", true);
    panes.processes.agents.lifecycleMachines.insert(TerminalPaneID("P1"), AgentLifecycleMachine());
    // The set-up calls above report changes themselves; clearing leaves only what pruning causes.
    reports.clear();

    panes.processes.pruneTerminals({ "P1", "P2" });
    EXPECT_TRUE(reports.isEmpty()) << "keeping every pane changes nothing";

    panes.processes.pruneTerminals({ "P2" });
    // The waiting mark is taken back before the removal is announced, so a listener never has a
    // waiting pane that it was already told is gone.
    EXPECT_EQ(reports, QStringList({ "P1-", "removed:P1" }));
    EXPECT_EQ(panes.processes.view("P1"), nullptr);
    EXPECT_FALSE(panes.processes.agents.aiActivePaneIDs.contains("P1"));
    EXPECT_FALSE(panes.processes.agents.lifecycleMachines.contains("P1"));
    EXPECT_EQ(TerminalScrollbackSnapshots::load("P1"), std::nullopt);
    EXPECT_TRUE(panes.processes.foregroundPollRunning()) << "one pane is left";
    EXPECT_TRUE(Testing::processEventsUntil([&] { return processGone(shell) && processGone(job); }))
        << "interactive bash ignores SIGTERM: the hang-up ends it and its job";

    // With the last pane gone the poll has nothing to watch, so it stops and the hold on
    // background activity is released.
    panes.processes.pruneTerminals({});
    EXPECT_EQ(panes.processes.viewCount(), 0);
    EXPECT_FALSE(panes.processes.foregroundPollRunning());
    EXPECT_FALSE(panes.processes.backgroundActivityHeld());
}

TEST(TerminalPanes, APaneMovesToAnotherWindowWithItsShellAndBookkeeping)
{
    // Two registries stand for two windows, and the pane's view, shell and agent state are to pass
    // from one to the other.
    PaneRegistry source;
    PaneRegistry target;
    source.open("P1");
    const pid_t shell = source.shellOf("P1");
    source.processes.setAwaitingInput("P1", true, 5);
    source.processes.agents.setAIActive("P1", true);
    source.processes.agents.cooperativeState.insert("P1", "working");
    AgentLifecycleMachine machine;
    machine.handle(AgentLifecycleEvent::promptSubmitted, 1);
    // A machine that has handled an event has a state of its own, which can be told from a new one
    // after the move.
    source.processes.agents.lifecycleMachines.insert(TerminalPaneID("P1"), machine);

    QStringList sourceReports;
    QStringList targetReports;
    source.processes.agents.callbacks.onAwaitingInputChanged = [&](const TerminalPaneID& p, bool on) { sourceReports.append(p.rawValue + (on ? " wait" : " nowait")); };
    // The source should not report any change of AI activity, so this records the call whatever
    // its value.
    source.processes.agents.callbacks.onAIActivityChanged = [&](const TerminalPaneID& p, bool) { sourceReports.append(p.rawValue + " ai"); };
    target.processes.agents.callbacks.onAwaitingInputChanged = [&](const TerminalPaneID& p, bool on) { targetReports.append(p.rawValue + (on ? " wait" : " nowait")); };
    target.processes.agents.callbacks.onAIActivityChanged = [&](const TerminalPaneID& p, bool on) { targetReports.append(p.rawValue + (on ? " ai" : " noai")); };
    // A fixed clock, unlike the 5 the wait began with, shows whose time the adopting window uses.
    target.processes.clock = [] { return 42.0; };

    // The detached record owns the terminal until someone adopts it, so its lifetime decides
    // whether the shell goes on running.
    std::optional<TerminalProcesses::DetachedTerminal> record = source.processes.detach("P1");
    ASSERT_TRUE(record);
    // Detaching ends the wait in the source window, but it does not announce that the AI activity
    // has stopped.
    EXPECT_EQ(sourceReports, QStringList({ "P1 nowait" }));
    EXPECT_EQ(source.processes.viewCount(), 0);
    EXPECT_FALSE(source.processes.foregroundPollRunning());
    EXPECT_EQ(record->agent.cooperativeState, "working");
    EXPECT_TRUE(record->agent.wasAIActive && record->agent.wasAwaitingInput);

    target.processes.adopt(*record);
    // AI activity is restored before the wait, so a listener knows that the pane has an agent when
    // it hears that it is waiting.
    EXPECT_EQ(targetReports, QStringList({ "P1 ai", "P1 wait" }));
    EXPECT_EQ(target.processes.agents.awaitingInputSince.value("P1"), 42.0) << "the wait restarts at the adoption";
    EXPECT_EQ(target.processes.processID("P1"), shell);
    EXPECT_EQ(target.processes.lifecycleState("P1"), machine.state());
    EXPECT_TRUE(target.processes.foregroundPollRunning());
    EXPECT_FALSE(processGone(shell));
    record.reset();
    EXPECT_FALSE(processGone(shell)) << "the adopted view outlives the record";

    // A pane with no agent history leaves no stale entries behind.
    target.processes.agents.lifecycleMachines.remove(TerminalPaneID("P1"));
    target.processes.agents.cooperativeState.remove("P1");
    auto plain = target.processes.detach("P1");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->agent.lifecycleMachine || plain->agent.cooperativeState || plain->agent.claudeForegroundSince
        || plain->agent.lifecycleForegroundBusy);
    // A leftover entry in the window about to adopt: the record has no cooperative state, and
    // adopting it must remove the old value, not just skip the field.
    source.processes.agents.cooperativeState.insert("P1", "stale");
    source.processes.adopt(*plain);
    EXPECT_FALSE(source.processes.agents.cooperativeState.contains("P1"));
    EXPECT_EQ(source.processes.detach("nope"), std::nullopt);

    // A record nobody adopts ends its terminal.
    auto dropped = source.processes.detach("P1");
    // This record was adopted already, so resetting it ends nothing. The next one still owns the
    // terminal, and dropping it ends the shell.
    plain.reset();
    dropped.reset();
    EXPECT_TRUE(Testing::processEventsUntil([&] { return processGone(shell); }));
}

TEST(TerminalPanes, NotificationsBellsAndCommandEventsReachTheCallbacks)
{
    PaneRegistry panes;
    // The launch of an integrated shell creates the event file; this plain shell gets it here.
    const QString events = *TerminalShellIntegration::eventFilePath("P1");
    // Present before the pane opens, so this earlier command must not be reported.
    ASSERT_TRUE(TerminalTest::writeFile(events, "F;9;9;earlier\n"));
    PasteTerminalView* view = panes.open("P1");
    panes.shellOf("P1");
    QStringList seen;
    panes.processes.agents.callbacks.onAgentGoal = [&](const TerminalPaneID& p, const QString& goal) { seen.append("goal " + p.rawValue + " " + goal); };
    panes.processes.onTerminalNotification = [&](const TerminalPaneID&, const QString& title, const QString& body) { seen.append("note " + title + " " + body); };
    panes.processes.onBell = [&](const TerminalPaneID& p) { seen.append("bell " + p.rawValue); };
    panes.processes.onCommandFinished = [&](const TerminalPaneID& p, std::int64_t d, std::optional<std::int64_t> s, const QString& c) {
        // A command without a known status would be written as -1 here.
        seen.append(QStringLiteral("done %1 %2 %3 %4").arg(p.rawValue).arg(d).arg(s.value_or(-1)).arg(c));
    };
    panes.processes.onCommandStarted = [&](const TerminalPaneID& p, const QString& c) { seen.append("start " + p.rawValue + " " + c); };

    view->feed(std::string_view("\x07"));
    EXPECT_TRUE(panes.processes.agents.lifecycleMachines.isEmpty()) << "a bell creates no lifecycle machine";
    // An agent's signal is bookkeeping, never a notification.
    view->feed(std::string_view("\x1b]777;notify;tolva://agent;working|goal=fix it\x07"));
    // The title ends at the first semicolon after "notify;", and the body keeps any that follow:
    // "Build" and "done;ok".
    view->feed(std::string_view("\x1b]777;notify;Build;done;ok\x07"));
    EXPECT_EQ(seen, QStringList({ "bell P1", "goal P1 fix it", "note Build done;ok" }));
    EXPECT_EQ(panes.processes.cooperativeStateOf("P1"), "working");
    EXPECT_TRUE(panes.processes.agents.aiActivePaneIDs.contains("P1"));
    // The bell and the agent's signal came while no job was in front, and neither marks the pane
    // as waiting in that case.
    EXPECT_TRUE(panes.processes.agents.awaitingInputPaneIDs.isEmpty()) << "the shell owns the terminal";
    ASSERT_TRUE(panes.processes.lifecycleState("P1"));
    EXPECT_TRUE(panes.processes.lifecycleState("P1")->isWorking()) << "the goal submits a prompt";

    seen.clear();
    // Both lines come in one append, and the start must still be reported before the finish.
    ASSERT_TRUE(TerminalTest::writeFile(events, "S;make\nF;3;2;make\n", QIODevice::Append));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, QStringList({ "start P1 make", "done P1 3 2 make" }));
    EXPECT_EQ(panes.processes.lastCommandDiagnostics, "status=2 durationSeconds=3 command=make");
    // The registry-wide text comes from the first live window, here the only one.
    EXPECT_EQ(TerminalProcessesRegistry::lastCommandDiagnostics(), TerminalProcessesRegistry::liveProcesses().first()->lastCommandDiagnostics);
}

// Output can name any agent session: a session id that never gets a goal leaves no file once
// the pane moves on to another session or ends, so invented ids cannot fill the goals folder.
TEST(TerminalPanes, SessionsWithoutAGoalLeaveNoGoalFileBehind)
{
    PaneRegistry panes;
    PasteTerminalView* view = panes.open("P1");
    // Any id will do to find the folder that holds the goal files.
    const QDir goals = QFileInfo(*TerminalShellIntegration::goalFilePath("x")).absoluteDir();
    // The prefix keeps files from other sessions out of the result, and entryList sorts by name,
    // so the joined text is stable.
    const auto invented = [&] { return goals.entryList({ "invented-*" }, QDir::Files).join(u' '); };
    const auto announce = [&](const QString& session) {
        // The session id arrives as plain terminal output, the same way any program could print
        // it.
        view->feed(("\x1b]777;notify;tolva://agent;working|session=" + session + "\x07").toStdString());
    };
    for (int i = 0; i < 20; ++i)
        announce(QStringLiteral("invented-%1").arg(i));
    EXPECT_EQ(invented(), "invented-19.goal") << "only the session being followed has a file";

    // A goal written for a session is the agent's, and stays.
    ASSERT_TRUE(TerminalTest::writeFile(goals.filePath("invented-19.goal"), "fix the bug"));
    announce("invented-20");
    // Session 19 now has text in its file, so moving on to session 20 leaves it; session 20 has
    // its own still empty file.
    EXPECT_EQ(invented(), "invented-19.goal invented-20.goal");

    panes.processes.pruneTerminals({});
    // Ending the pane removes the empty file of session 20 and spares the goal written for 19.
    EXPECT_EQ(invented(), "invented-19.goal");
}

TEST(TerminalPanes, AForegroundJobIsNamedAndMarksTheBellingPaneWaiting)
{
    PaneRegistry panes;
    PasteTerminalView* view = panes.open("P1");
    panes.shellOf("P1");
    EXPECT_FALSE(panes.processes.hasForegroundJob("P1"));
    EXPECT_EQ(panes.processes.foregroundProcessName("P1"), std::nullopt);
    panes.processes.sendInput("P1", "/bin/sleep 30\r");
    // The name comes from the running process, so it is known only after the shell has started the
    // program.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return panes.processes.foregroundProcessName("P1") == QStringLiteral("sleep"); }));
    EXPECT_TRUE(Testing::processEventsUntil([&] { return panes.processes.foregroundCommandName("P1") == QStringLiteral("sleep"); }));
    // The typed path was "/bin/sleep", but the process reports its resolved one, so this expects a
    // system where /bin is a link to /usr/bin.
    EXPECT_EQ(panes.processes.foregroundProcessPath("P1"), "/usr/bin/sleep");
    EXPECT_FALSE(panes.processes.backgroundActivityHeld());
    // The hold is brought up to date by the poll, not by the start of a job, so the test polls
    // once itself.
    panes.processes.pollForeground();
    EXPECT_TRUE(panes.processes.backgroundActivityHeld()) << "the poll saw the job";

    QList<bool> waiting;
    panes.processes.agents.callbacks.onAwaitingInputChanged = [&](const TerminalPaneID&, bool on) { waiting.append(on); };
    panes.processes.clock = [] { return 7.0; };
    // With a job in front a bell marks the pane as waiting, unlike a bell at the shell's own
    // prompt.
    view->feed(std::string_view("\x07"));
    panes.processes.clock = [] { return 9.0; };
    view->feed(std::string_view("\x07"));
    EXPECT_EQ(waiting, QList<bool>({ true })) << "a second mark only moves the time";
    // The first bell came at 7 and the second at 9. The time follows the last bell while the
    // callback fires once.
    EXPECT_EQ(panes.processes.agents.awaitingInputSince.value("P1"), 9.0);
}

TEST(TerminalPanes, CaretFocusDimsEveryOtherPaneAndLeavesAWaitingAgentWaiting)
{
    PaneRegistry panes;
    PasteTerminalView* first = panes.open("P1");
    PasteTerminalView* second = panes.open("P2");
    AgentLifecycleMachine machine;
    machine.handle(AgentLifecycleEvent::promptSubmitted, 1);
    // An idle prompt after a submitted one leaves the agent waiting for a reply, the state that
    // focus must not disturb.
    machine.handle(AgentLifecycleEvent::idlePrompt, 2);
    ASSERT_EQ(machine.state(), AgentLifecycleDomain::AgentRunState::needsYou(AgentLifecycleDomain::AgentNeedReason::reply));
    panes.processes.agents.lifecycleMachines.insert(TerminalPaneID("P1"), machine);
    QList<AgentLifecycleDomain::AgentRunState> changes;
    panes.processes.agents.callbacks.onAgentLifecycleChanged = [&](const TerminalPaneID&, const AgentLifecycleDomain::AgentRunState& state) { changes.append(state); };

    panes.processes.setCaretFocusedPane(TerminalPaneID("P1"));
    EXPECT_TRUE(first->caretFocused);
    EXPECT_FALSE(second->caretFocused);
    EXPECT_EQ(first->caretColor().alphaF(), 1.0f);
    EXPECT_NEAR(second->caretColor().alphaF(), 0.4, 0.01);
    // The themed colour keeps its full alpha. Dimming is worked out from it, so losing and
    // regaining focus does not fade the caret further each time.
    EXPECT_EQ(second->themedCaretColor.alphaF(), 1.0f);
    EXPECT_TRUE(changes.isEmpty()) << "only the agent's signals and what is typed to it change its state";

    // With no focused pane every caret is dimmed, the one that had the focus included.
    panes.processes.setCaretFocusedPane(std::nullopt);
    EXPECT_NEAR(first->caretColor().alphaF(), 0.4, 0.01);
    EXPECT_FALSE(first->caretFocused);
    panes.processes.setCaretFocusedPane(TerminalPaneID("P1"));
    EXPECT_TRUE(changes.isEmpty()) << "the keyboard coming back is no answer either";
}

TEST(TerminalPanes, SnapshotTextKeepsTheLastLinesWithoutTheBannerOrTrailingBlanks)
{
    FedView fed;
    // Room for all 350 lines and the banner, so that what is missing from the text was left out by
    // the snapshot and not by the scrollback limit.
    fed.view.getTerminal().setScrollback(1000);
    QString output;
    for (int i = 1; i <= 350; ++i)
        output += QStringLiteral("line %1\r\n").arg(i);
    fed.feed("\x1b[2m" + QString::fromUtf8(PasteTerminalView::restoredBannerText) + "\x1b[0m\r\n");
    fed.feed(output + "the previous session ended\r\n\r\n   \r\n");
    // The trailing blank rows do not count towards the 200. The last line kept is the closing
    // sentence, which leaves 199 numbered lines: 152 to 350.
    const QStringList lines = fed.view.scrollbackSnapshotText(200).split('\n');
    ASSERT_EQ(lines.size(), 200);
    EXPECT_EQ(lines.first().trimmed(), "line 152");
    EXPECT_EQ(lines.last().trimmed(), "the previous session ended") << "only the banner line itself is left out";
    EXPECT_FALSE(fed.view.scrollbackSnapshotText(1000).contains(QString::fromUtf8(PasteTerminalView::restoredBannerText)));

    FedView blank;
    blank.feed("\r\n\r\n");
    // A screen of blank rows gives an empty text, not a run of line breaks.
    EXPECT_EQ(blank.view.scrollbackSnapshotText(200), "");
}

TEST(TerminalPanes, PromptMarksDriveJumpsAndCopyingTheLastOutput)
{
    FedView fed;
    fed.view.getTerminal().setScrollback(1000);
    // The control sequence with which shells mark the start of a prompt; the view stores the row
    // of each one.
    const QString mark = "\x1b]133;A\x07";
    QString text = mark + "$ ls\r\n";
    // Sixty lines are more than the view shows at this size, which pushes the first prompt into
    // the scrollback.
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("file%1\r\n").arg(i);
    text += mark + "$ make\r\n  built ok  \r\n" + mark + "$ ";
    fed.feed(text);
    const std::vector<std::int64_t> marks = fed.view.getTerminal().promptMarkRows();
    ASSERT_EQ(marks.size(), 3u);

    QGuiApplication::clipboard()->setText("before");
    EXPECT_TRUE(fed.view.copyLastCommandOutput());
    // The row with the prompt and its command is not output, and the spaces around the text are
    // trimmed.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "built ok") << "the output between the two prompts";

    // At the bottom the last two prompts are on the screen; the first is above it.
    const std::int64_t bottom = fed.view.getTerminal().displayOffset();
    // The jumps below rest on this layout, so a different font or size should stop the test here
    // and not in a confusing later check.
    ASSERT_LT(marks[0], bottom);
    ASSERT_GE(marks[1], bottom);
    fed.view.jumpToPromptMark(true);
    EXPECT_EQ(fed.view.getTerminal().displayOffset(), marks[0]);
    fed.view.jumpToPromptMark(true);
    EXPECT_EQ(fed.view.getTerminal().displayOffset(), marks[0]) << "nothing above the first prompt";
    fed.view.jumpToPromptMark(false);
    EXPECT_EQ(fed.view.getTerminal().displayOffset(), bottom) << "a prompt on the last screen shows that screen, nothing below it";
    fed.view.jumpToPromptMark(false);
    EXPECT_EQ(fed.view.getTerminal().displayOffset(), bottom) << "the last prompt again";

    FedView single;
    // The second prompt is on the row right after the first, so there is no output row between
    // them.
    single.feed(mark + "$ x\r\n" + mark + "$ ");
    QGuiApplication::clipboard()->setText("kept");
    EXPECT_FALSE(single.view.copyLastCommandOutput()) << "adjacent marks hold no output";
    FedView blanks;
    // Rows between the marks that hold only spaces count as no output, and the clipboard keeps
    // what it had.
    blanks.feed(mark + "\r\n   \r\n\r\n" + mark);
    EXPECT_FALSE(blanks.view.copyLastCommandOutput());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

// Alt+Backspace is written by the integration in every keyboard mode; Alt+Delete is the view's
// (xterm's ESC [3;3~).
TEST(TerminalPanes, AltBackspaceIsWrittenByTheIntegration)
{
    PaneRegistry panes;
    PasteTerminalView* view = panes.open("P1");
    panes.shellOf("P1");
    // Without line mode and echo, each byte reaches head as it is sent and appears only in od's
    // output. Four bytes end head: two key presses of two bytes each.
    panes.processes.sendInput("P1", "stty -icanon -echo; head -c 4 | od -An -tx1\r");
    ASSERT_TRUE(Testing::processEventsUntil([&] { return panes.processes.foregroundCommandName("P1") == QStringLiteral("head"); }));
    const QKeyEvent controlAltBackspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::AltModifier | Qt::ControlModifier);
    // Keys that are refused must write nothing either; a stray byte would use up one of the four
    // and spoil the dump.
    EXPECT_FALSE(panes.processes.handleSpecialKey(controlAltBackspace, "P1"));
    const QKeyEvent plainBackspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_FALSE(panes.processes.handleSpecialKey(plainBackspace, "P1"));
    view->setBackspaceSendsControlH(true);
    EXPECT_TRUE(panes.processes.handleSpecialKey(QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::AltModifier), "P1"));
    EXPECT_FALSE(panes.processes.handleSpecialKey(QKeyEvent(QEvent::KeyPress, Qt::Key_Delete, Qt::AltModifier), "P1"));
    view->setBackspaceSendsControlH(false);
    // The first key gave 1b 08 and this one gives 1b 7f, so the setting is read at each press, and
    // Shift does not stop the integration from writing the key.
    EXPECT_TRUE(panes.processes.handleSpecialKey(QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier), "P1"));
    EXPECT_TRUE(Testing::processEventsUntil([&] { return panes.screenText("P1").contains("1b 08 1b 7f"); })) << panes.screenText("P1").toStdString();
    // A pane id with no view is answered with false.
    EXPECT_FALSE(panes.processes.handleSpecialKey(QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::AltModifier), "missing"));
}

TEST(TerminalPanes, ShiftReturnIsAReturnUnlessTheProgramAsksAndMultiLinePastesAreConfirmed)
{
    PaneRegistry panes;
    PasteTerminalView* view = panes.open("P1");
    panes.shellOf("P1");
    // Each head reads exactly what one step sends: 1 byte for the plain Return, 7 for ESC [ 13;2u
    // and 3 for the pasted text. The printf calls switch modifyOtherKeys to level 2 and off again.
    // Without -icrnl the terminal would turn the Return into a line feed, and od would show 0a.
    panes.processes.sendInput("P1",
        "stty -icanon -echo -icrnl; head -c 1 | od -An -tx1; printf '\\033[>4;2m'; head -c 7 | od -An -tx1; printf '\\033[>4m'; "
        "head -c 3 | od -An -tx1\r");
    ASSERT_TRUE(Testing::processEventsUntil([&] { return panes.processes.foregroundCommandName("P1") == QStringLiteral("head"); }));

    // A program that asked for nothing reads a Return; one that set modifyOtherKeys, the CSI u form.
    QKeyEvent shiftReturn(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
    QCoreApplication::sendEvent(view, &shiftReturn);
    EXPECT_TRUE(Testing::processEventsUntil([&] { return panes.screenText("P1").contains(" 0d"); })) << panes.screenText("P1").toStdString();
    // The request travels from the program to the view as output. A key sent before it arrives
    // would still go out as a plain Return, and the second head would wait for more bytes.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return view->getTerminal().modifyOtherKeys == 2; }));
    QCoreApplication::sendEvent(view, &shiftReturn);
    EXPECT_TRUE(Testing::processEventsUntil([&] { return panes.screenText("P1").contains("1b 5b 31 33 3b 32 75"); }))
        << panes.screenText("P1").toStdString();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return view->getTerminal().modifyOtherKeys == 0; }));

    QList<int> asked;
    std::function<void()> proceed;
    // The answer is kept and not given at once, which leaves a gap in which the clipboard can
    // change.
    view->confirmMultilinePaste = [&](int lines, std::function<void()> go) {
        asked.append(lines);
        proceed = std::move(go);
    };
    // CR LF line ends count as one break each, so this text is two lines.
    QGuiApplication::clipboard()->setText("a\r\nb");
    view->paste();
    ASSERT_EQ(asked, QList<int>({ 2 }));
    QGuiApplication::clipboard()->setText("changed");
    proceed();
    // 61 and 62 are "a" and "b". The break between them may arrive as a carriage return or a line
    // feed, and it must be a single byte.
    const QRegularExpression pasted(QStringLiteral("61 0[ad] 62"));
    EXPECT_TRUE(Testing::processEventsUntil([&] { return pasted.match(panes.screenText("P1")).hasMatch(); }))
        << "the confirmed text is sent, not the clipboard's later one: " << panes.screenText("P1").toStdString();

    ASSERT_TRUE(panes.settings.store.setBool("tolva.terminal.confirmMultilinePaste", false));
    view->paste();
    EXPECT_EQ(asked.size(), 1) << "switched off";
}

TEST(TerminalPanes, DroppedFilesAreTypedAsQuotedPathsAndUnsafeNamesAreLeftOut)
{
    PaneRegistry panes;
    PasteTerminalView* view = panes.open("P1");
    panes.shellOf("P1");
    // cat prints back what it receives, and echo is off, so the text on the screen has passed
    // through the terminal once.
    panes.processes.sendInput("P1", "stty -icanon -echo; cat\r");
    ASSERT_TRUE(Testing::processEventsUntil([&] { return panes.processes.foregroundCommandName("P1") == QStringLiteral("cat"); }));

    QMimeData data;
    // The second name contains the sequence that ends a bracketed paste, so typing it could let
    // the rest of the name be taken as keyboard input.
    data.setUrls({ QUrl::fromLocalFile("/tmp/it's here.txt"), QUrl::fromLocalFile("/tmp/evil\x1b[201~.txt") });
    // A drag enters before it drops; the enter event sets the dragging flag and the drop clears
    // it.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view->isDraggingFiles);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &drop);
    EXPECT_FALSE(view->isDraggingFiles);
    // A quote inside single quotes is written by closing them, adding an escaped quote and opening
    // them again, so "it's" becomes 'it'\''s'.
    EXPECT_TRUE(Testing::processEventsUntil([&] { return panes.screenText("P1").contains("'/tmp/it'\\''s here.txt'"); }))
        << panes.screenText("P1").toStdString();
    EXPECT_FALSE(panes.screenText("P1").contains("evil"));
}

TEST(TerminalPanes, ACtrlClickedFileLocationOpensInTheEditorAndIsRecorded)
{
    PaneRegistry panes;
    PasteTerminalView* view = panes.open("P1");
    ASSERT_TRUE(QDir(panes.home.path()).mkpath("src"));
    ASSERT_TRUE(TerminalTest::writeFile(panes.home.filePath("src/a.c"), "int main;\n"));
    // The clicked text is relative and is resolved against the pane's current folder.
    view->currentCwd = QUrl::fromLocalFile(panes.home.path());
    QStringList opened;
    view->followFileLink = [&](const QUrl& file, int line, int column) {
        opened.append(QStringLiteral("%1 %2 %3").arg(file.toLocalFile()).arg(line).arg(column));
    };
    view->requestOpenLink(*view, "src/a.c:12:3", {});
    // The path is cleaned so that it compares equal to the one that is reported.
    const QString path = QDir::cleanPath(panes.home.filePath("src/a.c"));
    EXPECT_EQ(opened, QStringList({ path + " 12 3" }));
    EXPECT_EQ(panes.processes.lastOpenedLinkDiagnostics, path + ":12:3");
}

TEST(TerminalPanes, SettingsReachEveryViewAndMemoryPressureOnlyLowersLimits)
{
    PaneRegistry panes;
    ASSERT_TRUE(panes.settings.store.setInt("tolva.terminal.scrollbackLines", 8000));
    PasteTerminalView* focused = panes.open("F");
    PasteTerminalView* small = panes.open("S");
    PasteTerminalView* large = panes.open("L");
    panes.processes.setCaretFocusedPane(TerminalPaneID("F"));
    // These limits are set on the terminals themselves, so the three panes stand at 9000, 1000 and
    // 8000 when the warning comes.
    focused->getTerminal().setScrollback(9000);
    small->getTerminal().setScrollback(1000);

    TerminalProcessesRegistry::respondToMemoryWarning();
    EXPECT_EQ(focused->getTerminal().options().scrollback, 9000) << "the focused pane is left alone";
    EXPECT_EQ(small->getTerminal().options().scrollback, 1000) << "a lower limit is never raised";
    // A warning cuts an unfocused pane to 2000 at most: 8000 drops to it and 1000 stays.
    EXPECT_EQ(large->getTerminal().options().scrollback, 2000);
    // The critical level spares no pane, not even the focused one, and brings all three down to
    // 500.
    TerminalProcessesRegistry::respondToMemoryCritical();
    for (PasteTerminalView* view : { focused, small, large })
        EXPECT_EQ(view->getTerminal().options().scrollback, 500);

    ASSERT_TRUE(panes.settings.store.setDouble("tolva.terminal.scrollSensitivity", 2.0));
    ASSERT_TRUE(panes.settings.store.setString("tolva.terminal.caretShape", "bar"));
    ASSERT_TRUE(panes.settings.store.setDouble("tolva.terminal.fontSize", 20));
    TerminalProcessesRegistry::applyScrollSettings();
    TerminalProcessesRegistry::applyCaretStyle();
    TerminalProcessesRegistry::applyFontSettings();
    for (PasteTerminalView* view : { focused, small, large }) {
        // The same sensitivity of 2 gives 6.0 for the wheel and 1.4 for the trackpad, so the two
        // must not be applied to each other's events.
        EXPECT_DOUBLE_EQ(view->mouseScrollMultiplier(), 6.0);
        EXPECT_DOUBLE_EQ(view->trackpadScrollMultiplier(), 1.4);
        EXPECT_EQ(view->getTerminal().options().cursorStyle, Marrowick::CursorStyle::steadyBar);
        EXPECT_EQ(view->terminalFont().pixelSize(), 20);
    }
}

// The lines of a pane's buffer, scrollback first.
QStringList bufferLines(PasteTerminalView& view)
{
    // The end row is far beyond any buffer in these tests, so the range covers the scrollback and
    // the screen.
    const Marrowick::Terminal& terminal = view.getTerminal();
    return QString::fromStdString(terminal.bufferText({ 0, 0 }, { terminal.cols(), 1'000'000 })).split(u'\n');
}

// The first line of the buffer that is only a number: how far back `seq` output reaches.
QString firstNumber(PasteTerminalView& view)
{
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    for (const QString& line : bufferLines(view)) {
        if (number.match(line.trimmed()).hasMatch())
            return line.trimmed();
    }
    // An empty result turns into 0 in toInt, which fails the lower bound that its caller checks.
    return {};
}

TEST(TerminalPanes, ThePaneKeepsTheScrollbackTheSettingGivesAtStartAfterAChangeAndOnRestore)
{
    PaneRegistry panes;
    // 800 lines are more than one screen, so the start of the restored text survives only if it
    // goes into the scrollback.
    const QString restored = [] {
        QStringList lines;
        for (int i = 1; i <= 800; ++i)
            lines << QStringLiteral("restored %1").arg(i);
        return lines.join(u'\n');
    }();
    TerminalScrollbackSnapshots::save(restored, TerminalPaneID("R"));
    PasteTerminalView* fresh = panes.open("P");
    PasteTerminalView* reopened = panes.open("R");
    const auto done = [&](const QString& pane, int run) {
        // The text waited for starts with a line break, so it matches output at the start of a
        // line and not the echoed command. Run 1 prints "run-2" and run 2 prints "run-3".
        return panes.runAndWaitFor(pane, QStringLiteral("seq 1 3000; echo run-$((%1+1))").arg(run), QStringLiteral("\nrun-%1").arg(run + 1));
    };

    // The default, 10,000 lines: all of it.
    ASSERT_TRUE(done("P", 1));
    EXPECT_EQ(firstNumber(*fresh), "1");
    ASSERT_TRUE(Testing::processEventsUntil([&] { return bufferLines(*reopened).contains("restored 800"); }));
    EXPECT_TRUE(bufferLines(*reopened).contains("restored 1")) << "the restored text is kept whole";

    // Fewer lines: the open panes drop their oldest ones at once.
    const std::int64_t rows = fresh->getTerminal().rows();
    ASSERT_TRUE(panes.settings.store.setInt("tolva.terminal.scrollbackLines", 500));
    EXPECT_EQ(fresh->getTerminal().displayBuffer().lines().count(), 500 + rows);
    // The command's last line and the prompt also take up rows, so the exact number is not fixed.
    // With 24 rows, say, the first number left must lie between 2476 and 2500.
    EXPECT_GE(firstNumber(*fresh).toInt(), 3000 - (500 + rows));
    EXPECT_LE(firstNumber(*fresh).toInt(), 3000 - 500);

    // More lines: a second run stays whole after what the first left.
    ASSERT_TRUE(panes.settings.store.setInt("tolva.terminal.scrollbackLines", 5000));
    ASSERT_TRUE(done("P", 2));
    const QStringList lines = bufferLines(*fresh);
    // The first run's "1" went when the limit fell to 500. The only one left comes after "run-2",
    // so it belongs to the second run.
    EXPECT_EQ(lines.count(QStringLiteral("1")), 1);
    EXPECT_GT(lines.indexOf(QStringLiteral("1")), lines.indexOf(QStringLiteral("run-2")));
    TerminalScrollbackSnapshots::remove(TerminalPaneID("R"));
}

// With shell prompts marked, a full scrollback drops old lines at every new one: each mark stays
// on its prompt, and the lines drawn between commands stand above prompts only.
// A running pane saves its scrollback while it runs, so a crash loses seconds of output: once an
// interval after output, however much comes in it, with nothing scheduled while the pane is idle;
// a removed pane's file stays removed, and after the quit-time save nothing replaces it.
TEST(TerminalPanes, ARunningPaneSavesItsScrollbackOnceAnIntervalAfterOutputAndNeverWhenIdle)
{
    PaneRegistry panes;
    Marrowick::Testing::ManualScheduler scheduler;
    // The interval is two seconds, which is why each advance below is 2000 milliseconds.
    panes.processes.setScrollbackSnapshotTiming(scheduler, 2);
    const auto saved = [](const char* pane) {
        // Saves are written by a shared queue. Flushing it first means that the file read next
        // reflects everything requested so far.
        TerminalScrollbackSnapshots::Writer::shared().flush();
        return TerminalScrollbackSnapshots::load(TerminalPaneID(pane)).value_or(QString());
    };
    panes.open("S1");
    panes.open("S2");
    ASSERT_TRUE(panes.runAndWaitFor("S1", "echo first-$((40+2))", "first-42"));
    EXPECT_TRUE(panes.processes.scrollbackSnapshotPending("S1"));
    // The output has arrived, but the test's clock has not moved, so there is no file yet.
    EXPECT_EQ(saved("S1"), QString()) << "nothing before the interval is up";

    scheduler.advanceMs(2000);
    EXPECT_TRUE(saved("S1").contains("first-42")) << saved("S1").toStdString();
    EXPECT_FALSE(panes.processes.scrollbackSnapshotPending("S1")) << "an idle pane schedules nothing";

    // Busy: every slice of output joins the one save due.
    ASSERT_TRUE(panes.runAndWaitFor("S1", "for i in 1 2 3; do echo busy-$i; done", "busy-3"));
    ASSERT_TRUE(panes.runAndWaitFor("S1", "echo second-$((40+3))", "second-43"));
    // Two commands have run since the last save, yet the file still has the old text; the one
    // pending save covers them both.
    EXPECT_FALSE(saved("S1").contains("busy-1"));
    scheduler.advanceMs(2000);
    EXPECT_TRUE(saved("S1").contains("busy-3\n") && saved("S1").contains("second-43")) << saved("S1").toStdString();
    // Nothing is scheduled for either pane, so output is the only thing that starts a new
    // interval.
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // A pane closed with a save queued: its file is gone and stays gone.
    ASSERT_TRUE(panes.runAndWaitFor("S2", "echo other", "other"));
    scheduler.advanceMs(2000);
    // The advance has just requested a save for S2. Removing the pane must also win over that
    // write, and the flush in saved would bring the file back if it did not.
    panes.processes.pruneTerminals({ "S1" });
    EXPECT_EQ(saved("S2"), QString());

    // The quit-time save is the last.
    panes.processes.terminateAll();
    // The views keep their text after their shells have been told to end, so saving afterwards
    // still finds it.
    panes.processes.saveScrollbackSnapshots();
    const QString atQuit = saved("S1");
    EXPECT_TRUE(atQuit.contains("second-43")) << atQuit.toStdString();
    // Fed straight into the view, this is output after the final save: it may neither schedule
    // another one nor change the file.
    panes.processes.view("S1")->feed(std::string_view("late output\r\n"));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_EQ(saved("S1"), atQuit);
    TerminalScrollbackSnapshots::remove(TerminalPaneID("S1"));
}

// Output printed while the shell waits at its prompt (a background job's, another program's on the
// pane's terminal) is the pane's like any other and is saved; a prompt with nothing after it, of
// one line or two, is the shell's and is left out, in bash and zsh with their integration.
TEST(TerminalPanes, OutputPrintedAtThePromptIsSavedAndABarePromptIsNot)
{
    // A shell that is not installed is skipped, so the test covers whatever the machine has.
    for (const char* path : { "/bin/bash", "/bin/zsh" }) {
        if (access(path, X_OK) != 0)
            continue;
        SCOPED_TRACE(path);
        const bool zsh = QByteArray(path).endsWith("zsh");
        QTemporaryDir home;
        // The prompt takes two rows on purpose, so leaving out just the last row would keep "top
        // line" in the snapshot. In zsh "%%" prints one percent sign.
        ASSERT_TRUE(TerminalTest::writeFile(home.filePath(zsh ? ".zshrc" : ".bashrc"),
            zsh ? "PROMPT=$'top line\\n%% '\n" : "PS1='top line\\n$ '\n"));
        TerminalTest::TemporarySettings settings;
        // The shell's arguments are left as they are, unlike in plainBash, so the start-up file
        // written above is read.
        LoginShell shell = LoginShell::fromEnvironment(Marrowick::processEnvironment(), home.path().toStdString(), "tester");
        shell.executable = path;
        shell.execName = zsh ? "zsh" : "bash";
        TerminalProcesses processes(shell);
        processes.setSettings(settings.store);
        const TerminalPaneID pane("K");
        PasteTerminalView* view = processes.makeOrReuseTerminalView(pane, QUrl::fromLocalFile(home.path()), std::nullopt);
        const auto screen = [&] { return QString::fromStdString(view->getTerminal().bufferText({ 0, 0 }, { view->getTerminal().cols(), 1'000'000 })); };
        const auto marks = [&] { return view->getTerminal().promptMarkRows().size(); };
        // A mark shows that a prompt has begun, and the waiting row that nothing has been printed
        // after it. Both are needed before the test may treat the shell as idle.
        const auto atPrompt = [&](std::size_t count) {
            return Testing::processEventsUntil([&] { return marks() >= count && view->waitingPromptRow().has_value(); }, 20000);
        };

        ASSERT_TRUE(atPrompt(1)) << screen().toStdString();
        EXPECT_EQ(view->scrollbackSnapshotText(200), QString()) << "a bare prompt of two lines is the shell's";

        // The job runs in the background and prints half a second later, so its lines should land
        // after the shell has shown its next prompt.
        processes.sendInput(pane, QStringLiteral("(sleep 0.5; echo late-$((20+1)); echo late-$((20+2))) &\r"));
        ASSERT_TRUE(Testing::processEventsUntil([&] { return screen().contains(QStringLiteral("late-22")); })) << screen().toStdString();
        EXPECT_FALSE(view->waitingPromptRow().has_value()) << "output followed the prompt";
        const QString printed = view->scrollbackSnapshotText(200);
        // Both lines are looked for as one text, so nothing may be lost or put between them.
        EXPECT_TRUE(printed.contains(QStringLiteral("late-21\nlate-22"))) << printed.toStdString();

        // Another program writes to the pane's terminal.
        const QString tty = QFileInfo(QStringLiteral("/proc/%1/fd/0").arg(*processes.processID(pane))).symLinkTarget();
        // Standard input of the shell is a link to the pane's terminal device. Writing there
        // prints on the pane without the shell taking part.
        ASSERT_TRUE(TerminalTest::writeFile(tty, "from-elsewhere\n", QIODevice::WriteOnly | QIODevice::Append)) << tty.toStdString();
        ASSERT_TRUE(Testing::processEventsUntil([&] { return screen().contains(QStringLiteral("from-elsewhere")); }));
        EXPECT_TRUE(Testing::processEventsUntil([&] { return view->scrollbackSnapshotText(200).contains(QStringLiteral("from-elsewhere")); }))
            << view->scrollbackSnapshotText(200).toStdString();

        // A fresh prompt below all that is left out again; what came before it stays.
        const std::size_t before = marks();
        // The marks are counted before the command is sent; otherwise the wait could be met by a
        // prompt that was already there.
        processes.sendInput(pane, QStringLiteral("echo fresh-$((6*7))\r"));
        ASSERT_TRUE(atPrompt(before + 1)) << screen().toStdString();
        const QString fresh = view->scrollbackSnapshotText(200);
        // The text ends with the command's output, so both rows of the new prompt are gone while
        // the earlier lines remain.
        EXPECT_TRUE(fresh.contains(QStringLiteral("late-22")) && fresh.endsWith(QStringLiteral("\nfresh-42"))) << fresh.toStdString();
        // Ends this shell before its home folder and settings are destroyed at the end of the
        // pass.
        processes.pruneTerminals({});
    }
}

TEST(TerminalPanes, PromptMarksAndTheirLinesStayOnThePromptsAsOldLinesLeaveAFullScrollback)
{
    PaneRegistry panes;
    ASSERT_TRUE(panes.settings.store.setInt("tolva.terminal.scrollbackLines", 500));
    PasteTerminalView* view = panes.open("P");
    view->resize(640, 400);
    view->show();
    ASSERT_TRUE(panes.runAndWaitFor("P", QStringLiteral("PS1='\\[\\e]133;A\\a\\]mark> '"), QStringLiteral("mark> ")));
    // 5000 numbers pass through a scrollback of 500 lines, so rows are dropped at nearly every new
    // line. That is when stored mark rows have to move along with the text.
    ASSERT_TRUE(panes.runAndWaitFor("P", QStringLiteral("seq 1 3000; echo one; echo two; seq 1 2000; echo fin-$((2+2))"),
        QStringLiteral("\nfin-4")));
    // The lines are read once and compared with the marks, so the last prompt has to be complete
    // by then.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return bufferLines(*view).constLast().startsWith("mark> "); }));

    Marrowick::Terminal& terminal = view->getTerminal();
    const QStringList lines = bufferLines(*view);
    const std::vector<std::int64_t> marks = terminal.promptMarkRows();
    // Without this, an empty list of marks would let the loop pass with nothing checked.
    ASSERT_FALSE(marks.empty());
    for (const std::int64_t row : marks)
        EXPECT_TRUE(lines.value(qsizetype(row)).startsWith("mark> ")) << "a mark on row " << row << ": " << lines.value(qsizetype(row)).toStdString();

    // What the overlay draws, screen by screen from the top of the scrollback.
    auto* overlay = qobject_cast<TerminalBlocksOverlayView*>(view->blocksOverlay.data());
    ASSERT_NE(overlay, nullptr);
    const std::int64_t rows = terminal.rows();
    const double rowHeight = double(view->computeOptimalFrame().height()) / double(rows);
    int drawn = 0;
    // Moves one screen at a time. The last step may ask for more than is there, so the row really
    // shown on top is read back from the buffer.
    for (std::int64_t top = 0;; top += rows) {
        view->scrollTo(top);
        const std::int64_t shownTop = terminal.displayBuffer().yDisp();
        for (const int offset : overlay->lineOffsets()) {
            // The line is drawn one pixel above its prompt's row, so adding that pixel gives a
            // multiple of the row height. With rows of 16 pixels, offset 47 gives 48 / 16 = 3, the
            // row three below the top one.
            const std::int64_t row = shownTop + std::lround((offset + 1) / rowHeight);
            ++drawn;
            EXPECT_TRUE(lines.value(qsizetype(row)).startsWith("mark> ")) << "a line above row " << row << ": " << lines.value(qsizetype(row)).toStdString();
        }
        if (shownTop + rows >= terminal.displayBuffer().lines().count())
            break;
    }
    // Makes sure that at least one line was drawn, since the checks in the loop run only for lines
    // that exist.
    EXPECT_GE(drawn, 1);
}

// A prompt that starts on a row without the screen scrolling gets its line too, though the row
// above it, where the line is drawn, has nothing new to paint.
TEST(TerminalPanes, APromptStartedWithoutAScrollGetsItsLineDrawn)
{
    FedView fed;
    auto* overlay = qobject_cast<TerminalBlocksOverlayView*>(fed.view.blocksOverlay.data());
    ASSERT_NE(overlay, nullptr);
    const auto output = [&](std::string_view text) {
        // Passes the text in as raw bytes through dataReceived, not through the feed helper used
        // by the other tests.
        fed.view.dataReceived(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    };
    output("\x1b]133;A\x07$ one\r\none\r\n");
    // The first paints must be over before the recorder goes in, or they would cover the same
    // strip and hide a missing repaint.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return fed.view.windowHandle() && fed.view.windowHandle()->isExposed() && !fed.view.pendingDisplay(); }));
    QCoreApplication::processEvents();
    TerminalTest::PaintRecorder paints;
    overlay->installEventFilter(&paints);

    output("\x1b]133;A\x07$ two");
    const QList<int> lines = overlay->lineOffsets();
    // There are two prompts but one line: the first prompt is on the top row and has none above
    // it.
    ASSERT_EQ(lines.size(), 1);
    // The line lies in the row above the new prompt, so only a repaint requested for that strip
    // shows it.
    EXPECT_TRUE(Testing::processEventsUntil([&] { return paints.painted.intersects(QRect(0, lines[0], overlay->width(), 1)); }));
}

TEST(TerminalPanes, TheRegistryReachesEveryLiveWindowAndQuitKeepsEveryWindowsSnapshots)
{
    // The registry is shared by the whole process, so this holds only if earlier tests have
    // released their windows.
    EXPECT_EQ(TerminalProcessesRegistry::liveTerminalCount(), 0);
    EXPECT_EQ(TerminalProcessesRegistry::lastOpenedLinkDiagnostics(), "none");
    EXPECT_EQ(TerminalProcessesRegistry::viewDiagnostics("W1"), "missing");
    EXPECT_EQ(TerminalProcessesRegistry::processesOwning("W1"), nullptr);

    // Held by pointers so that the windows can be destroyed one at a time further down.
    auto first = std::make_unique<PaneRegistry>();
    auto second = std::make_unique<PaneRegistry>();
    for (const char* pane : { "A1", "A2", "A3" })
        first->open(pane);
    for (const char* pane : { "B1", "B2" })
        second->open(pane);
    EXPECT_EQ(TerminalProcessesRegistry::liveTerminalCount(), 5);
    EXPECT_EQ(TerminalProcessesRegistry::processesOwning("B2"), &second->processes);
    EXPECT_EQ(TerminalProcessesRegistry::view("A2"), first->processes.view("A2"));
    EXPECT_TRUE(TerminalProcessesRegistry::viewDiagnostics("A1").startsWith("registered=true started=true attached=false"));
    EXPECT_TRUE(TerminalProcessesRegistry::screenDiagnostics("B1").startsWith("altScreen=false promptMarks=0 aiActive=false"));
    first->processes.lastCommandDiagnostics = "first";
    second->processes.lastCommandDiagnostics = "second";
    // Both windows have a text, and the one created first is asked first.
    EXPECT_EQ(TerminalProcessesRegistry::lastCommandDiagnostics(), "first");

    ASSERT_TRUE(first->runAndWaitFor("A1", "echo out-$((1+1))a1", "out-2a1"));
    ASSERT_TRUE(second->runAndWaitFor("B1", "echo out-$((1+1))b1", "out-2b1"));
    // A snapshot whose pane is in no window; the quit-time save is expected to clear it away.
    TerminalScrollbackSnapshots::save("stale", "gone-pane");
    const pid_t shell = first->shellOf("A1");

    TerminalProcessesRegistry::terminateAll();
    // A save made window by window could take the other window's files for leftovers. Both A1 and
    // B1 must survive it, while the file without a pane goes.
    TerminalProcessesRegistry::saveScrollbackSnapshots();
    EXPECT_TRUE(TerminalScrollbackSnapshots::load("A1").value_or("").contains("out-2a1"));
    EXPECT_TRUE(TerminalScrollbackSnapshots::load("B1").value_or("").contains("out-2b1"));
    EXPECT_EQ(TerminalScrollbackSnapshots::load("gone-pane"), std::nullopt);
    EXPECT_TRUE(Testing::processEventsUntil([&] { return processGone(shell); }));

    second.reset();
    EXPECT_EQ(TerminalProcessesRegistry::liveProcesses().size(), 1);
    EXPECT_EQ(TerminalProcessesRegistry::processesOwning("B1"), nullptr);
    // The three panes still count, although their shells were told to end: the number is of views,
    // not of running processes.
    EXPECT_EQ(TerminalProcessesRegistry::liveTerminalCount(), 3);
    first.reset();
    // With no window left the answer falls back to "none", not to a text from a destroyed window.
    EXPECT_EQ(TerminalProcessesRegistry::lastCommandDiagnostics(), "none");
    for (const char* pane : { "A1", "A2", "A3", "B1", "B2" })
        TerminalScrollbackSnapshots::remove(TerminalPaneID(pane));
}

} // namespace
} // namespace Terminal
