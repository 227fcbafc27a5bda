// What the navigator remembers of agent sessions and makes of it: the recorded contexts, the
// resume command lines, the workspaces' automatic titles and the session history with its
// palette rows.
#include "NavigatorTestSupport.h"

#include "Kavrello/AgentsNavigator/SessionHistoryCommandPaletteProvider.h"

#include <gtest/gtest.h>

using namespace NavigatorTesting;
using AgentLifecycleDomain::AgentNeedReason;
using CommandPaletteDomain::CommandPaletteItem;
using CommandPaletteDomain::CommandPaletteMode;
using Kavrello::AgentKind;
using Kavrello::AgentSession;
using Kavrello::PersistedAgentContext;
using Kavrello::SessionHistoryCommandPaletteProvider;
using Kavrello::WorkspaceNavigatorStore;

// The key of a stored context says what it is known by: "wt:" plus the folder while the pane has
// no session id, "session:" plus the id once it has one. The first rebuild stores nothing for
// either pane, since neither has a goal or an id yet.
TEST(NavigatorRecording, ContextsMoveFromTheFolderToTheSessionAndFollowTheAgent)
{
    NavigatorFixture f;
    const TerminalPaneID pane = f.addAgent("p", areaA, "codex", AgentRunState::Working {});
    f.addPane("plain", areaA);
    f.store->rebuildAgents();
    EXPECT_TRUE(f.persistence.recentContexts().isEmpty());

    f.store->setGoal("ship it", pane);
    f.store->rebuildAgents();
    const QString folderKey = "wt:" + f.work();
    ASSERT_TRUE(f.persistence.context(folderKey));
    EXPECT_EQ(f.persistence.context(folderKey)->kind, "codex");
    EXPECT_EQ(f.persistence.context(folderKey)->goal, "ship it");
    EXPECT_EQ(f.persistence.context(folderKey)->endKind, std::nullopt);

    // With an id the same context moves to its session key. The folder key must go at the same
    // time, or one agent would show up twice in what is remembered.
    f.store->setSessionId("abc-1", pane);
    f.store->setGoal("ship it", pane);
    f.store->rebuildAgents();
    EXPECT_FALSE(f.persistence.context(folderKey));
    // An ASSERT, because the loop below dereferences this context without checking it again.
    ASSERT_TRUE(f.persistence.context("session:abc-1"));

    struct Case {
        std::optional<AgentRunState> state;
        std::optional<QString> endKind;
    };
    // The rows run in order on one pane and one context, so their order matters. Working expects
    // "asked" because it leaves the end kind of the row before it in place; an agent that has only
    // ever worked has none, as checked above. The last row, a pane without any state, counts as
    // completed and replaces "failed".
    const QList<Case> cases {
        { AgentRunState::needsYou(AgentNeedReason::reply), "asked" },
        { AgentRunState::needsYou(AgentNeedReason::permission), "asked" },
        { AgentRunState::Working {}, "asked" },
        { AgentRunState::Done {}, "completed" },
        { AgentRunState::Error {}, "failed" },
        { std::nullopt, "completed" },
    };
    for (const Case& c : cases) {
        // The state is changed behind the store's back, in the fake terminals, so the next rebuild
        // is what has to pick it up.
        f.terminals->panes["p"].state = c.state;
        f.store->rebuildAgents();
        EXPECT_EQ(f.persistence.context("session:abc-1")->endKind, c.endKind);
    }

    // A cleared goal clears the stored one; diff counts of zero are stored as zeros.
    f.store->resetAgentContext(pane);
    // The reset takes the goal but not the session id, so the context stays under its session key
    // and is emptied there rather than dropped.
    f.store->rebuildAgents();
    const auto stored = f.persistence.context("session:abc-1");
    EXPECT_EQ(stored->goal, std::nullopt);
    EXPECT_EQ(stored->sessionId, "abc-1");
    EXPECT_EQ(stored->diffAdditions, 0);
    EXPECT_EQ(stored->cwd, f.work());
}

