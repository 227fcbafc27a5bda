/*
 * Drives a GitPanelStore without any widgets and checks the commands it sends and the state it
 * publishes. Most tests load a snapshot taken from two real git repositories on disk; the others
 * build small states by hand. The snapshot goes in through setWorkspaceSnapshot, a store method
 * acts on it, and the RecordingBus behind the store keeps the command for comparison. Both
 * repositories list the same path under the same resource id, so the repository id has to travel
 * with the resource. recording.take() empties the record, so earlier commands are not compared
 * again.
 */
#include "RecordingBus.h"

#include "GitInfrastructure/LocalGitWorkspaceService.h"
#include "GitTestSupport/GitTestRepository.h"
#include "GitTestSupport/QtPrinting.h"
#include "WorkspacePanel/Stores/GitPanelStore.h"

#include <gtest/gtest.h>

using namespace PanelTesting;
using GitDomain::GitChangedResource;
using GitDomain::GitCommand;
using GitDomain::GitDiffScope;
using GitDomain::GitRepositoryID;
using GitDomain::GitResourceGroup;
using GitDomain::GitWorkspaceSnapshot;
using GitInfrastructure::LocalGitWorkspaceService;
using GitTestSupport::GitTestRepository;
using WorkspacePanel::GitPanelStore;
using WorkspacePanelDomain::GitPanelResourceRow;
using WorkspacePanelDomain::GitPanelState;

namespace {

// Two repositories that both list src/a.c as changed. The first also has it staged with more
// changes on top, and a conflicted c.txt from a merge.
struct TwoRepositories {
    GitTestRepository first;
    GitTestRepository second;
    // Members are initialised in declaration order, so both repositories must stay declared above
    // the ids, which are computed from their paths.
    GitRepositoryID firstID = LocalGitWorkspaceService::repositoryID(first.path());
    GitRepositoryID secondID = LocalGitWorkspaceService::repositoryID(second.path());
    GitWorkspaceSnapshot snapshot;

    // The order of steps matters: topic and main both rewrite c.txt after the shared commit, the
    // merge then stops half way, and src/a.c is edited only after that. The service reads the
    // repositories last, so the snapshot holds the finished layout.
    TwoRepositories()
    {
        first.write("src/a.c", "one\n");
        first.write("c.txt", "base\n");
        first.commitAll("first");
        first.git({ "checkout", "-q", "-b", "topic" });
        first.write("c.txt", "theirs\n");
        first.commitAll("theirs");
        first.git({ "checkout", "-q", "main" });
        first.write("c.txt", "ours\n");
        first.commitAll("ours");
        // The merge has to fail: topic changed base to theirs and main changed it to ours, so git
        // leaves c.txt unmerged. If it succeeded, there would be no conflict row for the tests to
        // use.
        EXPECT_FALSE(first.tryGit({ "merge", "-q", "topic" }).ok());
        // Committed one, staged two, on disk three: the index differs from the commit and the file
        // differs from the index, so src/a.c is listed once as staged and once under changes.
        first.write("src/a.c", "two\n");
        first.git({ "add", "src/a.c" });
        first.write("src/a.c", "three\n");

        second.write("src/a.c", "one\n");
        second.commitAll("first");
        second.write("src/a.c", "changed\n");

        // Both repositories under the first one's environment: each fixture isolates only HOME.
        const GitInfrastructure::LocalGitService::Options options { std::nullopt, first.environment() };
        service = std::make_unique<LocalGitWorkspaceService>(QList { first.url(), second.url() }, options);
        snapshot = service->snapshot().result();
    }

    std::unique_ptr<LocalGitWorkspaceService> service;

    // All three keys are needed: src/a.c exists in both repositories, and twice in the first under
    // different groups. A miss records a test failure but does not stop the caller, which goes on
    // with a default resource.
    GitChangedResource resource(const GitRepositoryID& repository, GitResourceGroup group, const QString& path) const
    {
        for (const GitDomain::GitRepositorySection& section : snapshot.sections) {
            for (const GitChangedResource& resource : section.snapshot.resources) {
                if (section.id == repository && resource.group == group && resource.path == path)
                    return resource;
            }
        }
        ADD_FAILURE() << "no " << path.toStdString() << " in that repository";
        return {};
    }
};

// A store wired to its own recorder. The recorder is declared first because the store's
// constructor takes its bus, and it is therefore also destroyed after the store.
struct Store {
    RecordingBus recording;
    GitPanelStore store;
    int publishes = 0;

