/*
 * Drives WorktreesPanelStore without a window, in two ways. Tests of search, selection and
 * collapsing hand it finished rows through applyBuild, so no git runs; the others set roots on
 * real folders or repositories and wait for the build through the event loop. Delays run on fake
 * timers that move when a test advances them, while git results arrive in real time, so a test of
 * a delayed refresh needs both steps: advance, then process events. Repository events come from
 * FakeMonitors, and results leave through the store's action callbacks, which the tests replace
 * with recorders.
 */
#include "WorktreesTestSupport.h"

#include "EventLoopTestSupport.h"
#include "FakeTimerSource.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using GitDomain::GitRepositoryWatchReason;
using Kavrello::BranchNodeVM;
using Kavrello::WorktreesPanelStore;
using namespace WorktreesTesting;

namespace {

// Streams the test feeds by hand, one per root, newest last.
struct FakeMonitors {
    // The stream belongs to whoever called events(); these pointers just watch it and turn null
    // when it is deleted.
    QList<QPointer<GitApplication::GitRepositoryEventStream>> streams;
    QStringList roots;

    // Points back at the FakeMonitors that made it, which therefore has to outlive every monitor
    // and stay at its address.
    struct Monitor : GitApplication::GitRepositoryMonitor {
        FakeMonitors* owner;
        explicit Monitor(FakeMonitors* o) : owner(o) { }
        std::unique_ptr<GitApplication::GitRepositoryEventStream> events() override
        {
            auto stream = std::make_unique<GitApplication::GitRepositoryEventStream>();
            owner->streams.append(stream.get());
            return stream;
        }
    };
    WorktreesPanelStore::MonitorFactory factory()
    {
        // Records the root when a monitor is asked for, so the length of roots tells how often the
        // store began to watch.
        return [this](const QUrl& root) {
            roots << root.path();
            return std::make_unique<Monitor>(this);
        };
    }
    void send(GitRepositoryWatchReason reason)
    {
        // Reaches the newest stream and no other, so the store must have opened one and still hold
        // it.
        Q_EMIT streams.last()->eventArrived({ QUrl(), reason, QDateTime() });
    }
};

// Depth 0 makes a trunk. At other depths the caller must keep depth, hasChildren and parent in
// agreement, since nothing here checks them.
BranchNodeVM row(const QString& repo, const QString& branch, qint64 depth, bool hasChildren = false, std::optional<QString> parent = std::nullopt)
{
    BranchNodeVM node;
    node.repoPath = QUrl::fromLocalFile(repo);
    node.branch = branch;
    node.depth = depth;
    node.isTrunk = depth == 0;
    node.hasChildren = hasChildren;
    node.parentBranch = parent;
    return node;
}

// Members are built in the order of declaration: makeStore reads activity, timers and monitors, so
// store has to come last. It is also destroyed first, while what it uses still exists.
struct StoreFixture : ::testing::Test {
    std::shared_ptr<Testing::FakeTimerSource> timers = std::make_shared<Testing::FakeTimerSource>();
    std::shared_ptr<WorktreeActivity::WorktreeActivityStore> activity
        = std::make_shared<WorktreeActivity::WorktreeActivityStore>(QString(), nullptr, timers);
    FakeMonitors monitors;
    std::unique_ptr<WorktreesPanelStore> store = makeStore({});

