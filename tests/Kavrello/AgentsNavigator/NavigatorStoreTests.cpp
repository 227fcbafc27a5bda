// The navigator store's refresh cycle, its rebuild of the agent list and the agent reports that
// feed it, on fake terminals and timers the test moves.
#include "NavigatorTestSupport.h"

#include "Kavrello/Agents/CodexHooksInstaller.h"

#include <gtest/gtest.h>

using namespace NavigatorTesting;
using AgentLifecycleDomain::AgentNeedReason;
using Kavrello::AgentKind;
using Kavrello::WorkspaceNavigatorStore;

// The 120 ms run from the first request, and later requests do not push them back, so a steady
// stream of reports cannot hold the list up. The ten requests come at 0, 10 and so on up to 90 ms,
// and the loop leaves the timers at 100. At 119 nothing has run; at 120 the single rebuild
// happens. A delay restarted by every request would have ended at 210.
TEST(NavigatorRefresh, ABurstOfRequestsRebuildsOnce120msAfterTheFirstAndARequestDuringTheRebuildSchedulesTheNext)
{
    NavigatorFixture f;
    for (int i = 0; i < 10; ++i) {
        f.store->scheduleRefresh();
        f.timers->advance(10);
    }
    EXPECT_TRUE(f.store->refreshPending());
    EXPECT_EQ(f.store->rebuildCount(), 0);
    f.timers->advance(19);
    EXPECT_EQ(f.store->rebuildCount(), 0);
    f.timers->advance(1);
    EXPECT_EQ(f.store->rebuildCount(), 1);
    EXPECT_FALSE(f.store->refreshPending());

    // A report arriving while the list is being rebuilt is not lost.
    f.duringSnapshot = [&] {
        f.duringSnapshot = nullptr;
        f.store->scheduleRefresh();
    };
    // The second rebuild takes its snapshot through the hook, which asks for a refresh halfway
    // through. The rebuild must not wipe that request when it ends: the refresh is still pending
    // afterwards and brings the third rebuild 120 ms later.
    f.store->scheduleRefresh();
    f.timers->advance(120);
    EXPECT_EQ(f.store->rebuildCount(), 2);
    EXPECT_TRUE(f.store->refreshPending());
    f.timers->advance(120);
    EXPECT_EQ(f.store->rebuildCount(), 3);
    f.timers->advance(10'000);
    EXPECT_EQ(f.store->rebuildCount(), 3);
}

// Polling is what finds an agent that sends no report. start() rebuilds at once, and a poll
// follows every 20 s which drops the cached kinds before it rebuilds; the counts below add up
// these two sources.
TEST(NavigatorRefresh, ThePollRunsOnlyWhileStartedAndForgetsDetectedKinds)
{
    NavigatorFixture f;
    f.addPane("p1", areaA);
    f.terminals->panes["p1"].processName = "zsh";
    f.store->start();
    // The second start rebuilds again, hence the count of 2, but must not add a second timer: the
    // poll at 20 s takes the count to 3, not 4.
    f.store->start();
    EXPECT_EQ(f.store->rebuildCount(), 2);
    EXPECT_EQ(f.store->agents().value(0).kind, AgentKind::plainTerminal);

    // An agent started without any report: the cached kind hides it until the poll forgets it.
    f.terminals->panes["p1"].processName = "codex";
    f.timers->advance(19'999);
    EXPECT_EQ(f.store->agents().value(0).kind, AgentKind::plainTerminal);
    f.timers->advance(1);
    EXPECT_EQ(f.store->rebuildCount(), 3);
    EXPECT_EQ(f.store->agents().value(0).kind, AgentKind::codex);
    f.timers->advance(20'000);
    EXPECT_EQ(f.store->rebuildCount(), 4);

    f.store->stopPolling();
    f.timers->advance(100'000);
    EXPECT_EQ(f.store->rebuildCount(), 4);
    f.store->start();
    f.timers->advance(20'000);
    EXPECT_EQ(f.store->rebuildCount(), 6);
}

// The panes reach their kinds by different roads. "shell" has no terminal facts at all and falls
// back to a plain terminal; "node" runs an interpreter, so its kind has to come from the command
// name; "cooperative" says that an agent is there but runs a program that names none, which makes
// it unknown rather than plain. The list keeps the order of the panes, as the loop below compares
// by position.
TEST(NavigatorRebuild, KindsComeFromDeclarationsCacheProgramsAndTitles)
{
    NavigatorFixture f;
    f.addAgent("hooked", areaA, "claude", AgentRunState::Working {});
    f.addPane("shell", areaA, "~/work");
    f.addPane("node", areaA, "node");
    f.terminals->panes["node"] = { false, std::nullopt, "node", "codex.js", "/usr/bin/node" };
    // A braille spinner at the head of a title tells that some agent is at work, but not which
    // one. The kind is therefore unknown, and the glyph is cut from the session's title, which
    // leaves "thinking".
    f.addPane("spinner", areaB, QString::fromUtf8("⠋ thinking"));
    f.addPane("finished", areaB);
    f.store->declareKind("Gemini", TerminalPaneID("finished"));
    f.store->noteCommandFinished(TerminalPaneID("finished"));
    f.store->declareKind("gemini", TerminalPaneID("finished"));
    f.store->noteCommandFinished(TerminalPaneID("finished"));
    f.addPane("cooperative", areaB, "zsh");
    f.terminals->panes["cooperative"].cooperative = true;

    f.store->rebuildAgents();
    struct Expected {
        QString pane;
        AgentKind kind;
    };
    const QList<Expected> expected { { "hooked", AgentKind::claude }, { "shell", AgentKind::plainTerminal }, { "node", AgentKind::codex },
        { "spinner", AgentKind::unknown }, { "finished", AgentKind::plainTerminal }, { "cooperative", AgentKind::unknown } };
    ASSERT_EQ(f.store->agents().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(f.store->agents()[i].id, expected[i].pane);
        EXPECT_EQ(f.store->agents()[i].kind, expected[i].kind) << expected[i].pane.toStdString();
    }
    EXPECT_EQ(f.session("spinner")->title, "thinking");
    EXPECT_EQ(f.session("hooked")->state, AgentRunState(AgentRunState::Working {}));
    EXPECT_EQ(f.session("shell")->state, AgentRunState {});
    // Unknown kinds count as coding agents and plain terminals do not: hooked, node, spinner and
    // cooperative make 4 of the 6.
    EXPECT_EQ(f.store->codingAgents().size(), 4);

    // Cached kinds are not looked up again until something says the pane changed.
    const int queries = f.terminals->foregroundQueries;
    f.terminals->panes["node"].commandName = "zsh";
    f.store->rebuildAgents();
    EXPECT_EQ(f.terminals->foregroundQueries, queries);
    EXPECT_EQ(f.session("node")->kind, AgentKind::codex);
    f.store->forgetKind(TerminalPaneID("node"));
    f.store->rebuildAgents();
    EXPECT_EQ(f.session("node")->kind, AgentKind::plainTerminal);

    // A new command in the finished pane lets an agent show there again.
    EXPECT_TRUE(f.store->clearFinished(TerminalPaneID("finished")));
    f.terminals->panes["finished"].processName = "gemini";
    f.store->rebuildAgents();
    EXPECT_EQ(f.session("finished")->kind, AgentKind::gemini);
}

// Events come from comparing a rebuild with what earlier ones saw, not from the state alone. The
// steps therefore depend on their order and on one store living through them all.
TEST(NavigatorRebuild, TelemetryFollowsFirstSightingsAndStateChanges)
{
    NavigatorFixture f;
    f.addAgent("a", areaA, "codex", AgentRunState::Working {});
    f.addPane("plain", areaA);
    auto step = [&](const std::optional<AgentRunState>& state) {
        f.terminals->panes["a"].state = state;
        f.events.clear();
        f.store->rebuildAgents();
        return f.events;
    };
    const QVariantMap codex { { "agent_kind", "codex" } };
    auto with = [](QVariantMap map, const QString& key, const QString& value) {
        map.insert(key, value);
        return map;
    };
    EXPECT_EQ(step(AgentRunState::Working {}),
        (QList<TelemetryEvent> { { "agent_session_started", codex }, { "activated", { { "via", "agent_session" } } } }));
    EXPECT_TRUE(f.session("a")->startedAt);
    struct Case {
        std::optional<AgentRunState> state;
        QList<TelemetryEvent> events;
    };
    // What a row expects depends on the state the row before it left. A repeated state is silent,
    // while a change of reason from permission to reply counts as a new wait. Going back to work
    // is silent, an error straight after a done ends a turn again with its own outcome, and losing
    // the state sends nothing.
    const QList<Case> cases {
        { AgentRunState::Working {}, {} },
        { AgentRunState::needsYou(AgentNeedReason::permission), { { "terminal_agent_awaiting", with(codex, "reason", "permission") } } },
        { AgentRunState::needsYou(AgentNeedReason::permission), {} },
        { AgentRunState::needsYou(AgentNeedReason::reply), { { "terminal_agent_awaiting", with(codex, "reason", "reply") } } },
        { AgentRunState::Working {}, {} },
        { AgentRunState::Done {}, { { "terminal_agent_turn_ended", with(codex, "outcome", "complete") } } },
        { AgentRunState::Error {}, { { "terminal_agent_turn_ended", with(codex, "outcome", "failed") } } },
        { std::nullopt, {} },
    };
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(step(cases[i].state), cases[i].events) << "step " << i;

    // Stamps: waiting keeps the start; idle clears both.
    f.wallClock += 10;
    step(AgentRunState::Working {});
    const QDateTime started = *f.session("a")->startedAt;
    f.wallClock += 10;
    step(AgentRunState::needsYou(AgentNeedReason::reply));
    EXPECT_EQ(f.session("a")->startedAt, started);
    // The wait is stamped with the clock of this rebuild, 1'700'000'020 after two moves of 10 s,
    // while the start keeps its earlier stamp.
    EXPECT_EQ(f.session("a")->awaitingSince, QDateTime::fromSecsSinceEpoch(qint64(f.wallClock), Qt::UTC));
    f.wallClock += 10;
    step(AgentRunState::Working {});
    EXPECT_EQ(f.session("a")->startedAt, started);
    EXPECT_FALSE(f.session("a")->awaitingSince);
    step(AgentRunState {});
    EXPECT_FALSE(f.session("a")->startedAt);

    // No second start for an agent that comes back in a pane already seen, and "activated" once ever.
    f.terminals->panes["a"] = { false, std::nullopt, "zsh", "zsh", "/bin/zsh" };
    f.store->forgetKind(TerminalPaneID("a"));
    step(std::nullopt);
    EXPECT_EQ(f.session("a")->kind, AgentKind::plainTerminal);
    f.terminals->panes["a"] = { false, std::nullopt, "codex", "codex", "/usr/bin/codex" };
    f.store->forgetKind(TerminalPaneID("a"));
    EXPECT_EQ(step(std::nullopt), QList<TelemetryEvent> {});
    f.addAgent("b", areaB, "claude", AgentRunState {});
    EXPECT_EQ(step(std::nullopt), (QList<TelemetryEvent> { { "agent_session_started", { { "agent_kind", "claude" } } } }));
}

// Once a pane has left the snapshot, no table may still name it after a rebuild. Facts of many
// kinds are set first, so that a table left out of the sweep would show up in panesWithFacts().
// The finished mark is not among those facts and lasts until forgetPanes.
TEST(NavigatorRebuild, APaneThatLeavesTheWindowLeavesNoFactsBehindButItsFinishedMark)
{
    NavigatorFixture f;
    f.addAgent("gone", areaA, "claude", AgentRunState::Working {});
    f.addPane("stays", areaA);
    const TerminalPaneID gone("gone");
    f.store->setGoal("fix it", gone);
    f.store->setLastDetail("waiting", gone);
    f.store->setClosingSummary("done", gone);
    f.store->recordTool("Bash", "ls", gone);
    f.store->setActiveTask("task", gone);
    f.store->setSessionId("s-1", gone);
    f.store->declareKind("claude", gone);
    f.store->rebuildAgents();
    EXPECT_TRUE(f.store->panesWithFacts().contains("gone"));

    // "gone" was added first, so it is the one removed. Its command ends after it has left the
    // list: the mark is set on a pane the window does not show, and the rebuild still has to keep
    // it.
    f.panes.removeFirst();
    f.store->noteCommandFinished(gone);
    f.store->rebuildAgents();
    EXPECT_EQ(f.store->panesWithFacts() - QSet<QString> { "stays" }, QSet<QString> {});
    EXPECT_TRUE(f.store->isFinished("gone"));
    EXPECT_EQ(f.store->agents().size(), 1);

    // Removal forgets everything, the finished mark too.
    f.store->forgetPanes({ gone, TerminalPaneID("stays") });
    EXPECT_FALSE(f.store->isFinished("gone"));
    EXPECT_EQ(f.store->panesWithFacts() - QSet<QString> { "stays" }, QSet<QString> {});
}

// Reports are not all stored alike: a goal is kept word for word, a closing summary is trimmed at
// both ends but not inside, and an empty summary or detail removes the stored one. The waits of
// 200 ms let a pending 120 ms refresh run out, so that refreshPending() afterwards speaks of the
// latest call alone.
TEST(NavigatorSignals, ReportsChangeThePaneTablesAsTheAgentMeantThem)
{
    NavigatorFixture f;
    const TerminalPaneID pane = f.addPane("p", areaA);
    const QString id = "p";

    f.store->setGoal("  spaced goal  ", pane);
    EXPECT_EQ(f.store->goal(id), "  spaced goal  ");
    f.store->setClosingSummary("   all done  \nnext  ", pane);
    EXPECT_EQ(f.store->closingSummary(pane), "all done  \nnext");
    f.store->setClosingSummary(" \t ", pane);
    EXPECT_FALSE(f.store->closingSummary(pane));
    f.store->setLastDetail("approve?", pane);
    f.store->setLastDetail("", pane);
    EXPECT_FALSE(f.store->lastDetail(id));
    f.store->recordTool("multi_edit", "a.cpp", pane);
    EXPECT_EQ(f.store->lastTool(id)->kind.toolName(), "MultiEdit");
    // The tool's start is read from the terminals' clock, which stands at 42 here, and not from
    // the wall clock.
    EXPECT_EQ(f.store->lastTool(id)->startedAt, 42);

    // Goal capture: only a stored false turns it off.
    (void)f.settings.setString("tolva.agents.captureGoal", "no");
    f.store->setGoal("captured", pane);
    EXPECT_EQ(f.store->goal(id), "captured");
    (void)f.settings.setBool("tolva.agents.captureGoal", false);
    f.timers->advance(200);
    const int rebuilds = f.store->rebuildCount();
    // Turning capture off stops new goals but does not erase the one already held. A refused goal
    // must not cost a rebuild either.
    f.store->setGoal("ignored", pane);
    EXPECT_EQ(f.store->goal(id), "captured");
    EXPECT_FALSE(f.store->refreshPending());

    // Kinds: an unknown name changes nothing; the same kind again clears the finished mark only.
    f.store->noteCommandFinished(pane);
    f.timers->advance(200);
    f.store->declareKind("zsh", pane);
    EXPECT_TRUE(f.store->isFinished(id));
    f.store->declareKind("CODEX", pane);
    EXPECT_EQ(f.store->declaredKind(id), AgentKind::codex);
    f.timers->advance(200);
    // Finishing drops the declared kind, so "codex" declares it afresh. Any refresh this leaves
    // pending is run out before "Codex" arrives, which is the kind already held and must schedule
    // nothing.
    f.store->noteCommandFinished(pane);
    f.store->declareKind("codex", pane);
    f.timers->advance(200);
    f.store->declareKind("Codex", pane);
    EXPECT_FALSE(f.store->isFinished(id));
    EXPECT_FALSE(f.store->refreshPending());
    EXPECT_GT(f.store->rebuildCount(), rebuilds);

    // The end of any command forgets what the agent said.
    f.store->setGoal("x", pane);
    f.store->recordTool("Read", std::nullopt, pane);
    f.store->setActiveTask("t", pane);
    (void)f.settings.setBool("tolva.agents.captureGoal", true);
    // Capture was still off at the first setGoal("x"), so the goal has to be set again. Otherwise
    // there would be none for the end of the command to forget, and the check on it would prove
    // nothing.
    f.store->setGoal("x", pane);
    f.store->noteCommandFinished(pane);
    EXPECT_FALSE(f.store->goal(id));
    EXPECT_FALSE(f.store->lastTool(id));
    EXPECT_FALSE(f.store->activeTask(id));
    EXPECT_FALSE(f.store->declaredKind(id));
}

// When a new session id is adopted, the old session's facts go first, then the context stored
// under "session:" plus the id is written back. An old detail without a stored counterpart is
// therefore gone, while the goal is replaced. The call returns what it restored, or nothing when
// the id is unchanged or has no stored context.
TEST(NavigatorAdoption, ANewSessionForgetsTheOldFactsAndRestoresItsStoredContext)
{
    NavigatorFixture f;
    const TerminalPaneID pane = f.addAgent("p", areaA, "claude", AgentRunState::Working {});
    const QString id = "p";
    Kavrello::PersistedAgentContext stored;
    // The id inside the context differs from the one in its key: the restored work must carry the
    // adopted id, "known", and not this one.
    stored.sessionId = "other";
    stored.goal = "restored goal";
    stored.activeTask = "task";
    stored.workRepo = f.work();
    stored.branch = "feature/x";
    stored.lastToolKind = "Edit";
    stored.lastToolTarget = "main.cpp";
    // Zero additions are a stored value and not a missing one, so the diff comes back as 0, 4, 2.
    stored.diffAdditions = 0;
    stored.diffDeletions = 4;
    stored.diffFilesChanged = 2;
    f.persistence.setContext(stored, "session:known");
    Kavrello::PersistedAgentContext noBranch;
    noBranch.workRepo = f.work();
    noBranch.branch = "";
    noBranch.diffFilesChanged = 3;
    f.persistence.setContext(noBranch, "session:nobranch");
    Kavrello::PersistedAgentContext emptyRepo;
    emptyRepo.workRepo = "";
    emptyRepo.branch = "main";
    f.persistence.setContext(emptyRepo, "session:emptyrepo");

    QList<std::optional<AgentLifecycleDomain::AgentWork>> reported;
    f.store->onWorkResolved = [&](const TerminalPaneID&, const std::optional<AgentLifecycleDomain::AgentWork>& work) { reported.append(work); };

    f.store->setGoal("old goal", pane);
    f.store->setLastDetail("old detail", pane);
    const auto restored = f.store->setSessionId("known", pane);
    ASSERT_TRUE(restored);
    const AgentLifecycleDomain::AgentWork work { "known", QUrl::fromLocalFile(f.work()), "feature/x" };
    EXPECT_EQ(restored->goal, "restored goal");
    EXPECT_EQ(restored->work, work);
    EXPECT_EQ(restored->diff, (AgentLifecycleDomain::DiffStats { 0, 4, 2 }));
    EXPECT_EQ(restored->lastTool->startedAt, 0);
    EXPECT_EQ(restored->lastTool->target, "main.cpp");
    EXPECT_FALSE(f.store->lastDetail(id));
    EXPECT_EQ(f.store->goal(id), "restored goal");
    EXPECT_EQ(reported, (QList<std::optional<AgentLifecycleDomain::AgentWork>> { work }));

    // The same id again: a no-op that keeps what the agent reported since.
    f.store->setGoal("newer goal", pane);
    EXPECT_FALSE(f.store->setSessionId("known", pane));
    EXPECT_EQ(f.store->goal(id), "newer goal");

    // Unknown session: facts gone, work kept.
    EXPECT_FALSE(f.store->setSessionId("unknown", pane));
    EXPECT_FALSE(f.store->goal(id));
    EXPECT_FALSE(f.store->diffStats(id));
    EXPECT_EQ(f.store->agentWork(id), work);

    // An empty branch restores no work, and neither does an empty repository path.
    const auto none = f.store->setSessionId("nobranch", pane);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->work);
    EXPECT_FALSE(none->diff);
    EXPECT_FALSE(f.store->setSessionId("emptyrepo", pane)->work);
    // Still the one report from "known": neither the unknown session nor the two contexts without
    // work call onWorkResolved, not even with an empty value.
    EXPECT_EQ(reported.size(), 1);
    EXPECT_TRUE(f.store->refreshPending());
}

// Install from a pane's banner the moment its codex starts, before the navigator's next rebuild
// lists that session: the hooks still go to the CODEX_HOME that codex reads.
TEST(NavigatorInstall, APaneWhoseAgentIsNotListedYetGivesItsOwnEnvironment)
{
    NavigatorFixture f;
    const TerminalPaneID pane = f.addAgent("p1", areaA, "codex", AgentLifecycleDomain::AgentRunState::Working {});
    QProcessEnvironment environment;
    environment.insert("HOME", f.home());
    environment.insert("CODEX_HOME", f.home() + "/codex-home");
    f.terminals->panes["p1"].environment = environment;
    ASSERT_TRUE(f.store->agents().empty()) << "no rebuild has run yet";

    // With the agent list empty, the environment has to be asked of the pane's terminal, and the
    // CODEX_HOME in it goes before the .codex folder under HOME.
    f.store->installHooks(AgentKind::codex, pane);
    ASSERT_TRUE(Testing::processEventsUntil([&] {
        return f.store->banner(AgentKind::codex).state().kind != Kavrello::AgentHooksBanner::State::Kind::installing;
    }));
    EXPECT_EQ(f.store->banner(AgentKind::codex).state().kind, Kavrello::AgentHooksBanner::State::Kind::needsRestart);
    EXPECT_TRUE(QFile::exists(f.home() + "/codex-home/config.toml"));
    EXPECT_FALSE(QFile::exists(f.home() + "/.codex/config.toml")) << "not the folder this codex does not read";
}

// Codex reports from its first prompt on: one started on installed hooks is not asked to restart
// while it has not been asked anything, nor while its first reports are on their way; one that
// works on without any (its hooks untrusted) for 3 s in one spell is.
TEST(NavigatorInstall, ACodexOnInstalledHooksIsAskedToRestartOnlyOnceItWorksUnheard)
{
    using BannerKind = Kavrello::AgentHooksBanner::State::Kind;
    NavigatorFixture f;
    ASSERT_TRUE(Kavrello::CodexHooksInstaller(f.home(), QProcessEnvironment()).install());
    QProcessEnvironment environment;
    environment.insert("HOME", f.home());
    f.addPane("p1", areaA, "project");
    f.terminals->panes["p1"] = { false, AgentRunState {}, "codex", "codex", "/usr/bin/codex", environment };
    // One look at the pane. The reported state stays idle throughout, so the title is what tells
    // work from waiting. Both clocks move by `seconds` before the rebuild, and the 120 ms of the
    // timers move neither, which keeps the sums below exact.
    const auto rebuild = [&](const QString& title, double seconds = 0) {
        f.panes[0].title = title;
        f.wallClock += seconds;
        f.terminals->now += seconds;
        f.store->scheduleRefresh();
        f.timers->advance(120);
        return f.store->banner(AgentKind::codex).state().kind;
    };
    EXPECT_EQ(rebuild("project"), BannerKind::hidden) << "at its prompt, asked nothing yet";
    EXPECT_EQ(rebuild("\u280b project"), BannerKind::hidden) << "just prompted: its reports are on their way";
    // On the terminals' clock the work began at 42, so at 44 the spell is 2 s old. Another braille
    // glyph is a further frame of the same spinner, not a new spell.
    EXPECT_EQ(rebuild("\u2839 project", 2), BannerKind::hidden);
    EXPECT_EQ(rebuild("project", 10), BannerKind::hidden) << "back at its prompt";
    // The prompt seen at 54 ended the first spell, and a new one begins here at 55. It is 2 s old
    // at 57 and reaches 3 s at 58, which is when the offer appears.
    EXPECT_EQ(rebuild("\u2838 project", 1), BannerKind::hidden) << "2 s and 1 s of work are no 3 s spell";
    // The system's clock set back meanwhile is no measure of the spell.
    f.wallClock -= 3600;
    EXPECT_EQ(rebuild("\u2839 project", 2), BannerKind::hidden);
    EXPECT_EQ(rebuild("\u2838 project", 1), BannerKind::needsRestart) << "at work for 3 s and not a report";
    EXPECT_EQ(rebuild("project", 10), BannerKind::needsRestart) << "and it stays asked while that codex runs";

    // Restarted, it reports: no offer; the next codex in that pane starts afresh.
    f.terminals->panes["p1"].cooperative = true;
    EXPECT_EQ(rebuild("\u280b project"), BannerKind::hidden);
    // The reports heard in between have ended the earlier offer. A silent codex now has to work
    // for 3 s of its own before it is asked, and 60 s at the prompt are not work.
    f.terminals->panes["p1"].cooperative = false;
    EXPECT_EQ(rebuild("project", 60), BannerKind::hidden);
}