// Being seen and being changed are two things here: each rebuild moves a live session's stamp
// forward in memory, while the file is written on a change or when its stamps have fallen too far
// behind.
TEST(NavigatorRecording, ALiveSessionIsStampedAsSeenWithoutAWriteAtEachRebuild)
{
    NavigatorFixture f;
    const TerminalPaneID quiet = f.addAgent("quiet", areaA, "claude", AgentRunState::Working {});
    f.store->setSessionId("quiet-1", quiet);
    f.store->rebuildAgents();
    // A session that ended long ago, changed after the live one last was.
    PersistedAgentContext ended;
    ended.sessionId = "ended-1";
    ended.kind = "codex";
    f.wallClock += 60;
    f.persistence.setContext(ended, "session:ended-1");
    // Everything so far has to be on disk before the count is taken. A write still under way would
    // finish later and be mistaken for one caused by the rebuild below.
    f.persistence.saveNow();
    f.persistence.waitForFileWork();
    const int writes = f.persistence.completedWrites();

    // The live one, unchanged, is seen again: first in the history, without a write of its own.
    f.wallClock += 60;
    // quiet-1 was last stamped 60 seconds before ended-1 and is now stamped 60 seconds after it,
    // which puts it first. Its stamp is two minutes ahead of the file's, below the ten minutes
    // that ask for a save.
    f.store->rebuildAgents();
    EXPECT_EQ(f.persistence.context("session:quiet-1")->updatedAt, f.wallClock);
    ASSERT_EQ(f.store->sessionHistory().size(), 2);
    EXPECT_EQ(f.store->sessionHistory().first().id, "session:quiet-1");
    f.persistence.waitForFileWork();
    EXPECT_FALSE(f.persistence.isSaveScheduled());
    EXPECT_EQ(f.persistence.completedWrites(), writes);

    // Running for 100 days without a change, it is not pruned as 90 days old; a stamp more than
    // ten minutes newer than the file's asks for a save.
    for (int day = 0; day < 100; ++day) {
        f.wallClock += 86'400;
        f.store->rebuildAgents();
    }
    EXPECT_TRUE(f.persistence.isSaveScheduled());
    // The scheduled save has to be complete when this returns, as the count is read at once and a
    // second store then opens the same file.
    f.persistence.flush();
    EXPECT_GT(f.persistence.completedWrites(), writes);
    EXPECT_TRUE(f.persistence.context("session:quiet-1"));
    EXPECT_FALSE(f.persistence.context("session:ended-1")) << "what is not seen still ages out";
    // A second store on the same file and clock shows that the latest stamp reached the disk and
    // not just memory. It loads in the background, so the test runs the event loop until it
    // reports that it has loaded.
    Kavrello::AgentSessionPersistenceStore reread({ f.folder.path() + "/contexts.json", [&] { return f.wallClock; }, std::chrono::milliseconds(500) });
    ASSERT_TRUE(Testing::processEventsUntil([&] { return reread.isLoaded(); }));
    ASSERT_TRUE(reread.context("session:quiet-1"));
    EXPECT_EQ(reread.context("session:quiet-1")->updatedAt, f.wallClock);
}

// The kind picks the program and the form of its arguments. A kind without a form of its own, such
// as aider, is used as the program name, and a missing kind becomes "agent".
TEST(NavigatorRecording, ResumeCommandLinesByKindOnlyForSafeIds)
{
    const QUrl fallback = QUrl::fromLocalFile("/fallback");
    struct Case {
        std::optional<QString> kind;
        QString id;
        bool fork;
        std::optional<QString> line;
    };
    // Asking for a fork changes the line for claude; the codex row asks for one too and still gets
    // the plain resume. An id with other characters, or an empty one, yields no command at all: it
    // is refused, not quoted.
    const QList<Case> cases {
        { "claude", "s1", false, "claude --resume s1" },
        { "claude", "s1", true, "claude --resume s1 --fork-session" },
        { "codex", "s1", true, "codex resume s1" },
        { "cursor", "s1", false, "cursor-agent --resume s1" },
        { "kiro", "s1", false, "kiro --resume s1" },
        { "aider", "s1", false, "aider --resume s1" },
        { std::nullopt, "s1", false, "agent --resume s1" },
        // Ids come from terminal output and are typed into a shell.
        { "claude", "s1; rm -rf ~", false, std::nullopt },
        { "claude", "$(id)", false, std::nullopt },
        { "claude", "", false, std::nullopt },
    };
    for (const Case& c : cases) {
        PersistedAgentContext context;
        context.kind = c.kind;
        context.sessionId = c.id;
        const auto command = WorkspaceNavigatorStore::resumeCommand(context, fallback, c.fork);
        // Reduced to an optional string, so that a refused id compares equal to the nullopt of its
        // row.
        EXPECT_EQ(command ? std::optional<QString>(command->commandLine) : std::nullopt, c.line) << c.id.toStdString();
        if (command) {
            // None of these contexts has a folder of its own, so the caller's fallback is used.
            EXPECT_EQ(command->folder, fallback);
        }
    }
    PersistedAgentContext inFolder;
    inFolder.sessionId = "s1";
    inFolder.cwd = "/work/here";
    // A recorded cwd wins over the fallback.
    EXPECT_EQ(WorkspaceNavigatorStore::resumeCommand(inFolder, fallback, false)->folder, QUrl::fromLocalFile("/work/here"));
}

