// The git context of the navigator's panes on real repositories: checkouts resolved once per
// folder, one HEAD monitor per git directory, branch switches, diff counts, agent work from the
// agents' hints and pull requests from a fake `gh`.
#include "NavigatorTestSupport.h"

#include "GitTestSupport/FakeGh.h"
#include "GitTestSupport/GitTestRepository.h"
#include "GitTestSupport/RecordingGit.h"
#include "TerminalDomain/StandardizedUrl.h"

#include <gtest/gtest.h>

using namespace NavigatorTesting;
using AgentLifecycleDomain::DiffStats;
using Kavrello::AgentKind;

namespace {

const QUuid area = areaA;

struct GitNavigator {
    GitTestSupport::GitTestRepository repository;
    GitTestSupport::RecordingGit recorder { repository.sandbox() };
    GitTestSupport::FakeGh gh;
    std::unique_ptr<NavigatorFixture> f;
    QStringList branchChanges;
    QList<std::optional<DiffStats>> diffReports;

    GitNavigator()
    {
        repository.write("a.txt", "one\ntwo\n");
        repository.commitAll("first");
        repository.git({ "branch", "feature" });
        f = std::make_unique<NavigatorFixture>([this](Kavrello::WorkspaceNavigatorStore::Dependencies& d) {
            d.git = { recorder.executable(), repository.environment() };
            d.gitHub = gh.options("duplicates");
        });
        f->store->onWorktreeBranchChanged = [this](const TerminalPaneID& pane) { branchChanges.append(pane.rawValue); };
        f->store->onDiffStatsComputed = [this](const TerminalPaneID&, const std::optional<DiffStats>& stats) { diffReports.append(stats); };
    }

    // Rebuilds and waits until every pane's checkout is known.
    void settle()
    {
        f->store->rebuildAgents();
        ASSERT_TRUE(Testing::processEventsUntil([&] {
            for (const auto& pane : f->panes) {
                if (!f->store->worktree(pane.paneID.rawValue))
                    return false;
            }
            return true;
        }));
    }
    // Fires the debounced diff refreshes and waits for their answers.
    void refreshDiffs(int expectedReports)
    {
        f->timers->advance(Kavrello::WorkspaceNavigatorStore::diffRefreshDelayMilliseconds);
        ASSERT_TRUE(Testing::processEventsUntil([&] { return diffReports.size() >= expectedReports; }));
    }
};

} // namespace

TEST(NavigatorGit, AFolderIsResolvedOnceAndPanesOfOneCheckoutShareOneMonitor)
{
    GitNavigator g;
    g.f->addAgent("p1", area, "claude", AgentRunState::Working {}, g.repository.path());
    g.f->addAgent("p2", area, "codex", AgentRunState::Working {}, g.repository.path() + "/sub/..");
    g.settle();
    g.f->store->rebuildAgents();
    g.f->store->rebuildAgents();
    Testing::processEventsUntil([] { return false; }, 50);
    // One rev-parse round per pane, none for the repeated rebuilds.
    const int revParses = g.recorder.calls("rev-parse").size();
    g.f->store->rebuildAgents();
    Testing::processEventsUntil([] { return false; }, 50);
    EXPECT_EQ(g.recorder.calls("rev-parse").size(), revParses);
    EXPECT_EQ(g.f->store->worktree("p1")->toplevel, g.repository.url());
    EXPECT_EQ(g.f->store->headMonitorPaths(), QStringList { g.repository.absolute(".git") });

    // The last pane of the checkout gone: its monitor stops; a new pane there starts another.
    g.f->panes.clear();
    g.f->store->rebuildAgents();
    EXPECT_TRUE(g.f->store->headMonitorPaths().isEmpty());
    g.f->addAgent("p3", area, "claude", AgentRunState::Working {}, g.repository.path());
    g.settle();
    EXPECT_EQ(g.f->store->headMonitorPaths(), QStringList { g.repository.absolute(".git") });
}

