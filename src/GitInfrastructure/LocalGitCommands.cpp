/*
 * Runs git in one folder and turns its exit status and output into values or errors. Every run
 * here goes through `startRun`, which fills a `GitProcessRunner` request from the members set at
 * construction. `startGit` adds the check of the exit status and the decoding to text, and the
 * status and worktree queries are built on it. Methods that return a future do not wait for git,
 * while `status` and `worktreeInfo` block until their runs end. The free functions at the end
 * guard paths and names that become git arguments.
 */
#include "GitInfrastructure/LocalGitCommands.h"

#include <QDir>
#include <QFileInfo>

#include "GitInfrastructure/GitEnvironment.h"
#include "GitInfrastructure/GitPorcelainV2Parser.h"
#include "GitInfrastructure/GitProcessRunner.h"

namespace GitInfrastructure {

using namespace GitDomain;

// The path is taken from the member, because the parameter has been moved from by then; this
// relies on `workspaceURL_` being declared before `workspacePath_`. Without a given environment
// the process's own is the base, and either one passes through `forGit`.
LocalGitCommands::LocalGitCommands(QUrl workspaceURL, std::optional<QString> executable, std::optional<QProcessEnvironment> environment)
    : workspaceURL_(std::move(workspaceURL))
    , workspacePath_(workspaceURL_.toLocalFile())
    , executable_(std::move(executable))
    , environment_(GitEnvironment::forGit(environment.value_or(QProcessEnvironment::systemEnvironment())))
{
}

namespace {

// git's error text; a command that says why only on its standard output ("nothing to commit")
// gives the last line it wrote there.
QString errorText(const GitProcessRunner::Output& output)
{
    const QString error = QString::fromUtf8(output.stderr);
    if (!error.trimmed().isEmpty())
        return error;
    const QStringList lines = QString::fromUtf8(output.stdout).split(u'\n', Qt::SkipEmptyParts);
    // Searched from the end, since the reason comes last: "On branch main", a blank line, then
    // "nothing to commit" gives "nothing to commit".
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (!line->trimmed().isEmpty())
            return line->trimmed();
    }
    return error;
}

} // namespace

QFuture<GitResult<GitProcessRunner::Output>> LocalGitCommands::startRun(const QStringList& arguments, double timeoutSeconds) const
{
    GitProcessRunner::Request request;
    request.executable = executable_ ? *executable_ : gitExecutableURL().toLocalFile();
    request.arguments = arguments;
    request.workingDirectory = workspacePath_;
    request.environment = environment_;
    request.timeoutSeconds = timeoutSeconds;
    return GitProcessRunner::run(std::move(request));
}

QFuture<GitResult<QString>> LocalGitCommands::startGit(const QStringList& arguments, int allowedExitStatus, double timeoutSeconds) const
{
    return startRun(arguments, timeoutSeconds)
        .then(QtFuture::Launch::Sync, [arguments, allowedExitStatus](const GitResult<GitProcessRunner::Output>& output) -> GitResult<QString> {
            if (!output)
                return std::unexpected(output.error());
            // With 1 allowed, as for a diff that exits with 1 when files differ, 0 and 1 succeed,
            // while git's fatal 128 and any negative code become errors.
            if (output->exitCode < 0 || output->exitCode > allowedExitStatus)
                return std::unexpected(GitError(GitProcessError{arguments, output->exitCode, errorText(*output)}));
            return QString::fromUtf8(output->stdout);
        });
}