namespace {

// Builds a session as the title rules see it. Without a branch the work stays unset, which is not
// the same as work on an empty branch, and the rows rely on that.
AgentSession agentOn(AgentKind kind, AgentRunState state, const QString& folder, const std::optional<QString>& branch = {},
    const std::optional<GitInfrastructure::GitHubPR>& pr = {}, const std::optional<QString>& goal = {})
{
    AgentSession session;
    session.kind = kind;
    session.state = state;
    session.cwd = QUrl::fromLocalFile("/code/" + folder);
    if (branch)
        session.work = AgentLifecycleDomain::AgentWork { "", session.cwd, *branch };
    session.activePR = pr;
    session.goal = goal;
    return session;
}

GitInfrastructure::GitHubPR pr(qint64 number, const QString& title)
{
    return { number, "head", "main", false, "https://example.invalid", title };
}

} // namespace

// The rows give their sessions different folders unless the folder is what is tested; otherwise a
// shared folder could supply the title and hide the rule under test.
TEST(NavigatorTitles, TheProposalComesFromBranchPullRequestFolderOrTheOneBusyGoal)
{
    const AgentRunState working = AgentRunState::Working {};
    const AgentRunState idle;
    struct Case {
        QString name;
        QList<AgentSession> sessions;
        std::optional<QString> title;
    };
    // A branch wins when the sessions that have one agree: "fix" next to two sessions without a
    // branch is enough, while x, y and z cancel out. A pull request needs at least half of the
    // sessions: two of three and one of two pass, one of three does not. A shared folder gives its
    // name even to plain terminals, provided something is running. Last comes the goal of the one
    // busy session.
    const QList<Case> cases {
        { "plain idle shells", { agentOn(AgentKind::plainTerminal, idle, "a"), agentOn(AgentKind::plainTerminal, idle, "b") }, std::nullopt },
        { "shared branch", { agentOn(AgentKind::claude, working, "a", "feature/login"), agentOn(AgentKind::codex, idle, "b", "feature/login") },
            "feature/login" },
        { "one branch among none", { agentOn(AgentKind::claude, working, "a", "fix"), agentOn(AgentKind::codex, idle, "b"), agentOn(AgentKind::codex, idle, "c") },
            "fix" },
        { "pull request of two of three",
            { agentOn(AgentKind::claude, working, "a", "x", pr(42, "Fix crash on startup when offline")),
                agentOn(AgentKind::claude, working, "b", "y", pr(42, "Fix crash on startup when offline")), agentOn(AgentKind::codex, idle, "c", "z") },
            "#42 Fix crash on" },
        { "pull request of one of three",
            { agentOn(AgentKind::claude, idle, "a", "x", pr(7, "Lone")), agentOn(AgentKind::codex, idle, "b", "y"), agentOn(AgentKind::codex, idle, "c", "z") },
            std::nullopt },
        { "long pull request word",
            { agentOn(AgentKind::claude, working, "a", "x", pr(3, QString(40, u'w'))), agentOn(AgentKind::codex, idle, "b", "y") },
            "#3 " + QString(30, u'w') },
        { "shared folder", { agentOn(AgentKind::plainTerminal, working, "api-server"), agentOn(AgentKind::plainTerminal, idle, "api-server") },
            "api-server" },
        { "only busy goal",
            { agentOn(AgentKind::claude, working, "a", {}, {}, "  refactor the auth module to use tokens"), agentOn(AgentKind::plainTerminal, idle, "b") },
            "refactor the auth module" },
        { "blank goal", { agentOn(AgentKind::claude, working, "a", {}, {}, "   "), agentOn(AgentKind::plainTerminal, idle, "b") }, std::nullopt },
        { "grapheme cut",
            { agentOn(AgentKind::claude, working, "a", {}, {}, QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"
                                                                                 "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"
                                                                                 "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301xy")),
                agentOn(AgentKind::plainTerminal, idle, "b") },
            QString::fromUtf8("e\u0301").repeated(30) },
    };
    // Titles are short: four words of a goal, or the pull request number and three words of its
    // title. Length is capped at 30 characters as a reader counts them, the "#3 " not included. In
    // the grapheme row each letter is an e and a combining accent, two QChars, so a cut at 30
    // QChars would leave 15 letters instead of 30.
    for (const Case& c : cases)
        EXPECT_EQ(WorkspaceNavigatorStore::autoTitle(c.sessions), c.title) << c.name.toStdString();
}