    explicit Store(GitPanelState state = {})
        : store(std::move(state), recording.bus)
    {
        QObject::connect(&store, &GitPanelStore::stateChanged, [this] { ++publishes; });
    }
};

// A command addressed to one repository by id, as opposed to git() below, which names none.
WorkspacePanelCommand inRepository(const GitRepositoryID& id, GitCommand command)
{
    return WorkspacePanelCommand::GitRepository { id, std::move(command) };
}

WorkspacePanelCommand git(GitCommand command) { return WorkspacePanelCommand::Git { std::move(command) }; }

} // namespace

// Each action: its busy flag and status text, published before its command leaves, and the
// repository the command goes to. An action on a file goes to the repository of its row.
TEST(GitPanelStore, SendsEachActionToItsRepository)
{
    const TwoRepositories repos;
    ASSERT_EQ(repos.snapshot.sections.size(), 2);
    const GitRepositoryID& first = repos.firstID;
    const GitRepositoryID& second = repos.secondID;
    const GitChangedResource staged = repos.resource(first, GitResourceGroup::staged, "src/a.c");
    const GitChangedResource firstChange = repos.resource(first, GitResourceGroup::changes, "src/a.c");
    const GitChangedResource conflict = repos.resource(first, GitResourceGroup::conflicts, "c.txt");
    const GitChangedResource secondChange = repos.resource(second, GitResourceGroup::changes, "src/a.c");
    // Guards the test's premise. The id is made of group and path, so both rows have the id
    // changes:src/a.c, and the store cannot tell them apart without the repository passed beside
    // them.
    ASSERT_EQ(firstChange.id(), secondChange.id());

    struct Case {
        const char* label;
        std::function<void(GitPanelStore&)> act;
        bool busy;
        QString status;
        WorkspacePanelCommand command;
    };
    // Some expectations are easy to miss. A staged row asks for the staged diff, while a conflict
    // uses the unstaged one like a plain change. A group action counts and sends its resources as
    // given, so the same row twice reads "Unstaging 2 files..." and sends its path twice. The
    // commit message loses its surrounding whitespace, so " \n fix\n" is sent as "fix". Opening a
    // file sends an absolute path and no repository. Opening all changes goes to the first
    // section, the one selected after loading.
    const Case cases[] = {
        { "refresh", [](GitPanelStore& s) { s.refresh(); }, true, "Refreshing...", git(GitCommand::Refresh {}) },
        { "sync", [](GitPanelStore& s) { s.sync(); }, true, "Syncing...", git(GitCommand::Sync {}) },
        { "fetch", [](GitPanelStore& s) { s.fetch(); }, true, "Fetching...", git(GitCommand::Fetch {}) },
        { "pull", [](GitPanelStore& s) { s.pull(); }, true, "Pulling...", git(GitCommand::Pull {}) },
        { "push", [](GitPanelStore& s) { s.push(); }, true, "Pushing...", git(GitCommand::Push {}) },
        { "stash", [](GitPanelStore& s) { s.stashChanges(); }, true, "Stashing changes...", git(GitCommand::StashPush { std::nullopt, true }) },
        { "pop", [](GitPanelStore& s) { s.applyStash(); }, true, "Applying stash...", git(GitCommand::StashPop { std::nullopt }) },
        { "stage in the first", [&](GitPanelStore& s) { s.stage(firstChange, first); }, true, "Staging src/a.c...",
            inRepository(first, GitCommand::Stage { { "src/a.c" } }) },
        { "stage in the second", [&](GitPanelStore& s) { s.stage(secondChange, second); }, true, "Staging src/a.c...",
            inRepository(second, GitCommand::Stage { { "src/a.c" } }) },
        { "unstage", [&](GitPanelStore& s) { s.unstage(staged, first); }, true, "Unstaging src/a.c...",
            inRepository(first, GitCommand::Unstage { { "src/a.c" } }) },
        { "roll back in the second", [&](GitPanelStore& s) { s.discard(secondChange, second); }, true, "Rolling back src/a.c...",
            inRepository(second, GitCommand::Discard { { "src/a.c" } }) },
        { "stage a group", [&](GitPanelStore& s) { s.stageResources({ conflict }, first); }, true, "Staging 1 files...",
            inRepository(first, GitCommand::Stage { { "c.txt" } }) },
        { "unstage a group", [&](GitPanelStore& s) { s.unstageResources({ staged, staged }, first); }, true, "Unstaging 2 files...",
            inRepository(first, GitCommand::Unstage { { "src/a.c", "src/a.c" } }) },
        { "commit the second", [&](GitPanelStore& s) { s.setCommitMessage(" \n fix\n", second); s.commit(); }, true, "Committing...",
            inRepository(second, GitCommand::Commit { "fix", false }) },
        { "diff of a staged file", [&](GitPanelStore& s) { s.openDiff(staged, first); }, false, "Loading diff...",
            inRepository(first, GitCommand::LoadDiff { GitDiffScope::staged("src/a.c") }) },
        { "diff of a conflict", [&](GitPanelStore& s) { s.openDiff(conflict, first); }, false, "Loading diff...",
            inRepository(first, GitCommand::LoadDiff { GitDiffScope::unstaged("c.txt") }) },
        { "diff in the second", [&](GitPanelStore& s) { s.openDiff(secondChange, second); }, false, "Loading diff...",
            inRepository(second, GitCommand::LoadDiff { GitDiffScope::unstaged("src/a.c") }) },
        { "all changes", [](GitPanelStore& s) { s.openAllChanges(); }, false, "Ready",
            inRepository(repos.snapshot.sections.at(0).id, GitCommand::LoadAllChanges { std::nullopt }) },
        { "reveal in all changes", [&](GitPanelStore& s) { s.revealInAllChanges(secondChange, second); }, false, "Ready",
            inRepository(second, GitCommand::LoadAllChanges { "src/a.c" }) },
        { "open the file", [&](GitPanelStore& s) { s.openFile(secondChange, second); }, false, "Ready",
            WorkspacePanelCommand::OpenPath { repos.second.absolute("src/a.c") } },
    };
    for (const Case& c : cases) {
        Store s;
        // The text Ready marks the starting point: cases that expect it show that the action left
        // the status alone.
        s.store.setWorkspaceSnapshot(repos.snapshot, "Ready");
        std::optional<GitPanelState> whenSent;
        // The handler copies the state at the moment of sending. Reading it after the action would
        // not show whether the flag and text were set before the command or after it.
        s.recording.onSend = [&](const WorkspacePanelCommand&) { whenSent = s.store.state(); };
        c.act(s.store);
        EXPECT_EQ(s.recording.take(), std::vector { c.command }) << c.label;
        ASSERT_TRUE(whenSent) << c.label;
        EXPECT_EQ(whenSent->isBusy, c.busy) << c.label;
        EXPECT_EQ(whenSent->statusMessage, c.status) << c.label;
    }
}

