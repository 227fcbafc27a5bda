#include "FileSystemInfrastructure/GitIgnoreScope.h"

#include "FileSystemInfrastructure/FileReading.h"
#include "Platform/ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace FileSystemInfrastructure {

struct GitIgnoreScope::Repository {
    GitIgnoreMatcher infoExclude;
};

namespace {

QByteArray joined(const QByteArray& folder, QByteArrayView name)
{
    QByteArray path = folder;
    if (!path.endsWith('/'))
        path += '/';
    path += name;
    return path;
}

bool holdsGitEntry(const QByteArray& folder)
{
    struct stat status;
    return ::lstat(joined(folder, ".git").constData(), &status) == 0 && (S_ISDIR(status.st_mode) || S_ISREG(status.st_mode));
}

QByteArray firstLine(const QByteArray& path)
{
    QByteArray contents;
    if (!FileReading::readRegularFile(path, contents, 1 << 16))
        return {};
    const qsizetype end = contents.indexOf('\n');
    return (end < 0 ? contents : contents.first(end)).trimmed();
}

QByteArray resolved(const QByteArray& base, const QByteArray& path)
{
    return path.startsWith('/') ? path : joined(base, path);
}

// The folder holding a repository's shared files ("info/exclude" among them): the ".git" folder,
// or for a linked worktree or a submodule the folder its ".git" file names, or that folder's
// "commondir".
QByteArray commonDirectory(const QByteArray& top)
{
    QByteArray gitDirectory = joined(top, ".git");
    struct stat status;
    if (::lstat(gitDirectory.constData(), &status) == 0 && S_ISREG(status.st_mode)) {
        const QByteArray line = firstLine(gitDirectory);
        if (!line.startsWith("gitdir:"))
            return {};
        gitDirectory = resolved(top, line.sliced(7).trimmed());
    }
    if (const QByteArray common = firstLine(joined(gitDirectory, "commondir")); !common.isEmpty())
        return resolved(gitDirectory, common);
    return gitDirectory;
}

// An ignore file inside the work tree; git does not follow one that is a link.
GitIgnoreMatcher readIgnoreFile(const QByteArray& folder, QByteArrayView belowTop)
{
    const QByteArray path = joined(folder, ".gitignore");
    struct stat status;
    if (::lstat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    return GitIgnoreMatcher::fromFile(QFile::decodeName(path), belowTop);
}

} // namespace

GitIgnoreScope::GitIgnoreScope(std::shared_ptr<const GitIgnoreScope> parent, std::shared_ptr<const Repository> repository,
    UserExcludes userExcludes, QByteArray folder, QByteArray belowTop)
    : parent_(std::move(parent))
    , repository_(std::move(repository))
    , userExcludes_(std::move(userExcludes))
    , folder_(std::move(folder))
    , belowTop_(std::move(belowTop))
    , own_(readIgnoreFile(folder_, belowTop_))
{
}

QString GitIgnoreScope::userExcludesFile(const QString& folder)
{
    if (const QString git = QStandardPaths::findExecutable(QStringLiteral("git")); !git.isEmpty()) {
        Platform::ProcessLaunch launch;
        launch.program = git;
        launch.arguments = { QStringLiteral("config"), QStringLiteral("--path"), QStringLiteral("--get"), QStringLiteral("core.excludesFile") };
        launch.workingDirectory = folder;
        Platform::ProcessRunner::Options options;
        options.timeout = std::chrono::seconds(10);
        const Platform::ProcessRunner::Result result = Platform::ProcessRunner::shared().runSync(launch, options);
        const QString configured = QString::fromUtf8(result.standardOutput).trimmed();
        if (result.launched() && result.exitStatus.succeeded() && !configured.isEmpty())
            return QDir::isAbsolutePath(configured) ? configured : QDir(folder).filePath(configured);
    }
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    return (xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : xdg) + QStringLiteral("/git/ignore");
}

GitIgnoreScope::UserExcludes GitIgnoreScope::readUserExcludes(const QString& path)
{
    GitIgnoreMatcher rules = GitIgnoreMatcher::fromFile(path);
    return rules.isEmpty() ? nullptr : std::make_shared<const GitIgnoreMatcher>(std::move(rules));
}

std::shared_ptr<const GitIgnoreScope> GitIgnoreScope::top(const QByteArray& folder, UserExcludes userExcludes, bool isRepository)
{
    auto repository = std::make_shared<Repository>();
    if (isRepository) {
        if (const QByteArray common = commonDirectory(folder); !common.isEmpty())
            repository->infoExclude = GitIgnoreMatcher::fromFile(QFile::decodeName(joined(common, "info/exclude")));
    }
    return std::make_shared<const GitIgnoreScope>(nullptr, std::move(repository), std::move(userExcludes), folder, QByteArray());
}

std::shared_ptr<const GitIgnoreScope> GitIgnoreScope::ofFolder(const QString& path, UserExcludes userExcludes)
{
    const QByteArray folder = QFile::encodeName(QDir::cleanPath(path));
    // The nearest folder at or above this one that holds ".git" is the repository's top.
    QByteArray top = folder;
    bool found = holdsGitEntry(top);
    while (!found && top != "/" && !top.isEmpty()) {
        const qsizetype slash = top.lastIndexOf('/');
        top = slash <= 0 ? QByteArray("/") : top.first(slash);
        found = holdsGitEntry(top);
    }
    if (!found)
        return GitIgnoreScope::top(folder, std::move(userExcludes), false);
    std::shared_ptr<const GitIgnoreScope> scope = GitIgnoreScope::top(top, std::move(userExcludes), true);
    const QByteArrayView below = QByteArrayView(folder).sliced(std::min(folder.size(), top == "/" ? qsizetype(1) : top.size() + 1));
    qsizetype start = 0;
    while (start < below.size()) {
        qsizetype end = below.indexOf('/', start);
        if (end < 0)
            end = below.size();
        if (end > start)
            scope = scope->child(below.sliced(start, end - start));
        start = end + 1;
    }
    return scope;
}

std::shared_ptr<const GitIgnoreScope> GitIgnoreScope::child(QByteArrayView name) const
{
    QByteArray folder = joined(folder_, name);
    if (holdsGitEntry(folder))
        return top(folder, userExcludes_, true);
    QByteArray belowTop = belowTop_.isEmpty() ? name.toByteArray() : belowTop_ + '/' + name.toByteArray();
    return std::make_shared<const GitIgnoreScope>(shared_from_this(), repository_, userExcludes_, std::move(folder), std::move(belowTop));
}

bool GitIgnoreScope::ignores(QByteArrayView name, bool isDirectory) const
{
    thread_local QByteArray path;
    path.clear();
    if (!belowTop_.isEmpty()) {
        path += belowTop_;
        path += '/';
    }
    path += name;
    for (const GitIgnoreScope* scope = this; scope; scope = scope->parent_.get()) {
        if (const std::optional<bool> decided = scope->own_.decision(path, isDirectory))
            return *decided;
    }
    if (const std::optional<bool> decided = repository_->infoExclude.decision(path, isDirectory))
        return *decided;
    if (userExcludes_) {
        if (const std::optional<bool> decided = userExcludes_->decision(path, isDirectory))
            return *decided;
    }
    return false;
}

bool GitIgnoreScope::ignoresBelow(QByteArrayView relativePath, bool isDirectory) const
{
    std::shared_ptr<const GitIgnoreScope> scope = shared_from_this();
    qsizetype start = 0;
    while (start < relativePath.size()) {
        qsizetype end = relativePath.indexOf('/', start);
        const bool last = end < 0;
        if (last)
            end = relativePath.size();
        if (end > start) {
            const QByteArrayView name = relativePath.sliced(start, end - start);
            if (last || end + 1 >= relativePath.size())
                return scope->ignores(name, isDirectory);
            if (scope->ignores(name, true))
                return true;
            scope = scope->child(name);
        }
        start = end + 1;
    }
    return false;
}

} // namespace FileSystemInfrastructure