TEST(NavigatorTitles, AHandTypedTitleStaysWhileTheProposalDoesNotChange)
{
    NavigatorFixture f;
    const TerminalPaneID a1 = f.addAgent("a1", areaA, "claude", AgentRunState::Working {});
    f.addAgent("a2", areaA, "codex", AgentRunState::Working {});
    f.addAgent("single", areaB, "claude", AgentRunState::Working {});
    // A goal in a workspace with a single pane, to show that such a workspace gets no proposal
    // even though the goal is there.
    f.store->setGoal("lonely goal", TerminalPaneID("single"));
    f.store->noteBranch("main", a1);
    // Branches come from the agents' work; set it as restored contexts would.
    Kavrello::PersistedAgentContext work;
    work.workRepo = f.work();
    work.branch = "main";
    // The contexts are stored before the panes get their ids, because setting an id is what brings
    // the stored work to the pane. Both panes need the branch, so that "main" is shared.
    f.persistence.setContext(work, "session:s1");
    f.persistence.setContext(work, "session:s2");
    f.store->setSessionId("s1", a1);
    f.store->setSessionId("s2", TerminalPaneID("a2"));

    f.store->rebuildAgents();
    EXPECT_EQ(f.renames, (QList<std::pair<QUuid, QString>> { { areaA, "main" } }));
    // value() also gives an empty string for a workspace without an entry, so this holds whether
    // the empty proposal is kept or left out.
    EXPECT_EQ(f.store->lastAutoTitles().value(areaB), QString());

    // Renamed by hand: the same proposal leaves it alone.
    f.renames.clear();
    f.store->markManualTitle(areaA);
    // Two rebuilds, so that a mark used up by the first one would be noticed in the second.
    f.store->rebuildAgents();
    f.store->rebuildAgents();
    EXPECT_TRUE(f.renames.isEmpty());
    EXPECT_TRUE(f.store->manualTitleAreas().contains(areaA));

    // A new proposal ends the hand-typed title.
    work.branch = "feature/x";
    // New ids carry the new work in. Both panes have to move: with one on "main" and the other on
    // "feature/x" there would be no shared branch to propose.
    f.persistence.setContext(work, "session:s3");
    f.persistence.setContext(work, "session:s4");
    f.store->setSessionId("s3", a1);
    f.store->setSessionId("s4", TerminalPaneID("a2"));
    f.store->rebuildAgents();
    EXPECT_EQ(f.renames, (QList<std::pair<QUuid, QString>> { { areaA, "feature/x" } }));
    EXPECT_FALSE(f.store->manualTitleAreas().contains(areaA));

    // A proposal equal to the current title asks for nothing; a workspace without panes loses its mark.
    f.renames.clear();
    // The panes carry the workspace's current title, which the proposal is compared with. The
    // fixture records renames without applying them, so the test sets the title itself.
    for (auto& pane : f.panes)
        pane.workspaceTitle = "feature/x";
    f.store->rebuildAgents();
    EXPECT_TRUE(f.renames.isEmpty());
    f.store->markManualTitle(areaB);
    // The pane added last is the only one in areaB, so removing it leaves that workspace empty.
    f.panes.removeLast();
    f.store->rebuildAgents();
    EXPECT_FALSE(f.store->manualTitleAreas().contains(areaB));
}

// A start restores the marks of titles typed by hand: what is proposed while the work comes back is
// the proposal the title was kept over, so the name stays until the workspace's work changes. A
// mark made in this run before any proposal gives way to the first one.
TEST(NavigatorTitles, ARestoredHandTypedTitleStaysUntilTheProposalChanges)
{
    NavigatorFixture f;
    const TerminalPaneID a1 = f.addAgent("a1", areaA, "claude", AgentRunState::Working {});
    const TerminalPaneID a2 = f.addAgent("a2", areaA, "codex", AgentRunState::Working {});
    const TerminalPaneID b1 = f.addAgent("b1", areaB, "claude", AgentRunState::Working {});
    const TerminalPaneID b2 = f.addAgent("b2", areaB, "codex", AgentRunState::Working {});
    Kavrello::PersistedAgentContext work;
    work.workRepo = f.work();
    work.branch = "main";
    int session = 0;
    // Puts all four panes on a branch through stored contexts. The counter runs on between calls,
    // s1 to s4 and then s5 to s8, so each pane gets an id it has not had and takes in the new
    // work.
    const auto onBranch = [&](const char* branch) {
        work.branch = QString::fromLatin1(branch);
        for (const TerminalPaneID& pane : { a1, a2, b1, b2 }) {
            const QString id = QStringLiteral("s%1").arg(++session);
            f.persistence.setContext(work, "session:" + id);
            f.store->setSessionId(id, pane);
        }
    };
    onBranch("main");
    // The two ways to a hand-typed title side by side: areaA's is restored from an earlier run,
    // areaB's is marked now. Both count as marked until a proposal comes, then they part: "main"
    // becomes the proposal areaA's title is kept over, while it renames areaB and ends its mark.
    f.store->restoreTitle(areaA, true);
    f.store->markManualTitle(areaB);
    EXPECT_EQ(f.store->manualTitleAreaIDs(), (QSet<QUuid> { areaA, areaB }));
    f.store->rebuildAgents();
    // Once more with the same proposal: the restored title has to outlast more than the first
    // rebuild.
    f.store->rebuildAgents();
    const auto renamed = [&](const QUuid& area) {
        return std::any_of(f.renames.cbegin(), f.renames.cend(), [&](const auto& rename) { return rename.first == area; });
    };
    EXPECT_FALSE(renamed(areaA));
    EXPECT_TRUE(f.renames.contains(std::pair(areaB, QStringLiteral("main"))));
    EXPECT_EQ(f.store->manualTitleAreaIDs(), QSet<QUuid> { areaA });

    f.renames.clear();
    // The prompt is needed before the branch changes. Without it the new branch would pass for
    // restored work still coming back, and areaA would keep its title.
    f.store->setGoal("Switch to the feature", a1);
    onBranch("feature/x");
    f.store->rebuildAgents();
    EXPECT_TRUE(f.renames.contains(std::pair(areaA, QStringLiteral("feature/x"))));
    EXPECT_TRUE(f.store->manualTitleAreaIDs().isEmpty());
}