// Whatever the user does with a row of the second repository makes its commit box the current
// one, with its own message; actions of the whole workspace leave the box where it is.
TEST(GitPanelStore, TheCommitBoxFollowsTheRepositoryWhoseRowWasUsed)
{
    const TwoRepositories repos;
    const GitChangedResource change = repos.resource(repos.secondID, GitResourceGroup::changes, "src/a.c");
    const qsizetype secondRow = [&] {
        Store probe;
        probe.store.setWorkspaceSnapshot(repos.snapshot, "Ready");
        const QList<GitPanelResourceRow> rows = probe.store.visibleResources();
        return std::find_if(rows.cbegin(), rows.cend(), [&](const GitPanelResourceRow& r) { return r.repositoryID == repos.secondID; }) - rows.cbegin();
    }();
    struct Case {
        const char* label;
        std::function<void(GitPanelStore&)> act;
        bool follows;
    };
    // The keys case adds one to the row index because nothing is selected yet: a step of 1 lands
    // on index 0, so index 3 takes a step of 4.
    const Case cases[] = {
        { "click", [&](GitPanelStore& s) { s.revealInAllChanges(change, repos.secondID); }, true },
        { "double click", [&](GitPanelStore& s) { s.openDiff(change, repos.secondID); }, true },
        { "stage", [&](GitPanelStore& s) { s.stage(change, repos.secondID); }, true },
        { "stage the group", [&](GitPanelStore& s) { s.stageResources({ change }, repos.secondID); }, true },
        { "roll back", [&](GitPanelStore& s) { s.discard(change, repos.secondID); }, true },
        { "jump to source", [&](GitPanelStore& s) { s.openFile(change, repos.secondID); }, true },
        { "keys", [&](GitPanelStore& s) { s.moveSelection(int(secondRow) + 1); }, true },
        { "refresh", [](GitPanelStore& s) { s.refresh(); }, false },
        { "push", [](GitPanelStore& s) { s.push(); }, false },
    };
    for (const Case& c : cases) {
        Store s;
        s.store.setWorkspaceSnapshot(repos.snapshot, "Ready");
        s.store.setCommitMessage("for the first", repos.firstID);
        s.store.setCommitMessage("for the second", repos.secondID);
        // Setting a message also selects its repository, so the second one is current at this
        // point. Going back to the first makes a later move to the second visible.
        s.store.selectRepository(repos.firstID);
        c.act(s.store);
        const GitRepositoryID expected = c.follows ? repos.secondID : repos.firstID;
        EXPECT_EQ(s.store.state().selectedRepositoryID, expected) << c.label;
        EXPECT_EQ(s.store.state().commitMessage, c.follows ? "for the second" : "for the first") << c.label;
        EXPECT_EQ(s.store.commitMessage(repos.firstID), "for the first") << c.label;
    }
}