    // Assigning the result to store builds the new one before the old one is destroyed. Both share
    // the activity, timers and monitors, so records made earlier in a test carry over.
    std::unique_ptr<WorktreesPanelStore> makeStore(WorktreesPanelStore::GitAccess access)
    {
        return std::make_unique<WorktreesPanelStore>(WorktreesPanelStore::Dependencies { activity, timers, std::move(access), monitors.factory() });
    }
    // r1: main ─ a ─ a1, main ─ b ; r2 (flat): x, y ; r3: trunk ─ t
    void loadTree()
    {
        // Rows go in as a flat list in drawing order, with the tree given by depth and parent. The
        // rows of r2 have depth 1 and no trunk above them, which puts them directly after r1's at
        // the depth of main's children.
        store->applyBuild({ { row("/r1", "main", 0, true), row("/r1", "a", 1, true, "main"), row("/r1", "a1", 2, false, "a"),
                                row("/r1", "b", 1, false, "main"), row("/r2", "x", 1), row("/r2", "y", 1), row("/r3", "trunk", 0, true),
                                row("/r3", "t", 1, false, "trunk") },
            {} });
    }
    QStringList shown() const { return branchNames(store->nodes()); }
    // Builds a throwaway trunk row to get an id, which matches rows of other depths because an id
    // depends on neither depth nor parent.
    QString id(const QString& repo, const QString& branch) const { return row(repo, branch, 0).id(); }
    std::optional<QString> selectedBranch() const
    {
        const auto node = store->selectedNode();
        return node ? std::optional<QString>(node->branch) : std::nullopt;
    }
};

TEST_F(StoreFixture, SearchFlattensMatchesInAnyCaseAndCollapsingHidesDescendantsButNeverAnotherRepository)
{
    loadTree();
    store->toggle(store->nodes()[1]); // a
    EXPECT_EQ(shown(), (QStringList { "main", "a", "b", "x", "y", "trunk", "t" }));
    // Hiding rows by depth alone would swallow x and y too, since they follow main at depth 1; the
    // collapse has to stop at the repository's end.
    store->toggle(store->nodes()[0]); // main: its flat neighbour r2 stays
    EXPECT_EQ(shown(), (QStringList { "main", "x", "y", "trunk", "t" }));

    struct Case {
        QString query;
        QStringList expected;
    };
    // "A" finds a1 although its parent is collapsed, and "main" for the letter inside it. Blanks
    // around a query are dropped, so a query of blanks counts as none and the collapsed tree
    // returns.
    for (const Case& c : { Case { "A", { "main", "a", "a1" } }, Case { " \tA1 ", { "a1" } }, Case { "zz", {} },
             Case { "   ", { "main", "x", "y", "trunk", "t" } } }) {
        store->setSearchQuery(c.query);
        EXPECT_EQ(shown(), c.expected) << c.query.toStdString();
        // Matches are listed without their ancestors, so an indent would mean nothing.
        if (!c.query.trimmed().isEmpty()) {
            for (const BranchNodeVM& node : store->nodes())
                EXPECT_EQ(node.depth, 0);
        }
    }
    store->setSearchQuery("");
    // Taken from allNodes, which also holds hidden rows. Expanding main must not forget that a was
    // collapsed on its own, so a1 stays hidden.
    store->toggle(store->allNodes()[0]); // expand main: a stays collapsed
    EXPECT_EQ(shown(), (QStringList { "main", "a", "b", "x", "y", "trunk", "t" }));
}

TEST_F(StoreFixture, KeysMoveWithinTheShownRowsStepThroughTheTreeAndReturnOpensTheDiffAgainstThePullRequestsBase)
{
    loadTree();
    QList<QStringList> diffs;
    store->actions.openDiff = [&](const QString& branch, const QString& base, const QUrl& repo) { diffs.append({ branch, base, repo.path() }); };

    store->moveSelection(-1);
    EXPECT_EQ(selectedBranch(), "t") << "up with nothing selected takes the last row";
    store->moveSelection(1);
    EXPECT_EQ(selectedBranch(), "t") << "down from the last stays";
    // With nothing selected, down enters at the first row, as up entered at the last.
    store->setSelectedID(std::nullopt);
    store->moveSelection(1);
    EXPECT_EQ(selectedBranch(), "main");
    store->moveSelection(-1);
    EXPECT_EQ(selectedBranch(), "main");

    // Of 8 rows, a, a1 and b disappear, which leaves 5.
    store->stepDisclosure(false); // collapse main
    EXPECT_EQ(shown().size(), 5);
    store->stepDisclosure(false); // a trunk has no parent
    EXPECT_EQ(selectedBranch(), "main");
    // A step to the right does one thing at a time: it expands a collapsed row first, and moves to
    // the child on the next press.
    store->stepDisclosure(true); // expand
    store->stepDisclosure(true); // to its first child
    EXPECT_EQ(selectedBranch(), "a");
    store->stepDisclosure(true);
    store->stepDisclosure(true); // a1 has no children: nothing
    EXPECT_EQ(selectedBranch(), "a1");
    store->stepDisclosure(false); // to the parent
    EXPECT_EQ(selectedBranch(), "a");

    store->activateSelection();
    auto allNodes = store->allNodes();
    // Index 3 is b, whose parent is main. The different base "release" shows that the pull request
    // wins over the parent.
    allNodes[3].pr = GitInfrastructure::GitHubPR { 4, "b", "release", false, "https://x/4", "B" };
    store->applyBuild({ allNodes, {} });
    store->setSelectedID(id("/r1", "b"));
    store->activateSelection();
    store->setSelectedID(id("/r2", "x"));
    // With nothing to compare against, no diff is requested: the list below ends with two entries
    // for three activations.
    store->activateSelection(); // neither pull request nor parent
    EXPECT_EQ(diffs, (QList<QStringList> { { "a", "main", "/r1" }, { "b", "release", "/r1" } }));

    store->setSelectedID(id("/r3", "trunk"));
    store->activateSelection();
    EXPECT_EQ(shown().last(), "trunk") << "Return on a trunk with children collapses it";

    store->setSelectedID(id("/r1", "a1"));
    // The shown rows begin main, a, a1, so index 1 is a. Its collapse hides the selected a1, and
    // ensureSelection then falls back to the first shown row, not to the parent.
    store->toggle(store->nodes()[1]); // collapse a: a1 hidden
    store->ensureSelection();
    EXPECT_EQ(selectedBranch(), "main");
}

TEST_F(StoreFixture, RootsWatchAndRefreshOnlyWhenTheirPathsChangeAndEventsOtherThanThePeriodicOneRebuildOnceAfterABurst)
{
    QTemporaryDir a, b;
    QSignalSpy loading(store.get(), &WorktreesPanelStore::loadingChanged);
    store->setRoots({ QUrl::fromLocalFile(a.path()), QUrl::fromLocalFile(b.path()) });
    EXPECT_EQ(monitors.roots, (QStringList { a.path(), b.path() }));
    // The same folder through a URL parsed again from its string, since the comparison is meant to
    // be by path.
    store->setRoots({ QUrl(QUrl::fromLocalFile(a.path()).toString()), QUrl::fromLocalFile(b.path()) });
    EXPECT_EQ(monitors.roots.size(), 2) << "the same paths again change nothing";
    // A new order counts as a change, so both roots are watched afresh: 2 + 2 = 4 monitors.
    store->setRoots({ QUrl::fromLocalFile(b.path()), QUrl::fromLocalFile(a.path()) });
    EXPECT_EQ(monitors.roots.size(), 4);

    // The refresh waits 250 ms after the roots change, and nothing may load one millisecond
    // earlier.
    timers->advance(249);
    EXPECT_EQ(loading.count(), 0);
    timers->advance(1);
    EXPECT_TRUE(store->isLoading());
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !store->isLoading(); }));
    EXPECT_TRUE(store->allNodes().isEmpty()) << "folders outside any repository";
    loading.clear();

    // Even a full second after a periodic event no rebuild may start.
    monitors.send(GitRepositoryWatchReason::periodicRefresh);
    timers->advance(1000);
    EXPECT_EQ(loading.count(), 0);
    // Events arrive at 0, 100 and 200 ms, and each restarts the 250 ms wait. The loop ends at 300,
    // so the rebuild is due at 200 + 250 = 450, which is 149 + 1 ms later. Without the restart it
    // would start at 250, inside the loop.
    for (int i = 0; i < 3; ++i) {
        monitors.send(i == 1 ? GitRepositoryWatchReason::repositoryMetadataChanged : GitRepositoryWatchReason::initial);
        timers->advance(100);
    }
    timers->advance(149);
    EXPECT_EQ(loading.count(), 0);
    timers->advance(1);
    // One signal for the start of one rebuild; the signal for its end comes later, through the
    // event loop.
    EXPECT_EQ(loading.count(), 1);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !store->isLoading(); }));

    store->setRoots({});
    timers->advance(250);
    EXPECT_TRUE(store->nodes().isEmpty());
}