// Two workspaces come back from the session, one titled by its work, one by the user. Their agents'
// sessions come back after the start: what that proposes on the way (the folder, then the branch)
// renames neither. A prompt is new work: the first follows its work again; the user's title stays
// over the same proposal.
TEST(NavigatorTitles, ARestoredWorkspaceKeepsItsTitleUntilNewWorkStartsInIt)
{
    NavigatorFixture f;
    // The agents are idle, as after a start, so nothing but returning sessions can change the
    // proposals.
    const TerminalPaneID a1 = f.addAgent("a1", areaA, "claude", AgentRunState {});
    const TerminalPaneID a2 = f.addAgent("a2", areaA, "codex", AgentRunState {});
    const TerminalPaneID b1 = f.addAgent("b1", areaB, "claude", AgentRunState {});
    const TerminalPaneID b2 = f.addAgent("b2", areaB, "codex", AgentRunState {});
    for (auto& pane : f.panes)
        pane.workspaceTitle = pane.workspaceAreaID == areaA ? "Release notes" : "Docs";
    // The flag tells whose title it is: false for one the work gave, true for one the user typed.
    // Both are held while sessions return; they differ once new work starts.
    f.store->restoreTitle(areaA, false);
    f.store->restoreTitle(areaB, true);
    f.store->rebuildAgents();
    // The proposal is worked out and remembered even while no rename follows from it.
    EXPECT_EQ(f.store->lastAutoTitles().value(areaA), "work") << "the folder, while no branch is known";
    Kavrello::PersistedAgentContext work;
    work.workRepo = f.work();
    work.branch = "main";
    for (const TerminalPaneID& pane : { a1, a2, b1, b2 }) {
        f.persistence.setContext(work, "session:s-" + pane.rawValue);
        f.store->setSessionId("s-" + pane.rawValue, pane);
    }
    // Claude Code's goal file, read again once the session is back, tells the goal it had.
    work.goal = "Release the notes";
    f.persistence.setContext(work, "session:s-" + a1.rawValue);
    // Going to another id and back makes the pane take in its stored context again, this time with
    // the goal.
    f.store->setSessionId("s-other", a1);
    f.store->setSessionId("s-" + a1.rawValue, a1);
    // The same text as the restored goal is no new prompt, so it must not end the hold on the
    // title.
    f.store->setGoal("Release the notes", a1);
    f.store->rebuildAgents();
    EXPECT_EQ(f.store->lastAutoTitles().value(areaA), "main");
    EXPECT_TRUE(f.renames.isEmpty()) << f.renames.value(0).second.toStdString();

    // Now both workspaces get a goal that differs from what they had. areaA is released and asks
    // for "main", although that was already proposed. areaB still has its user's title over that
    // same "main".
    f.store->setGoal("Write the notes", a1);
    f.store->setGoal("Fix the docs", b1);
    f.store->rebuildAgents();
    EXPECT_EQ(f.renames, (QList<std::pair<QUuid, QString>> { { areaA, "main" } }));
    EXPECT_EQ(f.store->manualTitleAreaIDs(), QSet<QUuid> { areaB }) << "the same proposal keeps the user's title";
}

