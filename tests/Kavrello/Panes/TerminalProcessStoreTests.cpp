/*
 * Feeds a TerminalProcessStore shell reports (starts, exits, folders, agent roles, goals, diff
 * counts) and checks the records it keeps per pane, the state machines behind them, its change
 * signals and its analytics events. Nothing here waits for real time: a test moves the fixture's
 * clock by hand and then calls tick(), and both steps are needed before a finished command can
 * decay. Pane details and git branches come from callbacks the fixture installs, so a test changes
 * the store's surroundings by editing the fixture's members. The last test carries a record from
 * one store to another.
 */
#include "Kavrello/Panes/TerminalProcessStore.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Kavrello;
using namespace TerminalProcessDomain;
using TerminalDomain::TerminalPaneID;

namespace {

const TerminalPaneID paneA { QStringLiteral("A") };
const TerminalPaneID paneB { QStringLiteral("B") };
// Not known to the fixture's paneInfo, so it stands for a pane outside this window.
const TerminalPaneID stranger { QStringLiteral("elsewhere") };

// A store over a hand-moved clock, two known panes, a branch cache and recorded analytics.
struct ProcessStoreFixture : ::testing::Test {
    double clock = 1000;
    QUuid area = QUuid::createUuid();
    // Stands in for the branch cache; a pane without an entry has no known branch, which differs
    // from a branch with an empty name.
    QHash<TerminalPaneID, QString> branches;
    QList<std::pair<QString, QVariantMap>> events;
    // One entry per processChanged signal, in order, so tests can prove that a call changed
    // nothing as well as which pane it changed.
    QList<TerminalPaneID> writes;
    // Declared last, so it is built after the members its callbacks use and destroyed before them.
    // The lambda reads clock on each call, so a later change to clock is seen at once.
    TerminalProcessStore store { [this] { return clock; } };

    ProcessStoreFixture()
    {
        store.paneInfo = [this](const TerminalPaneID& pane) -> std::optional<TerminalProcessStore::PaneInfo> {
            // Both panes share one area and differ in folder: pane A works in /work/A. For other
            // ids the empty optional below tells the store not to track the pane.
            if (pane == paneA || pane == paneB)
                return TerminalProcessStore::PaneInfo { area, QUrl::fromLocalFile(QStringLiteral("/work/") + pane.rawValue) };
            return std::nullopt;
        };
        store.branchResolver = [this](const TerminalPaneID& pane) -> std::optional<QString> {
            if (branches.contains(pane))
                return branches.value(pane);
            return std::nullopt;
        };
        store.telemetry = [this](const QString& event, const QVariantMap& properties) { events.append({ event, properties }); };
        QObject::connect(&store, &TerminalProcessStore::processChanged, [this](const TerminalPaneID& pane) { writes.append(pane); });
    }

    // The pane must already be tracked, because the result of constFind is dereferenced unchecked.
    // The reference points into the store, so copy the record if it has to outlive a change there.
    const TerminalProcess& record(const TerminalPaneID& pane) const { return *store.processes().constFind(pane); }
};

} // namespace

TEST_F(ProcessStoreFixture, FirstReportTracksThePaneAndOnlyPanesOfThisWindow)
{
    store.commandStarted(paneA, QStringLiteral("make"));
    ASSERT_TRUE(store.processes().contains(paneA));
    EXPECT_EQ(record(paneA).phase, ProcessPhase(ProcessPhase::Running { QStringLiteral("make"), 1000 }));
    EXPECT_EQ(record(paneA).workspaceAreaID, area);
    EXPECT_EQ(record(paneA).lastCommand, QStringLiteral("make"));
    EXPECT_TRUE(store.isDecayTimerRunning());

    // Three different kinds of report are tried, since each could create a record by itself; an
    // unknown pane must gain neither a record nor a machine.
    store.commandStarted(stranger, QStringLiteral("ls"));
    store.setAgentRole(stranger, QStringLiteral("claude"));
    store.updateWorkingDirectory(stranger, QUrl::fromLocalFile(QStringLiteral("/tmp")));
    EXPECT_FALSE(store.processes().contains(stranger));
    EXPECT_FALSE(store.machines().contains(stranger));
}

