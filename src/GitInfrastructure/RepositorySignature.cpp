/*
 * Takes a fingerprint of a repository from the modification times of a few entries in its git
 * directories, without running git. A capture looks at ".git" in the folder, follows it to the
 * checkout's own directory and the one shared between worktrees, then reads one time per entry.
 * All disk access goes through RepositoryFileSystem, whose local implementation is a single shared
 * object without state. Whatever can't be read leaves its field empty.
 */
#include "GitInfrastructure/RepositorySignature.h"

#include "FileSystemInfrastructure/FileReading.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>

namespace GitInfrastructure {

namespace {

class LocalRepositoryFileSystem final : public RepositoryFileSystem {
public:
    // stat follows links, so a ".git" link to a folder counts as a folder. Any failure, not just a
    // missing path, gives nullopt.
    std::optional<Item> item(const QString& path) const override
    {
        struct stat info{};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return std::nullopt;
        // Seconds are widened to 64 bits before they are multiplied; 1.5 s becomes 1'500'000'000.
        return Item{S_ISDIR(info.st_mode), qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
    }

    std::optional<QByteArray> read(const QString& path) const override
    {
        // ".git" and "commondir" files hold one path; anything much larger is not one of them. A
        // pipe or a device under either name is refused without blocking: one thread polls every
        // workspace.
        constexpr qint64 limit = 64 * 1024;
        QByteArray bytes;
        if (!FileSystemInfrastructure::FileReading::readRegularFile(QFile::encodeName(path), bytes, limit))
            return std::nullopt;
        return bytes;
    }
};

// An absolute path ignores `base`. Otherwise "../.." against "/r/.git/worktrees/a" gives
// "/r/.git", worked out on the text alone.
QString resolvedAgainst(const QString& base, const QString& path)
{
    return QDir::cleanPath(path.startsWith(u'/') ? path : base + u'/' + path);
}

} // namespace

std::shared_ptr<const RepositoryFileSystem> RepositoryFileSystem::local()
{
    // Built on the first call; C++ makes that initialization happen once even if several threads
    // arrive together.
    static const auto fileSystem = std::make_shared<const LocalRepositoryFileSystem>();
    return fileSystem;
}

namespace {

// The directories a ".git" file names.
std::optional<RepositorySignature::GitDirs> dirsOfFile(const QString& dotGit, const RepositoryFileSystem& fileSystem)
{
    const std::optional<QByteArray> bytes = fileSystem.read(dotGit);
    if (!bytes)
        return std::nullopt;
    const QString text = QString::fromUtf8(*bytes);
    QStringView first;
    // Takes the first line with any content, without the "\r" of a CRLF ending. If there is none,
    // `first` stays empty and fails the "gitdir:" test.
    for (const QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringView piece = line.endsWith(u'\r') ? line.chopped(1) : line;
        if (!piece.isEmpty()) {
            first = piece;
            break;
        }
    }
    if (!first.startsWith(u"gitdir:"))
        return std::nullopt;
    QStringView rest = first.sliced(7);
    while (!rest.isEmpty() && (rest.front() == u' ' || rest.front() == u'\t'))
        rest = rest.sliced(1);
    while (!rest.isEmpty() && (rest.back() == u' ' || rest.back() == u'\t'))
        rest.chop(1);
    // A relative gitdir counts from the folder that holds the ".git" file: "/w/a/.git/.." cleans
    // to "/w/a".
    const QString holder = QDir::cleanPath(dotGit + QStringLiteral("/.."));
    const QString gitDir = resolvedAgainst(holder, rest.toString());
    QString commonDir = gitDir;
    // A linked worktree's git directory has a "commondir" file pointing at the shared one, usually
    // relative to itself. Without that file, as in a submodule, one directory serves as both.
    if (const std::optional<QByteArray> common = fileSystem.read(gitDir + QStringLiteral("/commondir")))
        commonDir = resolvedAgainst(gitDir, QString::fromUtf8(*common).trimmed());
    return RepositorySignature::GitDirs{gitDir, commonDir};
}

} // namespace

// Gives nullopt when nothing is at the path, or when a file there doesn't name a git directory. A
// ".git" folder is both the checkout's own and the shared directory.
std::optional<RepositorySignature::GitDirs> RepositorySignature::GitDirs::resolve(const QString& dotGit, const RepositoryFileSystem& fileSystem)
{
    const std::optional<RepositoryFileSystem::Item> item = fileSystem.item(dotGit);
    if (!item)
        return std::nullopt;
    if (item->isDirectory)
        return GitDirs{dotGit, dotGit};
    return dirsOfFile(dotGit, fileSystem);
}

RepositorySignature RepositorySignature::capture(const QString& folder, const RepositoryFileSystem& fileSystem)
{
    RepositorySignature signature;
    const QString dotGit = folder + QStringLiteral("/.git");
    // One attribute read answers both whether ".git" exists and whether it is a folder.
    const std::optional<RepositoryFileSystem::Item> item = fileSystem.item(dotGit);
    // Set before the directories are resolved, so a ".git" file that leads nowhere still gives
    // exists = true, with no dates.
    signature.exists = item.has_value();
    if (!item)
        return signature;
    std::optional<GitDirs> dirs;
    if (item->isDirectory)
        dirs = GitDirs{dotGit, dotGit};
    else
        dirs = dirsOfFile(dotGit, fileSystem);
    if (!dirs)
        return signature;
    auto date = [&](const QString& path) -> std::optional<qint64> {
        if (const auto found = fileSystem.item(path))
            return found->modifiedNanoseconds;
        return std::nullopt;
    };
    // HEAD, its reflog and the index belong to one checkout, so they are read from gitDir. Refs
    // and the worktree list are shared and come from commonDir; in a linked worktree the two
    // differ.
    signature.headDate = date(dirs->gitDir + QStringLiteral("/HEAD"));
    signature.reflogDate = date(dirs->gitDir + QStringLiteral("/logs/HEAD"));
    signature.indexDate = date(dirs->gitDir + QStringLiteral("/index"));
    // A folder's time moves when an entry directly inside it is added, removed or renamed, so one
    // read stands for all those entries.
    signature.refsHeadsDate = date(dirs->commonDir + QStringLiteral("/refs/heads"));
    signature.worktreesDate = date(dirs->commonDir + QStringLiteral("/worktrees"));
    // Stays empty until git has packed refs, so the file's first appearance changes the signature
    // too.
    signature.packedRefsDate = date(dirs->commonDir + QStringLiteral("/packed-refs"));
    return signature;
}

} // namespace GitInfrastructure
