#pragma once

#include <memory>
#include <optional>

#include <QProcessEnvironment>
#include <QUrl>

#include "GitDomain/GitService.h"
#include "GitInfrastructure/GitWorktreeInfo.h"

namespace GitInfrastructure {

class LocalGitCommands;

// The git service of one folder: every operation runs git there through the process runner
// and reads its output into values. It keeps no state besides its folder, so instances are
// made freely; operations run on worker threads and may run at once.
//
// Paths reach git as literal pathspecs, so a file named "*.txt" or "[id]" names only itself;
// a branch, ref or stash name beginning with "-" is refused before git runs.
class LocalGitService final : public GitDomain::GitService {
public:
    struct Options {
        // The git program's path; by default `gitExecutableURL()`'s, looked up for every run. Tests put
        // a recording wrapper in front of the real git here.
        std::optional<QString> executable;
        // The environment git's is made from; by default the application's.
        std::optional<QProcessEnvironment> environment;
    };

    explicit LocalGitService(QUrl workspaceURL, Options options = {});
    ~LocalGitService() override;

    const QUrl& workspaceURL() const;

    GitDomain::GitFuture<GitDomain::GitStatusSnapshot> status() override;
    GitDomain::GitFuture<GitDomain::GitDiffSnapshot> diff(const GitDomain::GitDiffScope& scope) override;
    GitDomain::GitFuture<QList<GitDomain::GitCommit>> log(int limit) override;
    GitDomain::GitFuture<QList<GitDomain::GitBranchNode>> branches() override;
    GitDomain::GitFuture<void> stage(const QStringList& paths) override;
    GitDomain::GitFuture<void> unstage(const QStringList& paths) override;
    GitDomain::GitFuture<void> discard(const QStringList& paths) override;
    GitDomain::GitFuture<QString> commit(const QString& message, bool amend) override;
    GitDomain::GitFuture<void> fetch() override;
    GitDomain::GitFuture<void> pull() override;
    GitDomain::GitFuture<void> push() override;
    GitDomain::GitFuture<void> checkout(const QString& branch) override;
    GitDomain::GitFuture<void> createBranch(const QString& name, bool checkout) override;
    GitDomain::GitFuture<QList<GitDomain::GitStashEntry>> stashes() override;
    GitDomain::GitFuture<void> stashPush(const std::optional<QString>& message, bool includeUntracked) override;
    GitDomain::GitFuture<void> stashApply(const std::optional<QString>& name) override;
    GitDomain::GitFuture<void> stashPop(const std::optional<QString>& name) override;
    GitDomain::GitFuture<void> stashDrop(const QString& name) override;

    // Whether the folder is a linked worktree, its branch and top level; never fails.
    QFuture<GitWorktreeInfo> worktreeInfo() const;

    // Runs one git command and waits for it, for code already on a worker thread: standard
    // output as text, or a `GitProcessError` for a non-zero exit with git's error text.
    GitDomain::GitResult<QString> runGit(const QStringList& arguments) const;
    // The same, with exit status 1 a success too (`diff --no-index` when the files differ).
    GitDomain::GitResult<QString> runGitAllowingDifferences(const QStringList& arguments) const;

private:
    std::shared_ptr<const LocalGitCommands> commands_;
};

} // namespace GitInfrastructure