TEST_F(ProcessStoreFixture, ExitStatusesGiveOutcomesAndAnalytics)
{
    struct Case {
        std::int64_t status;
        ProcessOutcome outcome;
        const char* analytics;
    };
    // Statuses 129 to 192 mean 128 plus a signal number, so 137 gives Killed 9 and 192 gives
    // Killed 64, the highest accepted. 130 is signal 2 and counts as an interruption instead. 193
    // would be signal 65, so it is an ordinary failure. Values beyond 32 bits are clamped to the
    // nearest limit.
    const std::vector<Case> cases {
        { 0, ProcessOutcome::Success {}, "success" },
        { 130, ProcessOutcome::Interrupted {}, "interrupted" },
        { 137, ProcessOutcome::Killed { 9 }, "killed" },
        { 129, ProcessOutcome::Killed { 1 }, "killed" },
        { 192, ProcessOutcome::Killed { 64 }, "killed" },
        { 193, ProcessOutcome::Failure { 193 }, "failure" },
        { 1, ProcessOutcome::Failure { 1 }, "failure" },
        // Wider than 32 bits: never read as 0 or as a signal.
        { std::int64_t(1) << 32, ProcessOutcome::Failure { std::numeric_limits<std::int32_t>::max() }, "failure" },
        { (std::int64_t(1) << 32) + 130, ProcessOutcome::Failure { std::numeric_limits<std::int32_t>::max() }, "failure" },
        { -(std::int64_t(1) << 40), ProcessOutcome::Failure { std::numeric_limits<std::int32_t>::min() }, "failure" },
    };
    for (const Case& each : cases) {
        // Without this the check for exactly one event would fail from the second case on.
        events.clear();
        store.commandStarted(paneA, QStringLiteral("cargo build"));
        clock += 2;
        store.commandFinished(paneA, each.status);
        // get_if returns null when the phase is another alternative, hence the assertion before
        // the pointer is used.
        const auto* finished = std::get_if<ProcessPhase::Finished>(&record(paneA).phase.value);
        ASSERT_NE(finished, nullptr) << each.status;
        EXPECT_EQ(finished->outcome, each.outcome) << each.status;
        EXPECT_EQ(finished->command, QStringLiteral("cargo build"));
        EXPECT_EQ(finished->finishedAt - finished->startedAt, 2);
        // The record has already gone back to Shell, while the event checked below still says
        // "command": analytics report the role the command had while it ran.
        EXPECT_EQ(record(paneA).role, ProcessRole(ProcessRole::Shell {}));
        ASSERT_EQ(events.size(), 1) << each.status;
        EXPECT_EQ(events[0].first, QStringLiteral("terminal_command_finished"));
        EXPECT_EQ(events[0].second.value(QStringLiteral("outcome")).toString(), QString::fromLatin1(each.analytics)) << each.status;
        EXPECT_EQ(events[0].second.value(QStringLiteral("role")).toString(), QStringLiteral("command"));
    }
}

// An agent role can be set with no command running. A finish report then has no start time or
// command to report, so the phase stays Idle and no event is sent, but the agent role and its
// enrichment are still dropped.
TEST_F(ProcessStoreFixture, FinishWithoutARunningCommandResetsRoleButSendsNothing)
{
    store.setAgentRole(paneA, QStringLiteral("claude"));
    ASSERT_TRUE(record(paneA).agent.has_value());
    store.commandFinished(paneA, 1);
    EXPECT_EQ(record(paneA).phase, ProcessPhase(ProcessPhase::Idle {}));
    EXPECT_EQ(record(paneA).role, ProcessRole(ProcessRole::Shell {}));
    EXPECT_FALSE(record(paneA).agent.has_value());
    EXPECT_TRUE(events.isEmpty());
}

// Needs no fixture because role() is static. Leading blanks and the directory are removed before
// the name is compared, so "   /opt/bin/claude --resume x" yields claude. The comparison is
// case-sensitive and covers the whole name, which rules out "Claude" and "claude2", and "npx
// claude" is judged by npx.
TEST(TerminalProcessStoreRole, RoleComesFromTheCommandsFirstWord)
{
    const std::vector<std::pair<QString, ProcessRole>> cases {
        { QStringLiteral("   /opt/bin/claude --resume x"), ProcessRole::Agent { QStringLiteral("claude") } },
        { QStringLiteral("codex"), ProcessRole::Agent { QStringLiteral("codex") } },
        { QStringLiteral("Claude"), ProcessRole::Command {} },
        { QStringLiteral("claude2 run"), ProcessRole::Command {} },
        { QString(), ProcessRole::Command {} },
        { QStringLiteral("npx claude"), ProcessRole::Command {} },
    };
    for (const auto& [command, role] : cases)
        EXPECT_EQ(TerminalProcessStore::role(command), role) << command.toStdString();
}