TEST(NavigatorGit, ASwitchInTheCheckoutUpdatesTheRowAndTellsTheWindow)
{
    GitNavigator g;
    g.f->addAgent("p1", area, "claude", AgentRunState::Working {}, g.repository.path());
    g.settle();
    EXPECT_EQ(g.f->session("p1")->worktree.value_or(GitInfrastructure::GitWorktreeInfo {}).branch, std::nullopt);
    g.f->timers->advance(200);
    EXPECT_EQ(g.f->session("p1")->worktree->branch, "main");
    // The first answer fills the pane's status bar too.
    EXPECT_EQ(g.branchChanges, QStringList { "p1" });
    g.branchChanges.clear();

    g.repository.git({ "switch", "feature" });
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !g.branchChanges.isEmpty(); }));
    EXPECT_EQ(g.branchChanges, QStringList { "p1" });
    g.f->timers->advance(200);
    EXPECT_EQ(g.f->session("p1")->worktree->branch, "feature");

    // A commit moves HEAD on the same branch: nothing to tell.
    g.repository.write("a.txt", "changed\n");
    g.repository.commitAll("second");
    Testing::processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(g.branchChanges.size(), 1);
}

TEST(NavigatorGit, AnAnswerForAFolderThePaneHasLeftIsDropped)
{
    GitNavigator g;
    g.f->addAgent("p1", area, "claude", AgentRunState::Working {}, g.f->work());
    g.settle();
    EXPECT_FALSE(g.f->store->worktree("p1")->toplevel);
    GitInfrastructure::GitWorktreeInfo old;
    old.toplevel = g.repository.url();
    old.branch = "main";
    g.f->store->applyWorktreeInfo(old, "p1", g.repository.path(), g.f->store->nextWorktreeRequest("p1"));
    EXPECT_FALSE(g.f->store->worktree("p1")->toplevel);
    EXPECT_TRUE(g.f->store->headMonitorPaths().isEmpty());
}

TEST(NavigatorGit, AnAnswerToAnEarlierQuestionNeverReplacesALaterOne)
{
    GitNavigator g;
    g.f->addAgent("p1", area, "claude", AgentRunState::Working {}, g.repository.path());
    g.settle();
    const QString path = TerminalDomain::standardizedUrl(QUrl::fromLocalFile(g.repository.path())).toLocalFile();
    const quint64 earlier = g.f->store->nextWorktreeRequest("p1");
    const quint64 later = g.f->store->nextWorktreeRequest("p1");
    GitInfrastructure::GitWorktreeInfo switched;
    switched.toplevel = g.repository.url();
    switched.branch = "feature";
    g.f->store->applyWorktreeInfo(switched, "p1", path, later);
    GitInfrastructure::GitWorktreeInfo stale = switched;
    stale.branch = "main";
    g.f->store->applyWorktreeInfo(stale, "p1", path, earlier);
    EXPECT_EQ(g.f->store->worktree("p1")->branch, "feature");
}

TEST(NavigatorGit, AnAnswerAskedBeforeHEADMovedIsAskedAgain)
{
    // The second pane's first question is out when HEAD moves; its git directory is not yet
    // its own, so only asking again can correct the old branch it is answered with.
    GitNavigator g;
    g.f->addAgent("p1", area, "claude", AgentRunState::Working {}, g.repository.path());
    g.settle();
    const QString path = TerminalDomain::standardizedUrl(QUrl::fromLocalFile(g.repository.path())).toLocalFile();
    g.f->store->resolveWorktree("p2", QUrl::fromLocalFile(g.repository.path()));
    const quint64 asked = g.f->store->nextWorktreeRequest("p2");
    g.branchChanges.clear();
    g.repository.git({ "switch", "feature" });
    ASSERT_TRUE(Testing::processEventsUntil([&] { return g.branchChanges.contains("p1"); }));
    GitInfrastructure::GitWorktreeInfo stale;
    stale.toplevel = g.repository.url();
    stale.branch = "main";
    g.f->store->applyWorktreeInfo(stale, "p2", path, asked);
    EXPECT_TRUE(Testing::processEventsUntil([&] {
        const auto worktree = g.f->store->worktree("p2");
        return worktree && worktree->branch == "feature";
    })) << g.f->store->worktree("p2")->branch.value_or("none").toStdString();
}

