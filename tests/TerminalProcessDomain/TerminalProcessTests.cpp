#include "TerminalProcessDomain/TerminalProcess.h"

#include <gtest/gtest.h>

#include <limits>

using namespace TerminalProcessDomain;
using AgentLifecycleDomain::AgentNeedReason;
using AgentLifecycleDomain::AgentToolActivity;
using AgentLifecycleDomain::AgentWork;
using AgentLifecycleDomain::DiffStats;
using Known = AgentLifecycleDomain::AgentToolKind::Known;
using State = AgentLifecycleDomain::AgentRunState;
using Phase = ProcessPhase;

namespace {

const QUuid area = QUuid::fromString(QStringLiteral("{6f9619ff-8b86-d011-b42d-00c04fc964ff}"));

TerminalProcess pane(Phase phase, ProcessRole role = ProcessRole::Shell {})
{
    return TerminalProcess { QStringLiteral("P1"), area, std::move(phase), std::move(role),
        QUrl::fromLocalFile(QStringLiteral("/home/me/project/")) };
}

AgentEnrichment agent(State state)
{
    AgentEnrichment enrichment;
    enrichment.state = state;
    return enrichment;
}

const ProcessRole claude = ProcessRole::Agent { QStringLiteral("claude") };
const Phase runningClaude = Phase::Running { QStringLiteral("claude --resume"), 100 };

} // namespace

TEST(AgentEnrichment, HeadlineAndStatusByState)
{
    const State permission = State::needsYou(AgentNeedReason::permission);
    const State reply = State::needsYou(AgentNeedReason::reply);
    const AgentToolActivity editing { Known::edit, QStringLiteral("src/main.cpp"), 5 };
    const auto with = [](State state, auto change) {
        AgentEnrichment enrichment = agent(state);
        change(enrichment);
        return enrichment;
    };
    const struct {
        AgentEnrichment enrichment;
        const char* headline;
        ActivityStatus status;
    } cases[] = {
        { agent(permission), "Permission", ActivityStatus::needsAttention },
        { agent(reply), "Your turn", ActivityStatus::needsAttention },
        { agent(State::Idle {}), "Ready", ActivityStatus::idle },
        { with(State::Idle {}, [](auto& e) { e.closingSummary = QString(); }), "", ActivityStatus::idle },
        { with(State::Idle {}, [](auto& e) { e.closingSummary = QStringLiteral("All green."); }), "All green.", ActivityStatus::idle },
        { agent(State::Working {}), "Working\u2026", ActivityStatus::running },
        { with(State::Working {}, [&](auto& e) { e.lastTool = editing; }), "Editing src/main.cpp", ActivityStatus::running },
        { with(State::Working {}, [&](auto& e) { e.lastTool = editing; e.activeTask = QStringLiteral("Write tests"); }),
            "Write tests", ActivityStatus::running },
        { with(State::Working {}, [&](auto& e) { e.lastTool = editing; e.activeTask = QString(); }), "Editing src/main.cpp",
            ActivityStatus::running },
        { agent(State::Done {}), "Done", ActivityStatus::succeeded },
        { with(State::Done {}, [&](auto& e) { e.lastTool = editing; }), "Editing src/main.cpp", ActivityStatus::succeeded },
        { with(State::Done {}, [&](auto& e) { e.lastTool = editing; e.closingSummary = QString(); }), "", ActivityStatus::succeeded },
        { agent(State::Error {}), "Error", ActivityStatus::failed },
        { with(permission, [](auto& e) { e.goal = QStringLiteral("Fix the flaky test"); }), "Fix the flaky test",
            ActivityStatus::needsAttention },
        { with(State::Error {}, [](auto& e) { e.goal = QString(); }), "Error", ActivityStatus::failed },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].enrichment.headline(), QString::fromUtf8(cases[i].headline));
        EXPECT_EQ(cases[i].enrichment.activityStatus(), cases[i].status);
    }
    EXPECT_EQ(QString::fromUtf8("Working\u2026").size(), 8) << "one ellipsis character, not three dots";
}

