#include "Terminal/TerminalAgentBookkeeping.h"

#include <gtest/gtest.h>

using Terminal::ForegroundPollPane;
using Terminal::ForegroundProbe;
using Terminal::TerminalAgentBookkeeping;
using Event = AgentLifecycleDomain::AgentLifecycleEvent;

namespace {

struct FakePane : ForegroundPollPane {
    ForegroundProbe probe { true, false, 10 };
    std::optional<QString> program;
    double output = 0;
    double input = 0;
    double interrupt = 0;
    double silent = 0;
    std::optional<bool> arrow;

    ForegroundProbe probeForeground() const override { return probe; }
    std::optional<QString> foregroundProgramName() const override { return program; }
    double lastOutputAt() const override { return output; }
    double lastUserInputAt() const override { return input; }
    double lastInterruptAt() const override { return interrupt; }
    double lastSilentAt() const override { return silent; }
    void setLastSilentAt(double seconds) override { silent = seconds; }
    void setPrefersArrowCursor(bool prefers) override { arrow = prefers; }

    void run(const char* name)
    {
        probe = { true, true, 42 };
        program = QString::fromUtf8(name);
    }
    void shellOnly()
    {
        probe = { true, false, 10 };
        program.reset();
    }
};

// A registry's agent side with one fake pane, a hand-moved clock and a log of the callbacks.
struct PollRig {
    double clock = 1000;
    TerminalAgentBookkeeping agents { [this] { return clock; } };
    FakePane pane;
    QStringList log;

    PollRig()
    {
        auto& c = agents.callbacks;
        c.onAIActivityChanged = [this](auto&, bool on) { log << QStringLiteral("ai:%1").arg(on); };
        c.onAwaitingInputChanged = [this](auto&, bool on) { log << QStringLiteral("awaiting:%1").arg(on); };
        c.onAgentSessionReset = [this](auto&) { log << "reset"; };
        c.onAgentPluginMissing = [this](auto&) { log << "plugin"; };
    }