// Runs the whole way from a selected row to the files on disk. Both repositories have a changed
// src/a.c, so a command sent to the wrong one would find a file there too and throw away the wrong
// edit.
TEST(GitPanelStore, RollingBackTheSecondRepositorysFileLeavesTheFirstOnesAlone)
{
    const TwoRepositories repos;
    Store s;
    s.store.setWorkspaceSnapshot(repos.snapshot, "Ready");
    // The row of the second repository, reached from the keyboard.
    const QList<GitPanelResourceRow> rows = s.store.visibleResources();
    const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const GitPanelResourceRow& r) { return r.repositoryID == repos.secondID; });
    ASSERT_NE(row, rows.cend());
    s.store.moveSelection(int(row - rows.cbegin()) + 1);
    EXPECT_EQ(s.store.state().selectedResourceRepositoryID, repos.secondID);
    const GitChangedResource resource = row->resource;
    // The repository comes from the store's selection, not from the row found above, so this also
    // checks what moveSelection recorded.
    s.store.discard(resource, s.store.state().selectedResourceRepositoryID);

    // Carry the command out as the panel model would: the repository it names runs git.
    const std::vector<WorkspacePanelCommand> sent = s.recording.take();
    ASSERT_EQ(sent.size(), 1u);
    const auto* command = sent.front().as<WorkspacePanelCommand::GitRepository>();
    ASSERT_TRUE(command);
    // Looks the service up by the id inside the command, so the command alone decides which
    // repository is changed.
    const auto service = repos.service->service(command->repository).result();
    ASSERT_TRUE(service.has_value());
    const auto done = (*service)->discard(command->command.as<GitCommand::Discard>()->paths).result();
    ASSERT_TRUE(done.has_value()) << done.error().message().toStdString();

    // The second file is back to its committed text. The first still has three, its unstaged edit,
    // which a discard there would have lost.
    EXPECT_EQ(repos.second.read("src/a.c"), "one\n");
    EXPECT_EQ(repos.first.read("src/a.c"), "three\n");
}