TEST_F(ProcessStoreFixture, AgentCommandGetsDefaultEnrichmentAndAStartReplacesARunningCommand)
{
    store.commandStarted(paneA, QStringLiteral("/usr/local/bin/claude"));
    ASSERT_TRUE(record(paneA).agent.has_value());
    EXPECT_EQ(*record(paneA).agent, AgentEnrichment {});
    EXPECT_TRUE(store.activity(paneA)->isAgent);
    clock += 5;
    // No finish was reported for the first command. The new start replaces it, takes its own start
    // time of 1005 and clears the agent data.
    store.commandStarted(paneA, QStringLiteral("ls"));
    EXPECT_EQ(record(paneA).phase, ProcessPhase(ProcessPhase::Running { QStringLiteral("ls"), 1005 }));
    EXPECT_FALSE(record(paneA).agent.has_value());
}

TEST_F(ProcessStoreFixture, SuccessDecaysAtFourSecondsFailureStaysUntilTheNextCommand)
{
    store.commandStarted(paneA, QStringLiteral("true"));
    store.commandStarted(paneB, QStringLiteral("false"));
    store.commandFinished(paneA, 0);
    store.commandFinished(paneB, 1);
    // Both commands finished at 1000, so this tick runs at 1003.9, just short of the limit. The
    // next 0.1 brings the clock to 1004, where an age of exactly four seconds already counts as
    // expired.
    clock += 3.9;
    store.tick();
    EXPECT_TRUE(std::holds_alternative<ProcessPhase::Finished>(record(paneA).phase.value));
    clock += 0.1;
    // Drops the signals from the starts and finishes, so the list below shows what the decaying
    // tick alone wrote: pane A and not the failed pane B.
    writes.clear();
    store.tick();
    EXPECT_EQ(record(paneA).phase, ProcessPhase(ProcessPhase::Idle {}));
    EXPECT_EQ(writes, QList<TerminalPaneID> { paneA });
    for (int i = 0; i < 10; ++i) {
        clock += 1;
        store.tick();
    }
    EXPECT_TRUE(std::holds_alternative<ProcessPhase::Finished>(record(paneB).phase.value));
    store.commandStarted(paneB, QStringLiteral("false"));
    EXPECT_TRUE(record(paneB).phase.isRunning());
    // Every record matches its machine.
    for (auto it = store.processes().cbegin(); it != store.processes().cend(); ++it)
        EXPECT_EQ(it->phase, store.machines().value(it.key()).phase());
}

TEST_F(ProcessStoreFixture, QuietTickWritesNothingAndBranchesFollowTheCacheExceptForAgents)
{
    store.commandStarted(paneA, QStringLiteral("vim"));
    // Gives pane B an agent role, which makes tick() leave its branch alone even though the cache
    // gets one for it below.
    store.setAgentRole(paneB, QStringLiteral("claude"));
    writes.clear();
    store.tick();
    EXPECT_TRUE(writes.isEmpty());

    branches.insert(paneA, QStringLiteral("main"));
    branches.insert(paneB, QStringLiteral("feature"));
    store.tick();
    EXPECT_EQ(record(paneA).gitBranch, QStringLiteral("main"));
    EXPECT_EQ(record(paneB).gitBranch, std::nullopt);
    EXPECT_EQ(writes, QList<TerminalPaneID> { paneA });

    // A working-directory report writes only on a change of folder or branch.
    writes.clear();
    // Reports the folder the record already has, with the branch unchanged, so no signal may
    // follow.
    store.updateWorkingDirectory(paneA, record(paneA).cwd);
    EXPECT_TRUE(writes.isEmpty());
    store.updateWorkingDirectory(paneA, QUrl::fromLocalFile(QStringLiteral("/elsewhere")));
    EXPECT_EQ(store.activity(paneA)->folder, QStringLiteral("elsewhere"));
}