    bool poll()
    {
        return agents.pollForegroundProcesses({ { "p", &pane } });
    }
    // Advances the clock and polls.
    bool pollAt(double t)
    {
        clock = t;
        return poll();
    }
};

struct PollFixture : ::testing::Test, PollRig {
};

TEST_F(PollFixture, APlainShellIsNoAgentPane)
{
    EXPECT_FALSE(poll());
    EXPECT_EQ(pane.arrow, false);
    EXPECT_FALSE(agents.lifecycleMachines.contains("p"));
    EXPECT_FALSE(agents.claudeForegroundSince.contains("p"));

    pane.run("make");
    EXPECT_TRUE(poll()) << "a foreground job keeps the background activity";
    EXPECT_EQ(pane.arrow, false);
    EXPECT_FALSE(agents.lifecycleMachines.contains("p"));
}

TEST_F(PollFixture, SuggestsThePluginOnceAfterMoreThanTenSilentSeconds)
{
    pane.run("claude");
    pollAt(1000);
    EXPECT_EQ(pane.arrow, true);
    EXPECT_EQ(agents.claudeForegroundSince.value("p"), 1000);
    pollAt(1010);
    EXPECT_FALSE(log.contains("plugin")) << "exactly ten seconds is not more than ten";
    pollAt(1010.5);
    EXPECT_EQ(log.count("plugin"), 1);

    // Quitting and starting Claude Code again in the pane does not ask again.
    pane.shellOnly();
    pollAt(1011);
    EXPECT_FALSE(agents.claudeForegroundSince.contains("p"));
    pane.run("claude");
    pollAt(1012);
    pollAt(1030);
    EXPECT_EQ(log.count("plugin"), 1);
}

TEST_F(PollFixture, ReportsAnAgentsExitOnce)
{
    pane.run("codex");
    pollAt(1000);
    EXPECT_TRUE(agents.lifecycleForegroundBusy.value("p"));
    pane.shellOnly();
    log.clear();
    pollAt(1000.5);
    EXPECT_EQ(log, QStringList { "reset" });
    EXPECT_FALSE(agents.lifecycleForegroundBusy.value("p", true));
    log.clear();
    pollAt(1001);
    EXPECT_TRUE(log.isEmpty());

    // A probe that fails counts as the shell being back.
    pane.run("codex");
    pollAt(1002);
    pane.probe = {};
    log.clear();
    pollAt(1002.5);
    EXPECT_EQ(log, QStringList { "reset" });
}

TEST_F(PollFixture, CooperativeAgentsSkipTheHeuristicAndTheSuggestion)
{
    agents.handleAgentSignal("p", QStringLiteral("working"));
    pane.run("claude");
    pane.output = 1000;
    log.clear();
    for (double t = 1000; t < 1030; t += 0.5)
        pollAt(t);
    EXPECT_TRUE(log.isEmpty()) << log.join(',').toStdString();
    EXPECT_FALSE(agents.claudeForegroundSince.contains("p"));
    EXPECT_TRUE(agents.aiActivePaneIDs.contains("p")) << "only signals move a cooperative pane's activity";
}

TEST_F(PollFixture, CooperationEndsWithTheProgramThatReported)
{
    // Gemini reports through its hooks, then quits; Codex, without hooks, runs next in the pane:
    // it is not taken for a cooperating agent.
    pane.run("gemini");
    pollAt(1000);
    agents.handleAgentSignal("p", QStringLiteral("working"));
    ASSERT_TRUE(agents.isCooperativeAgent("p"));
    pollAt(1000.5);
    pane.shellOnly();
    pollAt(1001);
    EXPECT_FALSE(agents.isCooperativeAgent("p"));
    EXPECT_EQ(agents.lifecycleState("p").value_or(AgentLifecycleDomain::AgentRunState {}), AgentLifecycleDomain::AgentRunState {});
    EXPECT_FALSE(agents.aiActivePaneIDs.contains("p"));
    pane.run("codex");
    pane.silent = 1001;
    pane.output = 1002;
    pollAt(1002);
    EXPECT_FALSE(agents.isCooperativeAgent("p"));
    EXPECT_TRUE(agents.aiActivePaneIDs.contains("p")) << "the silent agent is followed by its output again";

    // The shell reporting the command finished ends it, even between two polls.
    agents.handleAgentSignal("p", QStringLiteral("working"));
    ASSERT_TRUE(agents.isCooperativeAgent("p"));
    agents.programEnded("p");
    EXPECT_FALSE(agents.isCooperativeAgent("p"));
    EXPECT_EQ(agents.cooperativeStateOf("p"), std::nullopt);
}

TEST_F(PollFixture, AIActivityFollowsOutputWithPausesAndIgnoresTypingEcho)
{
    pane.run("aider");
    // Quiet first: a pause is seen.
    pollAt(1000);
    EXPECT_EQ(pane.silent, 1000);
    // Output just arrived, the user typed long ago.
    pane.output = 1000.9;
    pollAt(1001);
    EXPECT_EQ(log, QStringList { "ai:1" });
    // A key 0.2 s ago: the output may be its echo.
    pane.input = 1001.3;
    pane.output = 1001.4;
    pollAt(1001.5);
    EXPECT_EQ(log, (QStringList { "ai:1", "ai:0" }));
    // Output streams on without a pause longer than 1.2 s: active until 20 s after the last pause.
    log.clear();
    double t = 1002;
    for (; t < 1019.9; t += 0.5) {
        pane.output = t - 0.1;
        pollAt(t);
    }
    EXPECT_EQ(log, QStringList { "ai:1" });
    for (; t < 1021.5; t += 0.5) {
        pane.output = t - 0.1;
        pollAt(t);
    }
    EXPECT_EQ(log, (QStringList { "ai:1", "ai:0" }));
    EXPECT_EQ(agents.lifecycleState("p")->isWorking(), false);
}

TEST_F(PollFixture, ExpiresWaitMarks)
{
    struct Case {
        const char* name;
        std::function<void(PollRig&)> change;
        bool expires;
    };
    const std::vector<Case> cases {
        { "nothing changes", [](PollRig&) {}, false },
        { "the user types", [](PollRig& f) { f.pane.input = 1000.2; }, true },
        { "the shell is back", [](PollRig& f) { f.pane.shellOnly(); }, true },
        { "the probe fails", [](PollRig& f) { f.pane.probe = {}; }, true },
        { "300 s pass", [](PollRig& f) { f.clock = 1300; }, false },
        { "more than 300 s pass", [](PollRig& f) { f.clock = 1300.5; }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PollRig f;
        f.pane.run("claude");
        f.agents.setAwaitingInput("p", true, 1000);
        f.clock = 1000.5;
        c.change(f);
        f.log.clear();
        f.poll();
        EXPECT_EQ(f.log.contains("awaiting:0"), c.expires);
        EXPECT_EQ(f.agents.awaitingInputSince.contains("p"), !c.expires);
    }
}

TEST_F(PollFixture, TypingIntoAWaitingPaneCountsAsTheAnswer)
{
    agents.handleAgentSignal("p", QStringLiteral("working|goal=g"));
    agents.handleAgentSignal("p", QStringLiteral("awaiting|reason=reply"));
    ASSERT_TRUE(agents.lifecycleState("p")->isNeedsYou());
    pane.run("claude");
    pane.input = clock + 1;
    pollAt(clock + 2);
    EXPECT_TRUE(agents.lifecycleState("p")->is<AgentLifecycleDomain::AgentRunState::Idle>());
    EXPECT_FALSE(agents.awaitingInputPaneIDs.contains("p"));
}

// A key typed into a working agent's pane: the answer to its permission question, Esc during its
// turn, or a key typed ahead for its next prompt. Claude Code and Gemini CLI report neither a
// refusal nor an interrupt.
TEST(ForegroundPoll, AKeyTypedIntoAWorkingAgentWorksUntilTheAgentSaysOtherwiseOrFallsQuiet)
{
    using State = AgentLifecycleDomain::AgentRunState;
    struct Key {
        const char* name;
        // The agent's reports before the key.
        std::vector<const char*> reports;
        bool interrupts;
        // Quiet after it is the agent back at its prompt.
        bool quietEndsTheTurn;
    };
    const std::vector<Key> keys {
        { "the answer to its question", { "working|goal=Create hello.txt", "awaiting|reason=permission|summary=Write hello.txt" }, false, true },
        { "Esc during its turn", { "working|goal=Create hello.txt" }, true, true },
        // A long tool step draws nothing: the agent still works.
        { "a key typed ahead during its turn", { "working|goal=Create hello.txt" }, false, false },
    };
    struct Case {
        const char* name;
        // After the key at 1001: what the agent does, then the poll at `at`.
        std::function<void(PollRig&)> then;
        double at;
        State expected;
        bool quiet = false;
    };
    const std::vector<Case> cases {
        { "at once", [](PollRig&) {}, 1001.5, State::Working {} },
        { "its spinner keeps drawing", [](PollRig& f) { f.pane.output = 1003.5; }, 1005.5, State::Working {} },
        // A refusal, or a stopped turn: the agent is back at its prompt and reports nothing.
        { "it falls quiet", [](PollRig&) {}, 1003.6, State::Idle {}, true },
        { "its tool's end reports", [](PollRig& f) { f.agents.handleAgentSignal("p", QStringLiteral("working")); }, 1030, State::Working {} },
        { "it asks again", [](PollRig& f) { f.agents.handleAgentSignal("p", QStringLiteral("awaiting|reason=permission")); }, 1030,
            State::needsYou(AgentLifecycleDomain::AgentNeedReason::permission) },
    };
    for (const Key& key : keys) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(key.name) + ": " + c.name);
            PollRig f;
            f.pane.run("claude");
            for (const char* report : key.reports)
                f.agents.handleAgentSignal("p", QString::fromUtf8(report));
            f.pane.input = 1001;
            if (key.interrupts)
                f.pane.interrupt = 1001;
            f.pane.output = 1001;
            f.pollAt(1001);
            EXPECT_EQ(f.agents.lifecycleState("p"), State::Working {}) << "the key goes on with the turn";
            EXPECT_TRUE(f.agents.aiActivePaneIDs.contains("p"));
            c.then(f);
            for (double t = 1001.5; t < c.at; t += 0.5)
                f.pollAt(t);
            f.pollAt(c.at);
            const State expected = c.quiet && !key.quietEndsTheTurn ? State::Working {} : c.expected;
            EXPECT_EQ(f.agents.lifecycleState("p"), expected);
            EXPECT_EQ(f.agents.aiActivePaneIDs.contains("p"), expected == State::Working {});
        }
    }

    // Quiet with no key since its last report (the prompt was typed before it), the agent works:
    // a long step only ends with the agent's own report or its time-out.
    PollRig f;
    f.pane.run("claude");
    f.pane.input = 999;
    f.agents.handleAgentSignal("p", QStringLiteral("working|goal=Create hello.txt"));
    f.pane.output = 1001;
    for (double t = 1001; t <= 1030; t += 0.5)
        f.pollAt(t);
    EXPECT_EQ(f.agents.lifecycleState("p"), State::Working {});
}

} // namespace