TEST(TerminalProcess, DisplayRecordOfEachPhaseAndRole)
{
    AgentEnrichment rich = agent(State::Working {});
    rich.goal = QStringLiteral("Ship the layout");
    rich.diff = DiffStats { 12, 3, 2 };
    rich.pr = PullRequestRef { 42, QStringLiteral("https://example.invalid/pr/42") };
    rich.work = AgentWork { QStringLiteral("s1"), QUrl::fromLocalFile(QStringLiteral("/home/me/wt/feature/")), QStringLiteral("feature") };

    TerminalProcess live = pane(runningClaude, claude);
    live.agent = rich;
    live.gitBranch = QStringLiteral("main");
    const TerminalActivityDTO liveRecord = live.activityDTO(103);
    EXPECT_EQ(liveRecord,
        (TerminalActivityDTO { QStringLiteral("P1"), area, QStringLiteral("Ship the layout"), std::nullopt, ActivityStatus::running,
            QStringLiteral("claude"), true, QStringLiteral("feature"), QStringLiteral("feature"), 12, 3, rich.pr, 3.0,
            QUrl::fromLocalFile(QStringLiteral("/home/me/project/")), rich.work->repo }));
    EXPECT_EQ(liveRecord.effectiveRoot(), rich.work->repo);
    EXPECT_TRUE(liveRecord.hasDiff());

    // Once the agent's command has finished, its facts leave the display, whatever the record holds.
    TerminalProcess finished = live;
    finished.phase = Phase::Finished { ProcessOutcome::Killed { 15 }, QStringLiteral("claude --resume"), 100, 160 };
    const TerminalActivityDTO finishedRecord = finished.activityDTO(500);
    EXPECT_EQ(finishedRecord,
        (TerminalActivityDTO { QStringLiteral("P1"), area, QStringLiteral("claude --resume"), QStringLiteral("killed (signal 15)"),
            ActivityStatus::failed, QStringLiteral("claude"), true, QStringLiteral("project"), QStringLiteral("main"), std::nullopt,
            std::nullopt, std::nullopt, 60.0, QUrl::fromLocalFile(QStringLiteral("/home/me/project/")), std::nullopt }));
    EXPECT_EQ(finishedRecord.effectiveRoot(), finished.cwd);
    EXPECT_FALSE(finishedRecord.hasDiff());
}

TEST(TerminalProcess, TitleDetailStatusBranchAndElapsedTime)
{
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    const auto with = [](TerminalProcess process, auto change) {
        change(process);
        return process;
    };
    const auto liveWork = [](const char* branch) {
        AgentEnrichment e = agent(State::Working {});
        e.work = AgentWork { QStringLiteral("s"), QUrl::fromLocalFile(QStringLiteral("/srv/repo")), QString::fromUtf8(branch) };
        return e;
    };
    const struct {
        const char* name;
        TerminalProcess process;
        double now;
        const char* title;
        std::optional<QString> detail;
        ActivityStatus status;
        std::optional<QString> branch;
        std::optional<double> elapsed;
        const char* folder = "project";
    } cases[] = {
        { "an idle pane shows its folder", pane(Phase::Idle {}), 50, "project", std::nullopt, ActivityStatus::idle, std::nullopt,
            std::nullopt },
        { "an idle pane shows its last command, even an empty one",
            with(pane(Phase::Idle {}), [](auto& p) { p.lastCommand = QString(); }), 50, "", std::nullopt, ActivityStatus::idle,
            std::nullopt, std::nullopt },
        { "a running command", with(pane(Phase::Running { QStringLiteral("make"), 47 }), [](auto& p) { p.gitBranch = QStringLiteral("dev"); }),
            50, "make", std::nullopt, ActivityStatus::running, QStringLiteral("dev"), 3.0 },
        { "the clock went back", pane(Phase::Running { QStringLiteral("make"), 47 }), 40, "make", std::nullopt,
            ActivityStatus::running, std::nullopt, 0.0 },
        { "a time that is not a number", pane(Phase::Running { QStringLiteral("make"), 47 }), notANumber, "make", std::nullopt,
            ActivityStatus::running, std::nullopt, 0.0 },
        { "a finished command", pane(Phase::Finished { ProcessOutcome::Failure { 127 }, QStringLiteral("mkae"), 10, 10.5 }), 99,
            "mkae", QStringLiteral("exit 127"), ActivityStatus::failed, std::nullopt, 0.5 },
        { "an empty git branch is no branch", with(pane(Phase::Idle {}), [](auto& p) { p.gitBranch = QString(); }), 1, "project",
            std::nullopt, ActivityStatus::idle, std::nullopt, std::nullopt },
        { "an agent's empty work branch hides git's",
            with(pane(runningClaude, claude), [&](auto& p) { p.agent = liveWork(""); p.gitBranch = QStringLiteral("main"); }), 100,
            "Working\u2026", std::nullopt, ActivityStatus::running, std::nullopt, 0.0, "repo" },
        { "an agent without work leaves the branch to git",
            with(pane(runningClaude, claude), [](auto& p) { p.agent = agent(State::Done {}); p.gitBranch = QStringLiteral("main"); }),
            101, "Done", std::nullopt, ActivityStatus::succeeded, QStringLiteral("main"), 1.0 },
        { "needs you for permission",
            with(pane(runningClaude, claude), [](auto& p) { p.agent = agent(State::needsYou(AgentNeedReason::permission)); }), 100,
            "Permission", std::nullopt, ActivityStatus::needsAttention, std::nullopt, 0.0 },
        { "an agent role without facts shows the command",
            pane(runningClaude, claude), 100, "claude --resume", std::nullopt, ActivityStatus::running, std::nullopt, 0.0 },
        { "agent facts under another role are not shown",
            with(pane(runningClaude, ProcessRole::Command {}), [](auto& p) { p.agent = agent(State::Error {}); }), 100,
            "claude --resume", std::nullopt, ActivityStatus::running, std::nullopt, 0.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.process.title(), QString::fromUtf8(c.title));
        EXPECT_EQ(c.process.detail(), c.detail);
        EXPECT_EQ(c.process.status(), c.status);
        const TerminalActivityDTO record = c.process.activityDTO(c.now);
        EXPECT_EQ(record.title, c.process.title());
        EXPECT_EQ(record.detail, c.detail);
        EXPECT_EQ(record.status, c.status);
        EXPECT_EQ(record.branch, c.branch);
        EXPECT_EQ(record.elapsedSeconds, c.elapsed);
        EXPECT_EQ(record.folder, QString::fromUtf8(c.folder));
    }
}