TEST_F(StoreFixture, OnlyTheNewestRebuildAppliesSoASlowerOlderBuildNeverBringsBackItsTree)
{
    GitWorld older, newer;
    for (GitWorld* world : { &older, &newer }) {
        world->repository.write("README", "x\n");
        world->repository.commitAll("start");
    }
    // A branch that exists in the older repository alone, so its name later tells whose result has
    // arrived.
    older.repository.git({ "branch", "stale" });
    // git in the older repository waits for the test to open a gate (a pipe: no timing involved).
    const QString gate = older.repository.sandbox() + "/gate";
    // Opening a pipe to read blocks until someone opens it to write, which is what holds the older
    // build.
    QProcess::execute("mkfifo", { gate });
    const QString wrapper = older.repository.sandbox() + "/gated-git";
    QFile script(wrapper);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The folder is compared in canonical form because pwd -P resolves links. Calls from the newer
    // repository, and all calls once the pipe is gone, go straight to git.
    script.write(QString("#!/bin/sh\ncase \"$(pwd -P)\" in \"%1\"*) [ -p \"%2\" ] && read _ < \"%2\" ;; esac\nexec git \"$@\"\n")
                     .arg(older.canonical(older.repository.path()), gate)
                     .toUtf8());
    // Closed before it is run, because the system may refuse to execute a file that is still open
    // for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    store = makeStore({ { wrapper, older.repository.environment() }, older.gh.options("empty") });

    store->setRoots({ older.repository.url() });
    // Called directly so that both builds start at once; the fake clock never moves in this test,
    // so the delayed refresh plays no part.
    store->rebuild();
    store->setRoots({ newer.repository.url() });
    store->rebuild();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !store->allNodes().isEmpty(); }));
    EXPECT_EQ(branchNames(store->nodes()), QStringList { "main" });
    // The older build is still blocked here, yet a superseded build must not keep the panel
    // loading.
    EXPECT_FALSE(store->isLoading());

    // This open waits in turn for a reader, so it returns once the older build's git has reached
    // the gate.
    QFile open(gate);
    ASSERT_TRUE(open.open(QIODevice::WriteOnly));
    open.write("\n");
    open.close();
    QFile::remove(gate); // later runs pass
    // The older build's counts reach the caches when its result comes back; its rows must not.
    ASSERT_TRUE(Testing::processEventsUntil([&] {
        // Waiting for "stale" in the caches proves that the older result came back. Checking the
        // rows sooner could pass merely because it had not arrived yet.
        const QStringList keys = store->caches().pair.keys();
        return std::any_of(keys.cbegin(), keys.cend(), [](const QString& key) { return key.contains("stale"); });
    }));
    EXPECT_FALSE(store->isLoading());
    EXPECT_EQ(branchNames(store->allNodes()), QStringList { "main" });
    EXPECT_EQ(store->allNodes().first().repoPath, newer.repository.url());
}