TEST(NavigatorHistory, EntriesNewestFirstWithCleanTitlesHomeFoldersAndLiveness)
{
    NavigatorFixture f;
    // Moves the clock on a second after each context, so no two stamps are equal and the history
    // comes out in the reverse order of these calls.
    auto store = [&](const QString& key, PersistedAgentContext context) {
        f.persistence.setContext(context, key);
        f.wallClock += 1;
    };
    PersistedAgentContext live;
    live.sessionId = "live-1";
    live.worktreePath = f.work();
    live.cwd = f.work();
    live.kind = "claude";
    // Cleaning turns the bar into a space, which makes three in a row with its neighbours, and
    // drops the session= part: "fix   the bug".
    live.goal = "fix | the bug session=abc-123";
    store("session:live-1", live);
    PersistedAgentContext marker;
    marker.sessionId = "";
    marker.cwd = f.home() + "/project";
    marker.kind = "mystery";
    // Nothing is left of this goal after cleaning, so the title has to come from the closing
    // summary.
    marker.goal = " session=zz";
    // Its leading U+FEFF is the agent's text, not a byte order mark.
    marker.closingSummary = QStringLiteral("\uFEFFsummary  ");
    store("wt:" + f.home() + "/project", marker);
    PersistedAgentContext neighbour;
    neighbour.sessionId = "n-1";
    // Begins with the same characters as the home folder but lies beside it, not in it. With no
    // goal or summary, the title falls back to the last folder name, "x".
    neighbour.cwd = f.home() + "extra/x";
    store("session:n-1", neighbour);
    PersistedAgentContext empty;
    store("wt:", empty);

    NavigatorFixture::keepConversation("live-1", f.home());
    f.addAgent("p", areaA, "claude", AgentRunState::Working {});
    f.store->rebuildAgents();
    // Set after the rebuild on purpose. A rebuild that knew the id would stamp live-1 as just seen
    // and move it from last place to first.
    f.store->setSessionId("live-1", TerminalPaneID("p"));
    const QList<WorkspaceNavigatorStore::SessionHistoryEntry> history = f.store->sessionHistory();
    ASSERT_EQ(history.size(), 4);
    EXPECT_EQ(history[0].id, "wt:");
    EXPECT_EQ(history[1].id, "session:n-1");
    EXPECT_EQ(history[3].id, "session:live-1");

    EXPECT_EQ(history[3].title, "fix   the bug");
    EXPECT_TRUE(history[3].isLive);
    EXPECT_TRUE(history[3].canResume);
    EXPECT_EQ(history[2].title, QStringLiteral("\uFEFFsummary"));
    EXPECT_EQ(history[2].folderPath, "~/project");
    EXPECT_EQ(history[2].kind, AgentKind::unknown);
    // Its session id is empty, so there is nothing to resume.
    EXPECT_FALSE(history[2].canResume);
    // "~" only at a component boundary.
    EXPECT_EQ(history[1].folderPath, f.home() + "extra/x");
    EXPECT_EQ(history[1].title, "x");
    EXPECT_TRUE(history[1].canResume);
    EXPECT_TRUE(history[0].cwd.isEmpty());
    EXPECT_FALSE(history[0].isLive);

    // A plain resume of the live entry finds its pane; the others resume through a command.
    EXPECT_EQ(history[3].livePane, TerminalPaneID("p"));
    const auto command = f.store->resumeCommand(history[3], true);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->commandLine, "claude --resume live-1 --fork-session");
    EXPECT_EQ(command->folder, QUrl::fromLocalFile(f.work()));
    EXPECT_EQ(f.store->resumeCommand(history[1], false)->commandLine, "agent --resume n-1");
    EXPECT_FALSE(f.store->resumeCommand(history[2], false));
}

// Claude Code keeps a session's conversation from its first message: before that, "--resume"
// of it ends at once, so it is no History row. It keeps it in the home it runs with, which may be
// another than the application's: the one the session's Claude ran with is looked in.
TEST(NavigatorHistory, AClaudeSessionIsResumableOnceItKeepsAConversation)
{
    NavigatorFixture f;
    const QString elsewhere = f.folder.path() + "/claude-home";
    // The stamps are one second apart in this order, so the lists expected below run from away-1
    // back to talked-1. silent-1 keeps no conversation and must not turn up in any of them.
    for (const auto& [id, kind] : { std::pair { "talked-1", "claude" }, { "silent-1", "claude" }, { "codex-1", "codex" }, { "away-1", "claude" } }) {
        PersistedAgentContext context;
        context.sessionId = QString::fromLatin1(id);
        context.kind = QString::fromLatin1(kind);
        context.cwd = f.work();
        if (context.sessionId == u"away-1")
            context.agentHome = elsewhere;
        f.persistence.setContext(context, QStringLiteral("session:") + id);
        f.wallClock += 1;
    }
    // Asks for the history afresh on each call, so a conversation kept in between counts without a
    // rebuild.
    const auto resumable = [&] {
        QStringList ids;
        for (const auto& entry : f.store->sessionHistory()) {
            if (entry.canResume)
                ids.append(*entry.sessionId);
        }
        return ids;
    };
    EXPECT_EQ(resumable(), QStringList { "codex-1" }) << "no conversation kept anywhere";
    NavigatorFixture::keepConversation("talked-1", f.home());
    // A conversation in the wrong home: away-1 has one of its own recorded, so this one must not
    // count.
    NavigatorFixture::keepConversation("away-1", f.home());
    EXPECT_EQ(resumable(), (QStringList { "codex-1", "talked-1" })) << "away-1's Claude kept it in its own home";
    NavigatorFixture::keepConversation("away-1", elsewhere);
    EXPECT_EQ(resumable(), (QStringList { "away-1", "codex-1", "talked-1" }));

    // The home a session's Claude Code runs with is read from its environment.
    QProcessEnvironment environment;
    environment.insert("HOME", elsewhere);
    const TerminalPaneID pane = f.addAgent("p", areaA, "claude", AgentRunState::Working {});
    // The environment has to be in place before the rebuild that records the session, as the home
    // is taken from it there.
    f.terminals->panes["p"].environment = environment;
    f.store->setSessionId("recorded-1", pane);
    f.store->rebuildAgents();
    ASSERT_TRUE(f.persistence.context("session:recorded-1"));
    EXPECT_EQ(f.persistence.context("session:recorded-1")->agentHome, elsewhere);
}