TEST(TerminalProcess, CommandsAndAgentStatesUpdateTheRecord)
{
    TerminalProcess process = pane(Phase::Idle {});
    process.setAgentState(State::Done {});
    EXPECT_EQ(process.agent, agent(State::Done {})) << "a fresh enrichment holds only the state";
    EXPECT_EQ(process.role, ProcessRole(ProcessRole::Shell {})) << "the role is not looked at";

    AgentEnrichment facts = agent(State::Working {});
    facts.goal = QStringLiteral("refactor");
    process.agent = facts;
    process.noteCommand(QStringLiteral("claude"), claude);
    EXPECT_EQ(process.agent, facts) << "an agent keeps its facts";
    EXPECT_EQ(process.lastCommand, QStringLiteral("claude"));
    process.setAgentState(State::needsYou(AgentNeedReason::reply));
    EXPECT_EQ(process.agent->goal, QStringLiteral("refactor"));
    EXPECT_EQ(process.agent->state, State::needsYou(AgentNeedReason::reply));

    process.noteCommand(QStringLiteral("ls -la"), ProcessRole::Command {});
    EXPECT_EQ(process.agent, std::nullopt);
    EXPECT_EQ(process.role, ProcessRole(ProcessRole::Command {}));
    process.noteCommand(QStringLiteral("codex"), ProcessRole::Agent { QStringLiteral("codex") });
    EXPECT_EQ(process.agent, agent(State::Idle {}));
    EXPECT_EQ(process.role.agentName(), QStringLiteral("codex"));

    process.clearAgent();
    EXPECT_EQ(process.role, ProcessRole(ProcessRole::Shell {}));
    EXPECT_EQ(process.agent, std::nullopt);
    EXPECT_EQ(process.lastCommand, QStringLiteral("codex"));
}

TEST(TerminalProcess, LastPathComponent)
{
    const struct {
        QUrl url;
        const char* last;
    } cases[] = {
        { QUrl(QStringLiteral("file:///home/me/project/")), "project" },
        { QUrl(QStringLiteral("file:///home/me/project")), "project" },
        { QUrl(QStringLiteral("file:///home/me/My%20Project/")), "My Project" },
        { QUrl(QStringLiteral("file:///")), "/" },
        { QUrl(QStringLiteral("file:///srv//")), "srv" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(lastPathComponent(c.url), QString::fromUtf8(c.last)) << c.url.toString().toStdString();
}
