/*
 * Builds git command lines for history, branches, stashes, staging, discarding, commits and remote
 * syncs, runs them through runGit and turns what comes back into values or errors. Queries hand
 * the output text to a parser, while operations without a result pass it through done(), which
 * keeps only success or failure. logArguments, branchRefArguments and branchTree run nothing
 * themselves, so code that starts git another way can share the same arguments and parsing. Branch
 * and stash names are checked before git starts, and paths to stage, unstage or discard become
 * literal pathspecs.
 */
#include <QFileInfo>

#include "GitInfrastructure/GitBranchTreeBuilder.h"
#include "GitInfrastructure/GitLogParser.h"
#include "GitInfrastructure/GitOutputText.h"
#include "GitInfrastructure/GitStashParser.h"
#include "GitInfrastructure/LocalGitCommands.h"

namespace GitInfrastructure {

using namespace GitDomain;

namespace {

// Drops the text of a successful run for operations that yield no value, and passes an error on
// unchanged.
GitResult<void> done(const GitResult<QString>& output)
{
    if (!output)
        return std::unexpected(output.error());
    return {};
}

} // namespace

QStringList LocalGitCommands::logArguments(int limit)
{
    // Newest first, and no parent before all of its children.
    return {QStringLiteral("log"), QStringLiteral("--max-count=%1").arg(limit), QStringLiteral("--date-order"), QString(GitLogParser::format)};
}

// In a repository without commits `git log` itself fails, so the caller gets an error there and
// not an empty list.
GitResult<QList<GitCommit>> LocalGitCommands::log(int limit) const
{
    const GitResult<QString> output = runGit(logArguments(limit));
    if (!output)
        return std::unexpected(output.error());
    return GitLogParser::parse(*output);
}

QStringList LocalGitCommands::branchRefArguments()
{
    // Full ref names tell remote branches and tags from local branches whatever their short
    // names look like.
    return {QStringLiteral("for-each-ref"), QStringLiteral("--format=%(refname)"), QStringLiteral("refs/heads"),
            QStringLiteral("refs/remotes"), QStringLiteral("refs/tags")};
}

// Sorts full ref names by prefix and strips it: "refs/remotes/origin/main" loses 13 characters and
// joins the remote list as "origin/main". Lines under any other prefix, such as "refs/stash", are
// dropped, so a listing may hold more than branchRefArguments asks for.
QList<GitBranchNode> LocalGitCommands::branchTree(QStringView refs, const std::optional<QString>& currentBranch)
{
    QStringList local, remote, tags;
    GitOutputText::forEachLine(refs, [&](QStringView ref) {
        if (ref.startsWith(u"refs/heads/"))
            local << ref.sliced(11).toString();
        else if (ref.startsWith(u"refs/remotes/"))
            remote << ref.sliced(13).toString();
        else if (ref.startsWith(u"refs/tags/"))
            tags << ref.sliced(10).toString();
    });
    return GitBranchTreeBuilder::build(local, remote, tags, currentBranch);
}

GitResult<QList<GitBranchNode>> LocalGitCommands::branches() const
{
    // The ref listing does not say which branch is checked out, so the status is read first to
    // supply it; if that fails, the refs are never listed.
    const GitResult<GitStatusSnapshot> snapshot = status();
    if (!snapshot)
        return std::unexpected(snapshot.error());
    const GitResult<QString> output = runGit(branchRefArguments());
    if (!output)
        return std::unexpected(output.error());
    return branchTree(*output, snapshot->repository.currentBranch);
}

GitResult<void> LocalGitCommands::checkout(const QString& branch) const
{
    // The closing "--" keeps a name that is also a file's from restoring that file instead.
    const QStringList arguments{QStringLiteral("checkout"), branch, QStringLiteral("--")};
    // The "--" comes after the name and so cannot stop git from reading a name like "-f" as an
    // option; the name has to be refused before the run.
    if (auto refused = refuseOptionLikeName(branch, arguments))
        return std::unexpected(*refused);
    return done(runGit(arguments));
}

GitResult<void> LocalGitCommands::createBranch(const QString& name, bool checkout) const
{
    // "checkout -b" creates the branch and switches to it, while "branch" creates it at HEAD and
    // leaves the current branch checked out.
    const QStringList arguments = checkout ? QStringList{QStringLiteral("checkout"), QStringLiteral("-b"), name}
                                           : QStringList{QStringLiteral("branch"), name};
    if (auto refused = refuseOptionLikeName(name, arguments))
        return std::unexpected(*refused);
    return done(runGit(arguments));
}

GitResult<QList<GitStashEntry>> LocalGitCommands::stashes() const
{
    const GitResult<QString> output = runGit({QStringLiteral("stash"), QStringLiteral("list"), QString(GitStashParser::format)});
    if (!output)
        return std::unexpected(output.error());
    return GitStashParser::parse(*output);
}

GitResult<void> LocalGitCommands::stashPush(const std::optional<QString>& message, bool includeUntracked) const
{
    QStringList arguments{QStringLiteral("stash"), QStringLiteral("push")};
    if (includeUntracked)
        arguments << QStringLiteral("--include-untracked");
    // A missing or blank message leaves out "-m", so git writes its own description for the stash.
    if (message && !message->trimmed().isEmpty())
        arguments << QStringLiteral("-m") << message->trimmed();
    return done(runGit(arguments));
}

GitResult<void> LocalGitCommands::stashApplyOrPop(const QString& verb, const std::optional<QString>& name) const
{
    QStringList arguments{QStringLiteral("stash"), verb};
    // Without a name git takes the newest stash.
    if (name && !name->trimmed().isEmpty()) {
        arguments << name->trimmed();
        // The check looks at the trimmed name, the one git will get: " -q" would pass untrimmed
        // but reach git as "-q".
        if (auto refused = refuseOptionLikeName(arguments.back(), arguments))
            return std::unexpected(*refused);
    }
    return done(runGit(arguments));
}

GitResult<void> LocalGitCommands::stashDrop(const QString& name) const
{
    const QStringList arguments{QStringLiteral("stash"), QStringLiteral("drop"), name};
    if (auto refused = refuseOptionLikeName(name, arguments))
        return std::unexpected(*refused);
    return done(runGit(arguments));
}

GitResult<void> LocalGitCommands::stage(const QStringList& paths) const
{
    if (paths.isEmpty())
        return {};
    // Everything after "--" is a path to git, even one that begins with "-".
    QStringList arguments{QStringLiteral("add"), QStringLiteral("--")};
    for (const QString& path : paths)
        arguments << literalPathspec(path);
    return done(runGit(arguments));
}

GitResult<void> LocalGitCommands::unstage(const QStringList& paths) const
{
    // `git restore` without a path is an error, so an empty list succeeds here without running
    // git.
    if (paths.isEmpty())
        return {};
    QStringList literal;
    for (const QString& path : paths)
        literal << literalPathspec(path);
    const GitResult<QString> restored = runGit(QStringList{QStringLiteral("restore"), QStringLiteral("--staged"), QStringLiteral("--")} + literal);
    if (restored)
        return {};
    // Only a repository without commits, which has no HEAD to restore from, falls back to
    // "rm --cached": with a HEAD it would stage the deletion of tracked files.
    if (runGit({QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"), QStringLiteral("HEAD")}))
        return std::unexpected(restored.error());
    // Only the index entries go and the files stay on disk; "-r" is needed for a path that is a
    // folder.
    return done(runGit(QStringList{QStringLiteral("rm"), QStringLiteral("--cached"), QStringLiteral("-r"), QStringLiteral("--")} + literal));
}

GitResult<void> LocalGitCommands::discard(const QStringList& paths) const
{
    // Paths are handled one by one because each may need a different command. The first failure
    // ends the loop: paths before it stay discarded, those after it are untouched.
    for (const QString& path : paths) {
        const QString pathspec = literalPathspec(path);
        const GitResult<QString> restored = runGit({QStringLiteral("restore"), QStringLiteral("--worktree"), QStringLiteral("--"), pathspec});
        if (restored)
            continue;
        // Only a file git does not track may be deleted; a tracked file whose restore failed
        // (a lock, an unmerged path) keeps its changes and the failure is reported.
        const GitResult<QString> tracked =
            runGit({QStringLiteral("ls-files"), QStringLiteral("--error-unmatch"), QStringLiteral("--"), pathspec});
        if (tracked)
            return std::unexpected(restored.error());
        const QStringList clean{QStringLiteral("clean"), QStringLiteral("-f"), QStringLiteral("--"), pathspec};
        if (const GitResult<QString> cleaned = runGit(clean); !cleaned)
            return std::unexpected(cleaned.error());
        // `git clean` can exit with success and still leave the path, for instance a folder that
        // is itself a git repository, so the disk decides. exists() follows links and is false for
        // a dangling one, hence the separate link test.
        const QFileInfo left(workspacePath_ + u'/' + path);
        if (left.exists() || left.isSymLink())
            return std::unexpected(GitError(GitProcessError{clean, -1, QStringLiteral("could not discard ") + path}));
    }
    return {};
}

GitResult<QString> LocalGitCommands::commit(const QString& message, bool amend) const
{
    QStringList arguments{QStringLiteral("commit"), QStringLiteral("-m"), message};
    if (amend)
        arguments << QStringLiteral("--amend");
    if (const GitResult<QString> committed = runGit(arguments); !committed)
        return std::unexpected(committed.error());
    // The hash is read only after the commit succeeded, since HEAD names the new or amended commit
    // only then.
    const GitResult<QString> hash = runGit({QStringLiteral("rev-parse"), QStringLiteral("--short"), QStringLiteral("HEAD")});
    if (!hash)
        return std::unexpected(hash.error());
    return hash->trimmed();
}

// Takes remoteTimeout in place of runGit's default, as these commands wait on a network.
GitResult<void> LocalGitCommands::sync(const QStringList& arguments) const { return done(runGit(arguments, remoteTimeout)); }

} // namespace GitInfrastructure