// Two sessions of one agent in one folder: the one that ended is not live because the other
// runs there, and it resumes itself, from the history and from its pane's row alike.
TEST(NavigatorHistory, ASessionIsLiveWhileItRunsNotWhileItsFolderHasAnAgent)
{
    NavigatorFixture f;
    // "running" is stored a second after "ended", which makes it the folder's latest session; the
    // fresh pane further down depends on that.
    for (const char* id : { "ended", "running" }) {
        PersistedAgentContext context;
        context.sessionId = id;
        context.worktreePath = f.work();
        context.cwd = f.work();
        context.kind = "claude";
        context.goal = QString("goal of ") + id;
        f.persistence.setContext(context, QString("session:") + id);
        NavigatorFixture::keepConversation(id, f.home());
        f.wallClock += 1;
    }
    // A session without an id, kept by its folder.
    const QString other = f.folder.path() + "/other";
    QDir().mkpath(other);
    PersistedAgentContext unnamed;
    unnamed.worktreePath = other;
    unnamed.kind = "gemini";
    unnamed.goal = "no id";
    f.persistence.setContext(unnamed, "wt:" + other);

    // The pane whose agent ran "ended" is a plain shell again; another pane runs "running".
    const TerminalPaneID shell = f.addPane("shell", areaA);
    const TerminalPaneID agent = f.addAgent("agent", areaA, "claude", AgentRunState::Working {});
    f.store->setSessionId("ended", shell);
    f.store->setSessionId("running", agent);
    f.store->rebuildAgents();
    // Looks the entry up in a new history each time. A missing one is reported and an empty entry
    // returned, so the remaining checks still run.
    const auto entry = [&](const QString& id) {
        for (const auto& each : f.store->sessionHistory()) {
            if (each.id == id)
                return each;
        }
        ADD_FAILURE() << id.toStdString() << " is not in the history";
        return WorkspaceNavigatorStore::SessionHistoryEntry {};
    };
    EXPECT_FALSE(entry("session:ended").isLive);
    EXPECT_EQ(entry("session:ended").livePane, std::nullopt);
    EXPECT_EQ(entry("session:running").livePane, agent);
    EXPECT_FALSE(entry("wt:" + other).isLive);
    // The palette's first page lists the ended session only.
    QStringList listed;
    for (const CommandPaletteItem& item : f.store->sessionHistoryProvider()->items({ "", CommandPaletteMode::all }).result())
        listed.append(item.id.rawValue);
    // "running" is left out because it is live, and the session kept by its folder because it has
    // no id to resume. The doubled prefix is the row's own "session:" in front of the entry's id,
    // "session:ended".
    EXPECT_EQ(listed, (QStringList { "session:session:ended" }));

    // The ended pane's row resumes its own session, not the folder's latest.
    const Kavrello::AgentSession* ended = f.session("shell");
    ASSERT_NE(ended, nullptr);
    ASSERT_EQ(ended->kind, AgentKind::plainTerminal);
    ASSERT_TRUE(f.store->agentResumeCommand(*ended));
    EXPECT_EQ(f.store->agentResumeCommand(*ended)->commandLine, "claude --resume ended");
    // A pane that never reported a session resumes the folder's latest one.
    f.addPane("fresh", areaA);
    f.store->rebuildAgents();
    EXPECT_EQ(f.store->agentResumeCommand(*f.session("fresh"))->commandLine, "claude --resume running");

    // An agent that reports no session is known by its folder.
    const TerminalPaneID silent = f.addAgent("silent", areaA, "gemini", AgentRunState::Working {}, other);
    f.store->rebuildAgents();
    EXPECT_EQ(entry("wt:" + other).livePane, silent);
    EXPECT_FALSE(entry("session:ended").isLive);
}