TEST_F(StoreFixture, ARebuildPrunesTheActivityToItsWorktreesAndRevealFindsTheAgentThroughALink)
{
    GitWorld world;
    world.repository.write("README", "x\n");
    world.repository.commitAll("start");
    world.repository.git({ "branch", "topic" });
    const QString linked = world.repository.sandbox() + "/wt-topic";
    world.repository.git({ "worktree", "add", "-q", linked, "topic" });
    activity->update(QUrl::fromLocalFile(linked), WorktreeActivityDomain::WorktreeTaskPhase::working, {}, {}, {});
    // A record for a folder that is no worktree of the repository, which the rebuild has to drop.
    activity->update(QUrl::fromLocalFile(world.repository.sandbox() + "/gone"), WorktreeActivityDomain::WorktreeTaskPhase::done, {}, {}, {});
    store = makeStore(world.access());
    store->setRoots({ world.repository.url() });
    store->rebuild();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !store->isLoading(); }));
    // The record that stays is keyed by the canonical path, whatever path it was reported under.
    EXPECT_EQ(activity->tasks().keys(), QStringList { world.canonical(linked) });

    QList<QString> revealed;
    store->revealAgent(QUrl::fromLocalFile(linked)); // the default actions find no agent
    // The first agent works elsewhere, so taking the first in the list instead of matching folders
    // would reveal p1.
    store->actions.liveAgents = [&] {
        return QList<Kavrello::WorktreeLiveAgent> { { QUrl::fromLocalFile("/elsewhere"), TerminalDomain::TerminalPaneID { "p1" } },
            { QUrl::fromLocalFile(world.canonical(linked)), TerminalDomain::TerminalPaneID { "p2" } } };
    };
    store->actions.reveal = [&](const TerminalDomain::TerminalPaneID& pane) { revealed.append(pane.rawValue); };
    // The agent's folder is known by its real path and the request uses a symbolic link with a
    // slash at the end; both must resolve to the same folder.
    QFile::link(linked, world.repository.sandbox() + "/via-link");
    store->revealAgent(QUrl::fromLocalFile(world.repository.sandbox() + "/via-link/"));
    // No folder, and a folder without an agent, both reveal nothing, so the list keeps its single
    // entry.
    store->revealAgent(std::nullopt);
    store->revealAgent(QUrl::fromLocalFile("/nowhere"));
    EXPECT_EQ(revealed, QList<QString> { "p2" });
}

