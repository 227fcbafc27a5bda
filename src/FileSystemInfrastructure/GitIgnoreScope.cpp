/*
 * Answers whether an entry of a folder is left out by git's ignore rules, using one scope object
 * per folder. top starts a chain at a work tree's top, child adds a folder with its own ignore
 * file, and ofFolder builds the chain down to a given folder. Scopes of one work tree share a
 * Repository and the user's excludes, and they keep their parents alive through shared pointers.
 * ignores asks ruledOut, which goes through the rule sources by precedence, and then lets the
 * index overrule a positive answer. ignoresBelow repeats this for each step of a longer path.
 */
#include "FileSystemInfrastructure/GitIgnoreScope.h"

#include "FileSystemInfrastructure/FileReading.h"
#include "FileSystemInfrastructure/GitIndexPaths.h"
#include "Platform/ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>

#include <mutex>

namespace FileSystemInfrastructure {

// What holds for a whole work tree. child passes the same object on, so its scopes share one
// reading of the index, while a nested repository gets its own object through top.
struct GitIgnoreScope::Repository {
    GitIgnoreMatcher infoExclude;
    QByteArray indexFile; // empty outside a repository
    int hashSize = 20;

    // The paths the index tracks, read the first time a rule leaves something out.
    const GitIndexPaths* tracked() const
    {
        // Scopes are handed out as const and shared, so several threads may get here together;
        // call_once makes one of them read while the others wait. Later changes to the index are
        // not picked up by this object.
        std::call_once(read_, [this] {
            if (!indexFile.isEmpty())
                tracked_ = GitIndexPaths::read(indexFile, hashSize);
        });
        return tracked_.get();
    }

private:
    mutable std::once_flag read_;
    mutable std::shared_ptr<const GitIndexPaths> tracked_;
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

// lstat does not follow links, so a link named ".git" does not count. A regular file does, since
// linked worktrees and submodules have one.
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

// Relative paths count from base: "../.." in "/r/.git/worktrees/w" gives
// "/r/.git/worktrees/w/../..", which the system resolves to "/r/.git".
QByteArray resolved(const QByteArray& base, const QByteArray& path)
{
    return path.startsWith('/') ? path : joined(base, path);
}

// A work tree's own git folder (its index in it): the ".git" folder, or for a linked worktree or a
// submodule the folder its ".git" file names.
QByteArray gitDirectory(const QByteArray& top)
{
    QByteArray directory = joined(top, ".git");
    struct stat status;
    if (::lstat(directory.constData(), &status) == 0 && S_ISREG(status.st_mode)) {
        const QByteArray line = firstLine(directory);
        if (!line.startsWith("gitdir:"))
            return {};
        // Cuts the 7 bytes of "gitdir:"; the space that follows goes with trimmed.
        directory = resolved(top, line.sliced(7).trimmed());
    }
    return directory;
}

// The folder holding a repository's shared files ("info/exclude", "config"): the git folder, or
// the one its "commondir" names.
QByteArray commonDirectory(const QByteArray& gitDirectory)
{
    if (const QByteArray common = firstLine(joined(gitDirectory, "commondir")); !common.isEmpty())
        return resolved(gitDirectory, common);
    return gitDirectory;
}

// The length of an object name in the repository: 32 bytes when its configuration says SHA-256.
int hashSize(const QByteArray& commonDirectory)
{
    QByteArray config;
    if (!FileReading::readRegularFile(joined(commonDirectory, "config"), config, 1 << 20))
        return 20;
    // Git's configuration names ignore case, so "objectFormat" has to be lowered before the
    // search.
    const QByteArray text = config.toLower();
    const qsizetype format = text.indexOf("objectformat");
    if (format < 0)
        return 20;
    const qsizetype end = text.indexOf('\n', format);
    return text.sliced(format, (end < 0 ? text.size() : end) - format).contains("sha256") ? 32 : 20;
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

// Building a scope reads its ignore file from disk. own_ is read from the members, because the
// parameters have been moved from by then; folder_ and belowTop_ therefore have to be declared
// before own_ in the class.
GitIgnoreScope::GitIgnoreScope(std::shared_ptr<const GitIgnoreScope> parent, std::shared_ptr<const Repository> repository,
    UserExcludes userExcludes, QByteArray folder, QByteArray belowTop, bool excluded)
    : parent_(std::move(parent))
    , repository_(std::move(repository))
    , userExcludes_(std::move(userExcludes))
    , folder_(std::move(folder))
    , belowTop_(std::move(belowTop))
    , own_(readIgnoreFile(folder_, belowTop_))
    , excluded_(excluded)
{
}

// Asks git itself, run inside the folder, so that the repository's own configuration counts too
// and "~" is expanded. The call blocks until git ends or the time limit passes. When git is
// missing, fails or has no value set, git's default place is used; an empty XDG_CONFIG_HOME counts
// as unset.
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
    // Null stands for "no rules", which lets ruledOut skip this source.
    return rules.isEmpty() ? nullptr : std::make_shared<const GitIgnoreMatcher>(std::move(rules));
}

std::shared_ptr<const GitIgnoreScope> GitIgnoreScope::top(const QByteArray& folder, UserExcludes userExcludes, bool isRepository)
{
    // Made even outside a repository, because ruledOut and ignores use repository_ without a null
    // check.
    auto repository = std::make_shared<Repository>();
    if (isRepository) {
        if (const QByteArray own = gitDirectory(folder); !own.isEmpty()) {
            const QByteArray common = commonDirectory(own);
            repository->infoExclude = GitIgnoreMatcher::fromFile(QFile::decodeName(joined(common, "info/exclude")));
            // A linked worktree has an index of its own but shares "info/exclude" and "config",
            // hence the two folders.
            repository->indexFile = joined(own, "index");
            repository->hashSize = hashSize(common);
        }
    }
    return std::make_shared<const GitIgnoreScope>(nullptr, std::move(repository), std::move(userExcludes), folder, QByteArray(), false);
}

std::shared_ptr<const GitIgnoreScope> GitIgnoreScope::ofFolder(const QString& path, UserExcludes userExcludes)
{
    const QByteArray folder = QFile::encodeName(QDir::cleanPath(path));
    // The nearest folder at or above this one that holds ".git" is the repository's top.
    QByteArray top = folder;
    bool found = holdsGitEntry(top);
    // Climbs one folder per round, from "/home/u" to "/home" and then "/", which is checked as
    // well before the loop ends.
    while (!found && top != "/" && !top.isEmpty()) {
        const qsizetype slash = top.lastIndexOf('/');
        top = slash <= 0 ? QByteArray("/") : top.first(slash);
        found = holdsGitEntry(top);
    }
    if (!found)
        return GitIgnoreScope::top(folder, std::move(userExcludes), false);
    std::shared_ptr<const GitIgnoreScope> scope = GitIgnoreScope::top(top, std::move(userExcludes), true);
    // With the top "/r", the folder "/r/src/lib" leaves "src/lib". When both are the same folder,
    // size + 1 would lie past the end, so std::min caps it and nothing is left to walk.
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
    // The folder opened shows its entries even when the repository leaves the folder out (a
    // build folder opened on its own); the rules still apply to what is in it.
    if (scope->excluded_)
        scope = std::make_shared<const GitIgnoreScope>(scope->parent_, scope->repository_, scope->userExcludes_, scope->folder_, scope->belowTop_, false);
    return scope;
}

std::shared_ptr<const GitIgnoreScope> GitIgnoreScope::child(QByteArrayView name) const
{
    QByteArray folder = joined(folder_, name);
    // A nested repository starts afresh: the rules and the excluded state of the outer one do not
    // reach into it.
    if (holdsGitEntry(folder))
        return top(folder, userExcludes_, true);
    QByteArray belowTop = belowTop_.isEmpty() ? name.toByteArray() : belowTop_ + '/' + name.toByteArray();
    // Goes by the rules alone, not by the index. With the rule "build/" and a tracked
    // "build/keep.txt", ignores keeps "build" visible, yet this scope is excluded, so an untracked
    // "build/new.txt" is left out while "keep.txt" stays.
    const bool excluded = excluded_ || ruledOut(belowTop, true);
    // shared_from_this requires that the scope is already owned by a shared pointer, as those from
    // top and child are.
    return std::make_shared<const GitIgnoreScope>(shared_from_this(), repository_, userExcludes_, std::move(folder), std::move(belowTop), excluded);
}

// The first source with an opinion wins, negations included: ignore files from this folder up to
// the top, then "info/exclude", then the user's file. With "*.log" at the top and "!keep.log" in
// "src", the path "src/keep.log" is kept without asking the top. The path stays relative to the
// top throughout, since each rule cuts off its own basePath.
bool GitIgnoreScope::ruledOut(QByteArrayView path, bool isDirectory) const
{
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

bool GitIgnoreScope::ignores(QByteArrayView name, bool isDirectory) const
{
    // Each thread has its own buffer, so threads sharing a scope do not overwrite each other's
    // path.
    thread_local QByteArray path;
    path.clear();
    if (!belowTop_.isEmpty()) {
        path += belowTop_;
        path += '/';
    }
    path += name;
    // Inside a folder left out, everything is left out; no rule brings it back.
    if (!excluded_ && !ruledOut(path, isDirectory))
        return false;
    // git ignores only what it does not track: a tracked file stays, and a folder holding one.
    if (const GitIndexPaths* tracked = repository_->tracked())
        return !(tracked->tracks(path) || (isDirectory && tracked->tracksBelow(path)));
    return true;
}

// For "src/gen/a.c" this asks about "src" and "gen" as folders, entering each through child so
// that its ignore file counts, and then about "a.c". The first folder left out settles the answer.
// A path without any name gives false.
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
            // The second test catches a trailing slash, so in "a/b/" the name "b" is already the
            // last one and takes the caller's isDirectory.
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