TEST(NavigatorHistory, PaletteRowsOfResumableSessions)
{
    const double now = 1'700'000'000;
    WorkspaceNavigatorStore::SessionHistoryEntry branchy;
    branchy.id = "session:b";
    branchy.kind = AgentKind::claude;
    branchy.title = "goal";
    branchy.folder = "repo";
    branchy.folderPath = "~/repo";
    branchy.branch = "main";
    branchy.additions = 12;
    branchy.updatedAt = now - 7200;
    branchy.canResume = true;
    // The variants are copies of the first entry, so each differs from it in just the fields set
    // here.
    WorkspaceNavigatorStore::SessionHistoryEntry live = branchy;
    live.id = "session:live";
    live.isLive = true;
    live.kind = AgentKind::plainTerminal;
    WorkspaceNavigatorStore::SessionHistoryEntry unresumable = branchy;
    unresumable.id = "wt:/x";
    unresumable.canResume = false;
    WorkspaceNavigatorStore::SessionHistoryEntry unknown = branchy;
    unknown.id = "session:u";
    unknown.kind = AgentKind::unknown;
    unknown.branch.reset();
    unknown.additions = 0;
    unknown.updatedAt = 0;

    // The entries and the clock come in as functions, which lets the test fix both.
    SessionHistoryCommandPaletteProvider provider([&] { return QList { branchy, live, unresumable, unknown }; }, [&] { return now; });
    auto ids = [&](CommandPaletteMode mode) {
        QStringList result;
        for (const CommandPaletteItem& item : provider.items({ "", mode }).result())
            result.append(item.id.rawValue);
        return result;
    };
    // The mixed list leaves live sessions out and the history mode shows them; an entry that
    // cannot be resumed appears in neither. The rows keep the order they were given in.
    EXPECT_EQ(ids(CommandPaletteMode::all), (QStringList { "session:session:b", "session:session:u" }));
    EXPECT_EQ(ids(CommandPaletteMode::history), (QStringList { "session:session:b", "session:session:live", "session:session:u" }));
    for (const CommandPaletteMode mode : { CommandPaletteMode::agents, CommandPaletteMode::files, CommandPaletteMode::symbols, CommandPaletteMode::commands })
        EXPECT_TRUE(ids(mode).isEmpty());

    const CommandPaletteItem row = SessionHistoryCommandPaletteProvider::item(branchy, now);
    // 7200 seconds are two hours. With 12 additions and no deletions both counts are shown, the
    // zero included.
    EXPECT_EQ(row.detail, QString::fromUtf8("⎇ main · +12 -0 · 2h"));
    EXPECT_EQ(row.section, "CLAUDE");
    EXPECT_EQ(row.assetImageName, "ai-claude");
    EXPECT_EQ(row.keywords, (QStringList { "goal", "repo", "~/repo", "main", "Claude" }));
    EXPECT_EQ(row.action.asRunCommand()->invocation.id.rawValue, "kavrello.session.resume");
    // The payload is the entry's id, without the prefix that the row's id adds, so the command can
    // find the entry again.
    EXPECT_EQ(row.action.asRunCommand()->invocation.payload, "session:b");
    EXPECT_EQ(row.secondaryAction->asRunCommand()->invocation.id.rawValue, "kavrello.session.fork");
    EXPECT_EQ(row.tertiaryAction->asRunCommand()->invocation.id.rawValue, "kavrello.session.resume.split");
    EXPECT_EQ(row.tertiaryLabel, "split");
    const CommandPaletteItem terminal = SessionHistoryCommandPaletteProvider::item(live, now);
    EXPECT_EQ(terminal.systemImage, "terminal");
    EXPECT_FALSE(terminal.assetImageName);
    EXPECT_EQ(terminal.section, "TERMINAL");
    EXPECT_EQ(terminal.action.asRunCommand()->invocation.title, "Resume Terminal");
    const CommandPaletteItem generic = SessionHistoryCommandPaletteProvider::item(unknown, now);
    EXPECT_EQ(generic.section, "AGENT");
    EXPECT_EQ(generic.assetImageName, "ai-agent");
    // No branch, no changed lines and no time: each part drops out with its separator, leaving an
    // empty detail.
    EXPECT_EQ(generic.detail, "");

    struct Age {
        double seconds;
        QString text;
    };
    // Ages are rounded down to the largest whole unit: 119 seconds are 1m, 7199 are 1h and 259205
    // are 3d. Less than a minute is "now", and so is a stamp ahead of the clock, as with -5.
    for (const Age& age : QList<Age> { { 30, "now" }, { -5, "now" }, { 119, "1m" }, { 7199, "1h" }, { 86400 * 3 + 5, "3d" } })
        EXPECT_EQ(SessionHistoryCommandPaletteProvider::age(now - age.seconds, now), age.text) << age.seconds;
}