// The cut is made at "session=" in any letter case, so "Fix the parser SESSION=abc123" keeps "Fix
// the parser", while "session abc" without the equals sign stays. A goal that is blank after
// cutting and trimming becomes nullopt.
TEST_F(ProcessStoreFixture, GoalsAreCutAtSessionAndTrimmed)
{
    const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> cases {
        { QStringLiteral("Fix the parser SESSION=abc123"), QStringLiteral("Fix the parser") },
        { QStringLiteral("  Fix the parser session abc  "), QStringLiteral("Fix the parser session abc") },
        { QStringLiteral("   \n "), std::nullopt },
        { QStringLiteral(" session=abc"), std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const auto& [goal, kept] : cases) {
        EXPECT_EQ(TerminalProcessStore::cleanedGoal(goal), kept);
        // Starts each case with pane A untracked, so whether a record exists afterwards shows
        // whether the goal was accepted. A rejected goal must not create one.
        store.removeProcesses({ paneA });
        store.recordAgentGoal(paneA, goal);
        const bool tracked = store.processes().contains(paneA);
        EXPECT_EQ(tracked, kept.has_value());
        if (tracked) {
            EXPECT_EQ(record(paneA).agent->goal, kept);
        }
    }
}

TEST_F(ProcessStoreFixture, ZeroDiffCountsClearTheDiff)
{
    store.updateDiffStats(paneA, AgentLifecycleDomain::DiffStats { 3, 1, 2 });
    ASSERT_TRUE(record(paneA).agent->diff.has_value());
    // The third count is 7, yet the diff is cleared: the first two being zero decides it.
    store.updateDiffStats(paneA, AgentLifecycleDomain::DiffStats { 0, 0, 7 });
    EXPECT_FALSE(record(paneA).agent->diff.has_value());
}

TEST_F(ProcessStoreFixture, RemovingTheLastPanesStopsTheTimerAndTheNextReportRestartsIt)
{
    store.commandStarted(paneA, QStringLiteral("a"));
    store.commandStarted(paneB, QStringLiteral("b"));
    store.removeProcesses({ paneA });
    EXPECT_TRUE(store.isDecayTimerRunning());
    // The timer stops when the last record is removed, not before, and the next report that
    // creates a record has to start it again.
    store.removeProcesses({ paneB });
    EXPECT_FALSE(store.isDecayTimerRunning());
    EXPECT_TRUE(store.processes().isEmpty());
    store.commandStarted(paneA, QStringLiteral("c"));
    EXPECT_TRUE(store.isDecayTimerRunning());
}

TEST_F(ProcessStoreFixture, DetachedRecordArrivesWholeInAnotherStore)
{
    // Detaching an untracked pane yields nothing and is not an error.
    EXPECT_FALSE(store.detach(paneA).has_value());
    store.commandStarted(paneA, QStringLiteral("claude"));
    store.recordAgentGoal(paneA, QStringLiteral("Ship it"));
    branches.insert(paneA, QStringLiteral("main"));
    store.refreshBranch(paneA);
    // A copy, not a reference, because detach() removes the record that record() refers to.
    const TerminalProcess before = record(paneA);

    auto detached = store.detach(paneA);
    ASSERT_TRUE(detached.has_value());
    EXPECT_FALSE(store.processes().contains(paneA));
    EXPECT_FALSE(store.machines().contains(paneA));
    // Unlike removeProcesses(), detaching the last pane leaves the timer running at this point.
    EXPECT_TRUE(store.isDecayTimerRunning());

    // This store has no paneInfo callback, so what the attached record holds must come from the
    // detached value and the arguments of attach().
    TerminalProcessStore other { [this] { return clock; } };
    const QUuid newArea = QUuid::createUuid();
    other.attach(*detached, paneA, newArea);
    TerminalProcess expected = before;
    expected.workspaceAreaID = newArea;
    EXPECT_EQ(*other.processes().constFind(paneA), expected);
    // The state machine travels with the record; without it the phase shown and the machine behind
    // it could disagree after the move.
    EXPECT_EQ(other.machines().value(paneA), detached->machine);
    EXPECT_TRUE(other.isDecayTimerRunning());

    // Re-labelling within a window touches only the workspace id.
    const QUuid third = QUuid::createUuid();
    other.moveProcess(paneA, third);
    expected.workspaceAreaID = third;
    EXPECT_EQ(*other.processes().constFind(paneA), expected);
}