TEST(GitPanelStore, KeysActOnTheSelectedRowOfItsOwnRepository)
{
    const TwoRepositories repos;
    Store s;
    s.store.setWorkspaceSnapshot(repos.snapshot, "Ready");
    const QList<GitPanelResourceRow> rows = s.store.visibleResources();
    ASSERT_EQ(rows.size(), 4);
    const qsizetype secondRow = std::find_if(rows.cbegin(), rows.cend(), [&](const GitPanelResourceRow& r) {
        return r.repositoryID == repos.secondID;
    }) - rows.cbegin();

    // Down from nothing: the first row; down past the end: the last.
    s.store.moveSelection(1);
    EXPECT_EQ(s.store.state().selectedResourceID, rows.at(0).resource.id());
    s.store.moveSelection(10);
    EXPECT_EQ(s.store.state().selectedResourceID, rows.at(3).resource.id());
    // Back from index 3 to index 0, so that the row's index can serve as the step.
    s.store.moveSelection(-3);
    s.store.moveSelection(int(secondRow));
    EXPECT_EQ(s.store.state().selectedResourceRepositoryID, repos.secondID);
    // Only that row is selected: a row with the same id in the other repository is not.
    const qsizetype selected = std::count_if(rows.cbegin(), rows.cend(), [&](const GitPanelResourceRow& r) {
        return r.resource.id() == s.store.state().selectedResourceID && r.repositoryID == s.store.state().selectedResourceRepositoryID;
    });
    EXPECT_EQ(selected, 1);
    s.recording.take();
    s.store.openSelectedResourceDiff();
    s.store.toggleStageSelectedResource();
    EXPECT_EQ(s.recording.take(), (std::vector { inRepository(repos.secondID, GitCommand::LoadDiff { GitDiffScope::unstaged("src/a.c") }),
                                      inRepository(repos.secondID, GitCommand::Stage { { "src/a.c" } }) }));

    // Collapsing its group hides it; the selection still finds it to open the group again.
    s.store.setSelectedGroupExpanded(false);
    EXPECT_TRUE(s.store.state().collapsedGroups.contains(GitResourceGroup::changes));
    // Groups are collapsed by kind, not per repository: folding changes hides src/a.c in both,
    // which takes four rows down to two.
    EXPECT_EQ(s.store.visibleResources().size(), 2);
    s.store.setSelectedGroupExpanded(true);
    EXPECT_TRUE(s.store.state().collapsedGroups.isEmpty());
    // A collapsed repository's rows are skipped; the next Down starts from the top.
    s.store.toggleRepositoryCollapsed(repos.secondID);
    EXPECT_EQ(s.store.visibleResources().size(), 3);
    s.store.moveSelection(1);
    EXPECT_EQ(s.store.state().selectedResourceID, s.store.visibleResources().at(0).resource.id());
}

TEST(GitPanelStore, CommitsTheSelectedRepositorysTrimmedMessage)
{
    const GitRepositoryID a { "a" };
    Store single;
    single.store.setCommitMessage("  \n ");
    single.store.commit();
    EXPECT_EQ(single.store.state().statusMessage, "Commit message is required");
    EXPECT_FALSE(single.store.state().isBusy);
    single.store.setAmending(true);
    single.store.setCommitMessage("\tword \n");
    single.store.commit();
    // One command in the record means the blank attempt above sent nothing. It also shows the
    // trimmed word and the amend flag taken from the state.
    EXPECT_EQ(single.recording.take(), std::vector { git(GitCommand::Commit { "word", true }) });

    // A repository's own entry wins, even an empty one.
    GitPanelState state;
    state.selectedRepositoryID = a;
    state.commitMessage = "typed elsewhere";
    // An entry that is present but empty must differ from a missing one. If the store fell back to
    // the panel's message, it would commit "typed elsewhere".
    state.commitMessagesByRepository.insert(a, "");
    Store selected(state);
    selected.store.commit();
    EXPECT_EQ(selected.store.state().statusMessage, "Commit message is required");
    EXPECT_TRUE(selected.recording.take().empty());

    // Typing into a repository's box selects it; selecting another loads that one's text.
    selected.store.setCommitMessage("for b", GitRepositoryID { "b" });
    selected.store.selectRepository(a);
    EXPECT_EQ(selected.store.state().commitMessage, "");
    selected.store.selectRepository(GitRepositoryID { "b" });
    EXPECT_EQ(selected.store.state().commitMessage, "for b");
    // A repository without an entry gives an empty text, not the "for b" that is currently in the
    // box.
    EXPECT_EQ(selected.store.commitMessage(GitRepositoryID { "c" }), "");
}