TEST(NavigatorGit, DiffCountsFollowTheAgentsEditsOneGitDiffPerBurst)
{
    GitNavigator g;
    g.f->addAgent("p1", area, "claude", AgentRunState::Working {}, g.repository.path());
    g.settle();
    g.refreshDiffs(1);
    EXPECT_EQ(g.diffReports.last(), std::nullopt);

    g.repository.write("a.txt", "one\nTWO\nthree\n");
    g.repository.write("new.txt", "x\n");
    g.recorder.clear();
    g.f->store->scheduleDiffRefresh("p1");
    g.refreshDiffs(2);
    const int oneRefresh = int(g.recorder.calls().size());
    EXPECT_EQ(g.f->store->diffStats("p1"), (DiffStats { 3, 1, 2 }));
    // Requests closer than 250 ms apart run git once, after the last of them.
    g.recorder.clear();
    for (int i = 0; i < 3; ++i) {
        g.f->store->scheduleDiffRefresh("p1");
        g.f->timers->advance(100);
    }
    EXPECT_TRUE(g.recorder.calls().isEmpty());
    g.refreshDiffs(3);
    EXPECT_EQ(g.recorder.calls().size(), oneRefresh);
    g.f->timers->advance(200);
    EXPECT_EQ(g.f->session("p1")->diffStats, (DiffStats { 3, 1, 2 }));

    // A reset drops the counts and a refresh already under way writes nothing.
    g.f->store->scheduleDiffRefresh("p1");
    g.f->timers->advance(250);
    g.f->store->resetAgentContext(TerminalPaneID("p1"));
    Testing::processEventsUntil([] { return false; }, 300);
    EXPECT_FALSE(g.f->store->diffStats("p1"));
}

TEST(NavigatorGit, PullRequestsAreListedOncePerRepositoryAndMatchTheBranch)
{
    GitNavigator g;
    g.repository.git({ "switch", "feature" });
    g.f->addAgent("p1", area, "claude", AgentRunState::Working {}, g.repository.path());
    g.f->addAgent("p2", area, "codex", AgentRunState::Working {}, g.repository.path());
    g.settle();
    ASSERT_TRUE(Testing::processEventsUntil([&] {
        g.f->timers->advance(200);
        return g.f->session("p1")->activePR.has_value();
    }));
    EXPECT_EQ(g.f->session("p1")->activePR->number, 9);
    EXPECT_EQ(g.f->session("p2")->activePR->number, 9);
    EXPECT_EQ(g.gh.recorded().value(0), g.repository.path());
    QFile::remove(g.gh.record);
    g.f->addAgent("p3", area, "claude", AgentRunState::Working {}, g.repository.path());
    g.settle();
    Testing::processEventsUntil([] { return false; }, 200);
    EXPECT_TRUE(g.gh.recorded().isEmpty());
}

TEST(NavigatorGit, BranchAndEditRootHintsResolveTheAgentsWork)
{
    GitNavigator g;
    const QString linked = g.repository.sandbox() + "/linked";
    g.repository.git({ "worktree", "add", linked, "feature" });
    g.f->addAgent("p1", area, "claude", AgentRunState::Working {}, g.repository.path());
    g.settle();
    QList<std::optional<AgentLifecycleDomain::AgentWork>> resolved;
    g.f->store->onWorkResolved = [&](const TerminalPaneID&, const std::optional<AgentLifecycleDomain::AgentWork>& work) { resolved.append(work); };

    // A branch checked out nowhere yields no work; one checked out in another worktree of the
    // repository names that worktree.
    g.f->store->noteBranch("nowhere", TerminalPaneID("p1"));
    g.f->store->noteBranch("  feature ", TerminalPaneID("p1"));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !resolved.isEmpty(); }));
    EXPECT_EQ(g.f->store->agentWork("p1"), (AgentLifecycleDomain::AgentWork { "", QUrl::fromLocalFile(linked), "feature" }));
    // Without a session id nothing is persisted.
    EXPECT_TRUE(g.f->persistence.recentContexts().isEmpty());

    // The same work again reports nothing.
    g.f->store->noteBranch("feature", TerminalPaneID("p1"));
    Testing::processEventsUntil([] { return false; }, 200);
    EXPECT_EQ(resolved.size(), 1);

    // With a session id the new work is persisted at once.
    g.f->store->setSessionId("s-1", TerminalPaneID("p1"));
    g.f->store->noteBranch("main", TerminalPaneID("p1"));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return resolved.size() == 2; }));
    EXPECT_EQ(g.f->store->agentWork("p1"), (AgentLifecycleDomain::AgentWork { "s-1", QUrl::fromLocalFile(linked), "main" }));
    const auto stored = g.f->persistence.context("session:s-1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->workRepo, linked);
    EXPECT_EQ(stored->branch, "main");

    // An edit root alone, in a pane with no work yet, takes its branch from git there.
    g.f->addAgent("p2", area, "codex", AgentRunState::Working {}, g.f->work());
    g.settle();
    g.f->store->noteEditRoot(linked, TerminalPaneID("p2"));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return resolved.size() == 3; }));
    EXPECT_EQ(g.f->store->agentWork("p2"), (AgentLifecycleDomain::AgentWork { "", QUrl::fromLocalFile(linked), "feature" }));
}