TEST_F(StoreFixture, CreatingAWorktreeUsesTheLastNameComponentTheFirstFreeSuffixAndReportsAFailureOnce)
{
    GitWorld world;
    world.repository.write("README", "x\n");
    world.repository.commitAll("start");
    world.repository.git({ "branch", "owner/topic" });
    world.repository.git({ "branch", "other/topic" });
    // Takes the name "topic" beforehand. The branch "owner/topic" gives the folder name "topic",
    // which is in use, so the worktree goes to "topic-2".
    QDir().mkpath(world.repository.absolute(".worktrees/topic"));
    store = makeStore(world.access());
    QList<QUrl> created;
    QStringList errors;
    store->actions.worktreeCreated = [&](const QUrl& url) { created.append(url); };
    store->actions.reportError = [&](const QString& message) { errors.append(message); };

    store->createWorktree("owner/topic", world.repository.url());
    ASSERT_TRUE(Testing::processEventsUntil([&] { return created.size() == 1; }));
    EXPECT_EQ(world.canonical(created[0].toLocalFile()), world.canonical(world.repository.absolute(".worktrees/topic-2")));
    QSignalSpy loading(store.get(), &WorktreesPanelStore::loadingChanged);
    timers->advance(250);
    EXPECT_EQ(loading.count(), 0) << "no roots: the refresh after a creation empties nothing more";

    store->createWorktree("no-such-branch", world.repository.url());
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !errors.isEmpty(); }));
    // Lets a second report that is already queued arrive, so that the count below would catch it.
    Testing::drainPostedEvents();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Could not create the worktree of no-such-branch: ")) << errors[0].toStdString();
    // Longer than the prefix, so some reason for the failure follows it.
    EXPECT_GT(errors[0].size(), QString("Could not create the worktree of no-such-branch: ").size());
    EXPECT_EQ(created.size(), 1);
}

} // namespace