TEST(GitPanelStore, TakesResultsInFieldByField)
{
    const TwoRepositories repos;
    Store s;
    // Sets the busy flag and a status text first, so that the snapshot has both to change; the
    // count then starts from zero.
    s.store.refresh();
    s.publishes = 0;
    s.store.setWorkspaceSnapshot(repos.snapshot, "Ready");
    // The snapshot, its first section's status, log and branches (no stashes), the selected
    // repository, the busy flag and the text: one publish each.
    EXPECT_EQ(s.publishes, 7);
    const GitPanelState& state = s.store.state();
    EXPECT_EQ(state.snapshot, repos.snapshot.sections.at(0).snapshot);
    EXPECT_EQ(state.commits, repos.snapshot.sections.at(0).commits);
    EXPECT_EQ(state.selectedRepositoryID, repos.snapshot.sections.at(0).id);
    EXPECT_FALSE(state.isBusy);

    // A selected repository that is still there stays selected.
    s.store.selectRepository(repos.snapshot.sections.at(1).id);
    // No text here clears the status, unlike showDiff further down, which keeps it.
    s.store.setWorkspaceSnapshot(repos.snapshot, std::nullopt);
    EXPECT_EQ(s.store.state().selectedRepositoryID, repos.snapshot.sections.at(1).id);
    EXPECT_EQ(s.store.state().statusMessage, std::nullopt);

    // A workspace without sections must leave nothing behind from the previous one: snapshot,
    // commits, branches and selection all go.
    s.store.setWorkspaceSnapshot(GitWorkspaceSnapshot {}, "No repository");
    EXPECT_EQ(s.store.state().snapshot, std::nullopt);
    EXPECT_TRUE(s.store.state().commits.isEmpty());
    EXPECT_TRUE(s.store.state().branches.isEmpty());
    EXPECT_EQ(s.store.state().selectedRepositoryID, std::nullopt);
    EXPECT_EQ(s.store.state().statusMessage, "No repository");

    // A diff without a text ends the busy state and keeps the text it had.
    s.store.openDiff(repos.resource(repos.secondID, GitResourceGroup::changes, "src/a.c"), repos.secondID);
    // openDiff does not set the busy flag, so refresh does it here; its text, the latest one, is
    // what showDiff has to keep.
    s.store.refresh();
    s.store.showDiff(GitDomain::GitDiffSnapshot {}, GitDiffScope::unstaged("src/a.c"), std::nullopt);
    EXPECT_FALSE(s.store.state().isBusy);
    EXPECT_EQ(s.store.state().statusMessage, "Refreshing...");
    EXPECT_EQ(s.store.state().selectedDiff, GitDomain::GitDiffSnapshot {});
}

TEST(GitPanelStore, OneRepositoryLayoutSendsRelativePathsWithoutARepository)
{
    GitPanelState state;
    GitDomain::GitStatusSnapshot status;
    status.resources = { GitChangedResource { "b.txt", std::nullopt, GitDomain::GitChangeStatus::added, GitResourceGroup::staged },
        GitChangedResource { "a.txt" } };
    state.snapshot = status;
    Store s(state);
    // Staged before changes; keys move over them.
    EXPECT_EQ(s.store.visibleResources(state.snapshot), (QList { status.resources.at(0), status.resources.at(1) }));
    s.store.moveSelection(-1);
    EXPECT_EQ(s.store.state().selectedResourceID, "changes:a.txt");
    s.store.toggleStageSelectedResource();
    s.store.openFile(status.resources.at(1));
    // With no repository to resolve against, the path goes out as listed, while a workspace
    // snapshot gives an absolute one.
    EXPECT_EQ(s.recording.take(), (std::vector { git(GitCommand::Stage { { "a.txt" } }), WorkspacePanelCommand(WorkspacePanelCommand::OpenPath { "a.txt" }) }));
    s.store.toggleGroupCollapsed(GitResourceGroup::staged);
    EXPECT_EQ(s.store.visibleResources(), (QList { GitPanelResourceRow { std::nullopt, status.resources.at(1) } }));
}