QFuture<GitResult<GitStatusSnapshot>> LocalGitCommands::startStatus(const std::optional<QUrl>& topLevel) const
{
    // The continuations hold a copy, because this object may be gone by the time git finishes.
    const LocalGitCommands commands = *this;
    auto porcelain = [commands](const QUrl& root) {
        return commands.startGit({QStringLiteral("status"), QStringLiteral("--porcelain=v2"), QStringLiteral("--branch")})
            .then(QtFuture::Launch::Sync, [workspaceURL = commands.workspaceURL_, root](const GitResult<QString>& text) -> GitResult<GitStatusSnapshot> {
                if (!text)
                    return std::unexpected(text.error());
                return GitPorcelainV2Parser::parse(*text, workspaceURL, root);
            });
    };
    if (topLevel)
        return porcelain(*topLevel);
    // The continuation returns a future of its own, so `unwrap` is needed to give the caller one
    // future that covers both runs.
    return startGit({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")})
        .then(QtFuture::Launch::Sync, [commands, porcelain](const GitResult<QString>& top) -> QFuture<GitResult<GitStatusSnapshot>> {
            // A failed top-level query gives a successful snapshot marked as no repository; an
            // error from the status run itself is passed on as an error.
            if (!top) {
                GitStatusSnapshot snapshot;
                snapshot.repository.workspaceURL = commands.workspaceURL_;
                snapshot.repository.state = GitRepositoryState::notRepository();
                return QtFuture::makeReadyFuture(GitResult<GitStatusSnapshot>(std::move(snapshot)));
            }
            return porcelain(QUrl::fromLocalFile(top->trimmed()));
        })
        .unwrap();
}

GitResult<GitStatusSnapshot> LocalGitCommands::status() const { return startStatus().result(); }

GitWorktreeInfo LocalGitCommands::worktreeInfo() const
{
    auto trimmedOutput = [&](const QStringList& arguments) -> std::optional<QString> {
        const GitResult<QString> output = runGit(arguments);
        if (!output)
            return std::nullopt;
        return output->trimmed();
    };
    GitWorktreeInfo info;
    const auto gitDirectory = trimmedOutput({QStringLiteral("rev-parse"), QStringLiteral("--absolute-git-dir")});
    // Without a git directory the default value is returned: not a worktree, and no branch, name
    // or top level.
    if (!gitDirectory || gitDirectory->isEmpty())
        return info;
    // Falling back to the git directory makes both sides of the comparison below equal, so a
    // failed query reads as the main checkout.
    const QString commonDirectory =
        trimmedOutput({QStringLiteral("rev-parse"), QStringLiteral("--git-common-dir")}).value_or(*gitDirectory);
    // git may answer with a relative path such as ".git", which is meant from the folder it ran
    // in. Symbolic links are resolved so that two spellings of one directory compare equal; a path
    // that cannot be resolved stays as cleaned text.
    auto resolved = [&](const QString& text) {
        const QString path = QDir::cleanPath(text.startsWith(u'/') ? text : workspacePath_ + u'/' + text);
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return canonical.isEmpty() ? path : canonical;
    };
    // In a linked worktree the two differ, as "/r/.git/worktrees/x" and "/r/.git"; in the main
    // checkout both resolve to "/r/.git".
    info.isWorktree = resolved(*gitDirectory) != resolved(commonDirectory);
    // git prints "HEAD" itself when no branch is checked out, so that answer leaves the branch
    // absent.
    if (auto branch = trimmedOutput({QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("HEAD")});
        branch && !branch->isEmpty() && *branch != u"HEAD")
        info.branch = *branch;
    if (auto top = trimmedOutput({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")}); top && !top->isEmpty()) {
        info.toplevel = QUrl::fromLocalFile(*top);
        info.repoName = QFileInfo(*top).fileName();
    }
    return info;
}

// Without the prefix git reads wildcards in a path: "a[1].txt" would also match "a1.txt".
QString literalPathspec(const QString& path) { return QStringLiteral(":(literal)") + path; }

QString excludedPathspec(const QString& path) { return QStringLiteral(":(exclude,literal)") + path; }

std::optional<GitError> refuseOptionLikeName(const QString& name, const QStringList& arguments)
{
    if (!name.startsWith(u'-'))
        return std::nullopt;
    // No process runs for a refused name such as "-f"; the code -1 and the caller's arguments only
    // fill in the error.
    return GitError(GitProcessError{arguments, -1, QStringLiteral("not a valid name (it begins with \"-\"): ") + name});
}

} // namespace GitInfrastructure
