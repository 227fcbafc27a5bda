/*
 * Runs bus commands against a real repository and checks which service operations each one calls,
 * in what order, and what its result carries. A command goes from the fixture through the bus to a
 * recording service, which passes it on to the local git service and so to a git executable that
 * keeps its own log. There are thus two logs: one of service operations, emptied before each
 * command, and one of git itself, emptied only on request. Within a test the repository's state
 * carries over from one command to the next, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include "GitTestSupport/QtPrinting.h"

#include <mutex>

#include "GitApplication/GitCommandBus.h"
#include "GitInfrastructure/LocalGitService.h"
#include "GitTestSupport/GitTestRepository.h"
#include "GitTestSupport/RecordingGit.h"

using namespace GitApplication;
using namespace GitDomain;
using GitTestSupport::GitTestRepository;

namespace {

// A real git service that writes down each operation it is asked for, in order.
class RecordingService final : public GitService {
public:
    explicit RecordingService(std::shared_ptr<GitService> inner) : inner_(std::move(inner)) { }

    // Returns a copy made under the lock, so the caller can compare it freely.
    QStringList calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

    // The inner call is an argument of note, so it is made before the name is written down and
    // before the lock is taken. An operation is listed whether its future succeeds or fails.
    GitFuture<GitStatusSnapshot> status() override { return note("status", inner_->status()); }
    GitFuture<GitDiffSnapshot> diff(const GitDiffScope& scope) override
    {
        // Only the unstaged scope has a name of its own; other scopes share one label.
        return note(scope == GitDiffScope::unstaged() ? "diff(unstaged)" : "diff(other)", inner_->diff(scope));
    }
    GitFuture<QList<GitCommit>> log(int limit) override { return note("log(" + QString::number(limit) + ")", inner_->log(limit)); }
    GitFuture<QList<GitBranchNode>> branches() override { return note("branches", inner_->branches()); }
    GitFuture<void> stage(const QStringList& paths) override { return note("stage(" + paths.join(',') + ")", inner_->stage(paths)); }
    GitFuture<void> unstage(const QStringList& paths) override { return note("unstage(" + paths.join(',') + ")", inner_->unstage(paths)); }
    GitFuture<void> discard(const QStringList& paths) override { return note("discard(" + paths.join(',') + ")", inner_->discard(paths)); }
    GitFuture<QString> commit(const QString& message, bool amend) override
    {
        return note("commit(" + message + (amend ? ",amend)" : ")"), inner_->commit(message, amend));
    }
    GitFuture<void> fetch() override { return note("fetch", inner_->fetch()); }
    GitFuture<void> pull() override { return note("pull", inner_->pull()); }
    GitFuture<void> push() override { return note("push", inner_->push()); }
    GitFuture<void> checkout(const QString& branch) override { return note("checkout(" + branch + ")", inner_->checkout(branch)); }
    GitFuture<void> createBranch(const QString& name, bool checkout) override
    {
        return note("createBranch(" + name + (checkout ? ",checkout)" : ")"), inner_->createBranch(name, checkout));
    }
    GitFuture<QList<GitStashEntry>> stashes() override { return note("stashes", inner_->stashes()); }
    GitFuture<void> stashPush(const std::optional<QString>& message, bool includeUntracked) override
    {
        // A missing message is written as "-", which keeps it apart from an empty one:
        // stashPush(-) against stashPush().
        return note("stashPush(" + message.value_or("-") + (includeUntracked ? ",untracked)" : ")"), inner_->stashPush(message, includeUntracked));
    }
    GitFuture<void> stashApply(const std::optional<QString>& name) override { return note("stashApply(" + name.value_or("-") + ")", inner_->stashApply(name)); }
    GitFuture<void> stashPop(const std::optional<QString>& name) override { return note("stashPop(" + name.value_or("-") + ")", inner_->stashPop(name)); }
    GitFuture<void> stashDrop(const QString& name) override { return note("stashDrop(" + name + ")", inner_->stashDrop(name)); }

private:
    // Hands the future back untouched and does not wait for it; the lock covers just the list.
    template <typename T>
    T note(const QString& call, T future)
    {
        std::lock_guard lock(mutex_);
        calls_ << call;
        return future;
    }

    std::shared_ptr<GitService> inner_;
    // Mutable because calls() is const and still has to lock.
    mutable std::mutex mutex_;
    QStringList calls_;
};

// Members are built in the order declared, and each needs those before it: git takes the
// repository's sandbox, the service takes git's executable and the repository, the bus takes the
// service. Reordering them would use members not yet built.
struct BusFixture {
    GitTestRepository repository;
    GitTestSupport::RecordingGit git{repository.sandbox()};
    // Shared with the bus, so the log the tests read is that of the very object the bus calls.
    std::shared_ptr<RecordingService> service = std::make_shared<RecordingService>(
        std::make_shared<GitInfrastructure::LocalGitService>(repository.url(), GitInfrastructure::LocalGitService::Options{git.executable(), repository.environment()}));
    GitCommandBus bus{service};

    // Leaves one commit and a remote. This goes straight through the repository, not the service,
    // so it never shows up in the service's log.
    BusFixture()
    {
        repository.write("a.txt", "1\n");
        repository.commitAll("first");
        repository.addBareRemote();
    }

    // Clears the log first and takes the result before returning, so calls() afterwards holds this
    // command's operations and no earlier ones. A second run loses the first one's list.
    GitCommandOutcome run(GitCommand command)
    {
        service->clear();
        return bus.execute(std::move(command)).result();
    }
};

// Text for assertion messages: empty on success, git's own message if git failed, and a fixed text
// for failures of the bus itself.
QString failureText(const GitCommandOutcome& outcome)
{
    if (outcome)
        return {};
    if (const GitError* error = outcome.error().gitError())
        return error->message();
    return "bus error";
}

} // namespace

TEST(GitCommandBus, ReadingRowsCallOneOperationAndFillOneField)
{
    BusFixture f;
    f.repository.write("a.txt", "2\n");

    const GitCommandOutcome refresh = f.run(GitCommand::Refresh{});
    ASSERT_TRUE(refresh) << failureText(refresh).toStdString();
    EXPECT_EQ(f.service->calls(), QStringList{"status"});
    EXPECT_EQ(refresh->snapshot->resources.size(), 1);
    // Compares the whole result: with the snapshot taken over, the other five fields must be
    // empty.
    EXPECT_EQ(*refresh, (GitCommandResult{refresh->snapshot, {}, {}, {}, {}, {}}));

    const GitCommandOutcome stashes = f.run(GitCommand::LoadStashes{});
    EXPECT_EQ(f.service->calls(), QStringList{"stashes"});
    // Nothing is stashed yet, so the result equals an empty one and only the log shows that the
    // list was read.
    EXPECT_EQ(*stashes, GitCommandResult{});

    const GitCommandOutcome log = f.run(GitCommand::LoadLog{5});
    EXPECT_EQ(f.service->calls(), QStringList{"log(5)"});
    // The fixture's single commit, well under the limit of 5.
    EXPECT_EQ(log->commits.size(), 1);

    const GitCommandOutcome branches = f.run(GitCommand::LoadBranches{});
    EXPECT_EQ(f.service->calls(), QStringList{"branches"});
    EXPECT_EQ(branches->branches.size(), 4);

    // All changes is the unstaged diff of everything, whatever is to be revealed.
    const GitCommandOutcome all = f.run(GitCommand::LoadAllChanges{QString("a.txt")});
    EXPECT_EQ(f.service->calls(), QStringList{"diff(unstaged)"});
    ASSERT_TRUE(all->diff.has_value());
    EXPECT_EQ(all->diff->files.size(), 1);
    // The path to reveal leaves no trace in the result: with and without it, the two are equal.
    EXPECT_EQ(*all, *f.run(GitCommand::LoadAllChanges{}));
    // A result without a diff differs from one whose diff has no files.
    EXPECT_NE(GitCommandResult{}, (GitCommandResult{std::nullopt, GitDiffSnapshot{}, {}, {}, {}, {}}));
}

TEST(GitCommandBus, ChangingRowsEndWithAFreshStatus)
{
    BusFixture f;
    f.repository.write("a.txt", "2\n");
    EXPECT_TRUE(f.run(GitCommand::Stage{{"a.txt"}}));
    EXPECT_EQ(f.service->calls(), QStringList({"stage(a.txt)", "status"}));
    const GitCommandOutcome unstaged = f.run(GitCommand::Unstage{{"a.txt"}});
    EXPECT_EQ(f.service->calls(), QStringList({"unstage(a.txt)", "status"}));
    // Back among the plain changes, so the snapshot was read after the unstage, not before.
    EXPECT_EQ(unstaged->snapshot->resources.first().group, GitResourceGroup::changes);
    // Paths go through unchecked, an empty list included.
    EXPECT_TRUE(f.run(GitCommand::Discard{{}}));
    // Joining an empty list gives an empty text, hence "discard()". The edit to a.txt survives,
    // and the stash below depends on it.
    EXPECT_EQ(f.service->calls(), QStringList({"discard()", "status"}));

    // The new branch starts at main's commit, so switching there and back carries the uncommitted
    // edit along.
    EXPECT_TRUE(f.run(GitCommand::CreateBranch{"topic", true}));
    EXPECT_EQ(f.service->calls(), QStringList({"createBranch(topic,checkout)", "status"}));
    const GitCommandOutcome checkout = f.run(GitCommand::Checkout{"main"});
    EXPECT_EQ(f.service->calls(), QStringList({"checkout(main)", "status"}));
    EXPECT_EQ(checkout->snapshot->repository.currentBranch, "main");

    // The stash rows read the status, then the stash list.
    const GitCommandOutcome pushed = f.run(GitCommand::StashPush{QString("keep"), false});
    EXPECT_EQ(f.service->calls(), QStringList({"stashPush(keep)", "status", "stashes"}));
    // The edit was the only change, so a status read after the stash is empty.
    EXPECT_TRUE(pushed->snapshot->resources.isEmpty());
    ASSERT_EQ(pushed->stashes.size(), 1);
    // Applying puts the edit back in the working tree but keeps the stash entry, which the pop
    // below still needs.
    EXPECT_TRUE(f.run(GitCommand::StashApply{std::nullopt}));
    EXPECT_EQ(f.service->calls(), QStringList({"stashApply(-)", "status", "stashes"}));
    // Drops the applied edit; git would refuse to pop over a locally changed file.
    f.repository.git({"checkout", "--", "a.txt"});
    EXPECT_TRUE(f.run(GitCommand::StashPop{QString("stash@{0}")}));
    EXPECT_EQ(f.service->calls(), QStringList({"stashPop(stash@{0})", "status", "stashes"}));
    // The pop emptied the list, so this new edit becomes stash@{0} again, the entry dropped next.
    f.repository.write("a.txt", "3\n");
    EXPECT_TRUE(f.run(GitCommand::StashPush{std::nullopt, true}));
    const GitCommandOutcome dropped = f.run(GitCommand::StashDrop{"stash@{0}"});
    EXPECT_EQ(f.service->calls(), QStringList({"stashDrop(stash@{0})", "status", "stashes"}));
    EXPECT_TRUE(dropped->stashes.isEmpty());
    EXPECT_TRUE(dropped->snapshot.has_value());

    // A failing operation ends the row: no status after it.
    const GitCommandOutcome missing = f.run(GitCommand::StashDrop{"stash@{5}"});
    ASSERT_FALSE(missing);
    // A git error, not one of the bus's own: the command was passed on and git refused it, as no
    // entries are left.
    EXPECT_NE(missing.error().gitError(), nullptr);
    EXPECT_EQ(f.service->calls(), QStringList{"stashDrop(stash@{5})"});
}

TEST(GitCommandBus, CommitsChecksTheMessageAndPushes)
{
    BusFixture f;
    // A blank message fails before any git runs.
    f.git.clear();
    // U+3000 is the ideographic space, so blank means Unicode white space and not just the ASCII
    // kind.
    const GitCommandOutcome blank = f.run(GitCommand::Commit{" \t\n\u3000", false});
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.error(), GitCommandFailure(GitCommandBusError::emptyCommitMessage));
    // Amending does not excuse a blank message either.
    EXPECT_FALSE(f.run(GitCommand::CommitAndPush{"\n", true}));
    EXPECT_TRUE(f.service->calls().isEmpty());
    // Unlike the service's log, this one was not cleared between the two commands, so it speaks
    // for both.
    EXPECT_TRUE(f.git.calls().isEmpty());

    // The message reaches git with its blanks; the result carries the new short hash.
    f.repository.write("a.txt", "2\n");
    f.repository.git({"add", "a.txt"});
    const GitCommandOutcome pushed = f.run(GitCommand::CommitAndPush{"  second\n", false});
    ASSERT_TRUE(pushed) << failureText(pushed).toStdString();
    EXPECT_EQ(f.service->calls(), QStringList({"commit(  second\n)", "push", "status"}));
    // Trimmed because git ends its output with a line feed, which the message does not have.
    EXPECT_EQ(pushed->message, f.repository.git({"rev-parse", "--short", "HEAD"}).trimmed());
    EXPECT_TRUE(f.repository.git({"log", "-1", "--format=%B"}).startsWith("  second"));
    // Zero because the status is read after the push; read between commit and push it would be 1.
    EXPECT_EQ(pushed->snapshot->repository.ahead, 0);

    // A rejected push: the commit stays, the push error comes back, no status is read.
    const QString clone = f.repository.cloneRemote("other");
    // A commit pushed from a second clone moves the remote on, so the next push from here is no
    // fast-forward and is refused.
    f.repository.git({"commit", "-q", "--allow-empty", "-m", "theirs"}, clone);
    f.repository.git({"push", "-q"}, clone);
    f.repository.write("a.txt", "3\n");
    f.repository.git({"add", "a.txt"});
    const GitCommandOutcome rejected = f.run(GitCommand::CommitAndPush{"third", false});
    ASSERT_FALSE(rejected);
    ASSERT_NE(rejected.error().gitError(), nullptr);
    // The arguments name the process that failed: the push, not the commit before it.
    EXPECT_EQ(rejected.error().gitError()->processError()->arguments, QStringList{"push"});
    EXPECT_EQ(f.service->calls(), QStringList({"commit(third)", "push"}));
    const GitCommandOutcome refreshed = f.run(GitCommand::Refresh{});
    // The one commit ahead is "third", which was made but never reached the remote.
    EXPECT_EQ(refreshed->snapshot->repository.ahead, 1);
    EXPECT_EQ(f.repository.git({"log", "-1", "--format=%s"}).trimmed(), "third");

    // Sync: fetch, then a pull that cannot fast-forward stops the row before the push.
    const GitCommandOutcome sync = f.run(GitCommand::Sync{});
    // The histories have parted, with "third" here and "theirs" on the remote, so a pull limited
    // to fast-forwards must fail.
    ASSERT_FALSE(sync);
    EXPECT_EQ(f.service->calls(), QStringList({"fetch", "pull"}));
    EXPECT_EQ(sync.error().gitError()->processError()->arguments, QStringList({"pull", "--ff-only"}));

    // Amending passes the flag and a plain commit reads the status after it.
    const GitCommandOutcome amended = f.run(GitCommand::Commit{"third, amended", true});
    ASSERT_TRUE(amended) << failureText(amended).toStdString();
    // The first comma belongs to the message; the final ",amend" is the flag.
    EXPECT_EQ(f.service->calls(), QStringList({"commit(third, amended,amend)", "status"}));

    // After resetting to the remote, sync runs all three and the status.
    f.repository.git({"reset", "-q", "--hard", "origin/main"});
    const GitCommandOutcome synced = f.run(GitCommand::Sync{});
    ASSERT_TRUE(synced) << failureText(synced).toStdString();
    EXPECT_EQ(f.service->calls(), QStringList({"fetch", "pull", "push", "status"}));
    EXPECT_EQ(f.run(GitCommand::Fetch{}).has_value(), true);
    EXPECT_EQ(f.service->calls(), QStringList({"fetch", "status"}));
    EXPECT_TRUE(f.run(GitCommand::Pull{}));
    EXPECT_EQ(f.service->calls(), QStringList({"pull", "status"}));
    EXPECT_TRUE(f.run(GitCommand::Push{}));
    EXPECT_EQ(f.service->calls(), QStringList({"push", "status"}));
}
