/*
 * Serves a workspace folder as a tree of nodes whose IDs are the root's ID followed by the path
 * below the workspace. Operations turn an ID into an absolute path, work on the disk, and turn the
 * outcome back into nodes or IDs; failures come back as values. Listings pass through the fixed
 * ignored names and git's ignore rules, are sorted, and are then cut to a maximum. No tree is held
 * in memory: the disk is asked each time, and what is remembered between calls is the place of the
 * user's excludes file.
 */
#include "FileSystemInfrastructure/LocalFileSystemService.h"

#include "FileSystemDomain/NaturalOrder.h"
#include "FileSystemInfrastructure/FileOperations.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>

namespace FileSystemInfrastructure {

using namespace FileSystemDomain;

namespace {

// The root "/" and a path without a slash come back whole, so the result is not empty for them.
QString lastComponent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0 || path.size() == 1)
        return path;
    return path.mid(slash + 1);
}

// A slash at position 0 means the parent is the root: "/a" gives "/", where cutting at the slash
// would give an empty path.
QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash <= 0)
        return QStringLiteral("/");
    return path.left(slash);
}

// A folder that already ends in a slash, such as "/", gets no second one.
QString appending(const QString& folder, QStringView name)
{
    return folder.endsWith(u'/') ? folder + name.toString() : folder + u'/' + name.toString();
}

// The entry's own kind (links not followed); false when it cannot be read.
bool isDirectoryEntry(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// True when `path` is `ancestor` or lies below it, compared component by component.
bool isWithin(QStringView path, QStringView ancestor)
{
    if (!path.startsWith(ancestor))
        return false;
    // A shared beginning is not enough: "/a/bc" starts with "/a/b", but the next character is "c"
    // and not a slash. An ancestor that ends in a slash, such as "/", has its boundary already.
    return path.size() == ancestor.size() || ancestor.endsWith(u'/') || path[ancestor.size()] == u'/';
}

// T appears only in the return type, so callers must name it.
template <typename T>
FileSystemResult<T> failed(FileSystemError error)
{
    return std::unexpected(FileSystemFailure(std::move(error)));
}

template <typename T>
FileSystemResult<T> failed(FileSystemPlatformError error)
{
    return std::unexpected(FileSystemFailure(std::move(error)));
}

} // namespace

// The path is cleaned because relativePath and isWithin compare text: "/w/proj/" has to become
// "/w/proj" for the prefix to fit. Without a given root ID the folder's own name serves.
LocalFileSystemService::LocalFileSystemService(const QString& folderPath, std::optional<QString> rootID, QSet<QString> ignoredNames,
    int maxDirectoryItems)
    : workspacePath_(QDir::cleanPath(folderPath))
    , rootID_ { rootID.value_or(lastComponent(QDir::cleanPath(folderPath))) }
    , ignoredNames_(std::move(ignoredNames))
    , maxDirectoryItems_(maxDirectoryItems)
{
}

// shouldInclude looks up whole names in a set of this kind, so case counts and there are no
// patterns.
const QSet<QString>& LocalFileSystemService::defaultIgnoredNames()
{
    static const QSet<QString> names {
        QStringLiteral(".build"), QStringLiteral(".git"), QStringLiteral(".hg"), QStringLiteral(".svn"),
        QStringLiteral(".swiftpm"), QStringLiteral("DerivedData"), QStringLiteral("xcuserdata"), QStringLiteral("node_modules"),
        QStringLiteral(".next"), QStringLiteral(".nuxt"), QStringLiteral(".output"), QStringLiteral(".venv"), QStringLiteral(".tox"),
        QStringLiteral(".gradle"), QStringLiteral(".idea"), QStringLiteral(".terraform"), QStringLiteral(".cache"),
        QStringLiteral(".mypy_cache"), QStringLiteral(".pytest_cache"), QStringLiteral(".ruff_cache"), QStringLiteral(".DS_Store"),
    };
    return names;
}

// Entries are lower case and without the dot; the search lowers a file's extension before looking
// it up.
const QSet<QString>& LocalFileSystemService::binaryFileExtensions()
{
    static const QSet<QString> extensions = [] {
        QSet<QString> set;
        for (const char* extension : { "png", "jpg", "jpeg", "gif", "bmp", "tiff", "tif", "ico", "icns", "webp", "heic", "heif", "psd",
                 "ai", "sketch", "mp3", "wav", "aac", "flac", "ogg", "m4a", "mp4", "mov", "avi", "mkv", "webm", "m4v", "zip", "tar",
                 "gz", "bz2", "xz", "7z", "rar", "jar", "war", "dmg", "iso", "pkg", "pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx",
                 "exe", "dll", "so", "dylib", "a", "o", "bin", "class", "wasm", "ttf", "otf", "woff", "woff2", "eot", "sqlite", "db",
                 "dat", "pyc", "pyo" })
            set.insert(QString::fromLatin1(extension));
        return set;
    }();
    return extensions;
}

// Works on the text alone and does not check that the item exists. With root ID "proj" and
// workspace "/w/proj", "proj/src/a.txt" gives "/w/proj/src/a.txt", "proj" gives the workspace
// itself, and an ID with another first piece gives nothing.
std::optional<QString> LocalFileSystemService::resolve(const FileSystemNodeID& id) const
{
    const QList<QStringView> pieces = QStringView(id.rawValue).split(u'/', Qt::SkipEmptyParts);
    if (pieces.isEmpty() || pieces.first() != rootID_.rawValue)
        return std::nullopt;
    QString path = workspacePath_;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QStringView piece = pieces[i];
        // A "." or ".." piece could name the root or something above it; a NUL would cut the
        // path short when it reaches the system.
        if (piece == u"." || piece == u".." || piece.contains(QChar(0)))
            return std::nullopt;
        path = appending(path, piece);
    }
    return path;
}

QString LocalFileSystemService::relativePath(const QString& path) const
{
    const QString standardized = QDir::cleanPath(path);
    if (!isWithin(standardized, workspacePath_))
        return lastComponent(standardized);
    // Counts the slash after the workspace as part of the prefix: "/w/proj" has 7 characters, so
    // "/w/proj/src" is cut at 8 and leaves "src". A workspace of "/" already ends in its slash.
    // The workspace itself is shorter than the prefix and gives an empty string.
    const qsizetype prefix = workspacePath_.endsWith(u'/') ? workspacePath_.size() : workspacePath_.size() + 1;
    return standardized.size() <= prefix ? QString() : standardized.mid(prefix);
}

// The reverse of resolve for paths inside the workspace; the empty relative path stands for the
// root, whose ID takes no slash.
FileSystemNodeID LocalFileSystemService::nodeID(const QString& path) const
{
    const QString relative = relativePath(path);
    if (relative.isEmpty())
        return rootID_;
    return { rootID_.rawValue + u'/' + relative };
}

// Callers must go on with the returned name, which has lost its surrounding white space, while the
// error carries the name as typed. Refusing slashes, "." and ".." keeps the result a single
// component directly inside the chosen folder.
FileSystemResult<QString> LocalFileSystemService::validatedName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(u'/') || trimmed.contains(QChar(0)) || trimmed == u"." || trimmed == u"..")
        return failed<QString>(FileSystemError::invalidName(name));
    return trimmed;
}

// The scope must be that of the folder holding the entry. The rules get the name's raw bytes,
// since decoding to QString may not be reversible for names that are not valid text.
bool LocalFileSystemService::shouldInclude(const QString& name, QByteArrayView rawName, bool isDirectory, const GitIgnoreScope& folder) const
{
    // Comes before the dot-name test; otherwise an ignored name such as ".git" would be let
    // through there.
    if (ignoredNames_.contains(name))
        return false;
    // A dot-name (".env", ".github") stays in view whatever the rules say.
    if (name.startsWith(u'.'))
        return true;
    return !folder.ignores(rawName, isDirectory);
}

GitIgnoreScope::UserExcludes LocalFileSystemService::userExcludes() const
{
    // Finding the path runs git, so it happens once, even when several threads arrive together.
    // The rules are asked for anew on each call, with the path found then.
    std::call_once(userExcludesFile_->found, [this] { userExcludesFile_->path = GitIgnoreScope::userExcludesFile(workspacePath_); });
    return GitIgnoreScope::readUserExcludes(userExcludesFile_->path);
}

std::shared_ptr<const GitIgnoreScope> LocalFileSystemService::ignoreScope(const QString& folderPath) const
{
    std::shared_ptr<const GitIgnoreScope> scope = GitIgnoreScope::ofFolder(workspacePath_, userExcludes());
    // Goes down one folder at a time because each scope is made from the one above it. For the
    // workspace itself the relative path is empty and the first scope is the answer.
    for (const QString& name : relativePath(folderPath).split(u'/', Qt::SkipEmptyParts))
        scope = scope->child(QFile::encodeName(name));
    return scope;
}

// The kind is read from the disk without following links, so a link to a folder becomes a file
// node, and so does an item that cannot be read.
FileSystemNode LocalFileSystemService::makeNode(const QString& path, const FileSystemNodeID& parent) const
{
    const QString name = lastComponent(path);
    const FileSystemNodeKind kind = isDirectoryEntry(path) ? FileSystemNodeKind::folder : FileSystemNodeKind::file;
    return FileSystemNode({ parent.rawValue + u'/' + name }, name, kind);
}

std::optional<QUrl> LocalFileSystemService::url(const FileSystemNodeID& id) const
{
    if (auto path = resolve(id))
        return QUrl::fromLocalFile(*path);
    return std::nullopt;
}

// Does not touch the disk, so a workspace that is gone still has its root node; its children then
// come back empty.
FileSystemResult<std::vector<FileSystemNode>> LocalFileSystemService::loadRoot() const
{
    return std::vector { FileSystemNode(rootID_, lastComponent(workspacePath_), FileSystemNodeKind::folder) };
}

FileSystemResult<std::vector<FileSystemNode>> LocalFileSystemService::children(const FileSystemNodeID& folder) const
{
    const std::optional<QString> path = resolve(folder);
    if (!path)
        return failed<std::vector<FileSystemNode>>(FileSystemError::itemNotFound(folder));

    struct Entry {
        QString name;
        bool isDirectory;
        QCollatorSortKey key;
    };
    std::vector<Entry> entries;
    const QByteArray encoded = QFile::encodeName(*path);
    DIR* directory = ::opendir(encoded.constData());
    // A folder that has vanished or is no longer a folder lists as empty; other causes, such as
    // missing permission, are reported with their errno.
    if (!directory && errno != ENOENT && errno != ENOTDIR)
        return failed<std::vector<FileSystemNode>>(FileSystemPlatformError { QStringLiteral("opendir"), errno, *path });
    if (directory) {
        // Made only once the folder is open, as building the scope reads ignore files, and shared
        // by all the entries of this listing.
        const std::shared_ptr<const GitIgnoreScope> scope = ignoreScope(*path);
        while (const dirent* entry = ::readdir(directory)) {
            const QByteArrayView rawName(entry->d_name);
            if (rawName == "." || rawName == "..")
                continue;
            const QString name = QFile::decodeName(entry->d_name);
            bool isDirectory = entry->d_type == DT_DIR;
            // Some file systems do not fill in the type, so the entry is asked for its own. Links
            // are not followed, in keeping with DT_DIR, and a failed read counts as a file.
            if (entry->d_type == DT_UNKNOWN) {
                struct stat status;
                isDirectory = ::fstatat(::dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
            }
            if (!shouldInclude(name, rawName, isDirectory, *scope))
                continue;
            // The key is built once per entry, as the sort compares each name several times.
            QCollatorSortKey key = NaturalOrder::sortKey(name);
            entries.push_back({ name, isDirectory, std::move(key) });
        }
        ::closedir(directory);
    }

    // The whole folder is sorted before the cut, so what is shown is always the head of its order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Folders come before files, and natural order decides within each group; entries with
        // equal keys stay in the order they were read.
        if (a.isDirectory != b.isDirectory)
            return a.isDirectory;
        return a.key.compare(b.key) < 0;
    });
    // A negative maximum is raised to 0 first, because converted to size_t it would become a huge
    // number and lift the limit.
    const size_t kept = std::min(entries.size(), static_cast<size_t>(std::max(0, maxDirectoryItems_)));
    std::vector<FileSystemNode> nodes;
    nodes.reserve(kept);
    for (size_t i = 0; i < kept; ++i) {
        const Entry& entry = entries[i];
        nodes.emplace_back(FileSystemNodeID { folder.rawValue + u'/' + entry.name }, entry.name,
            entry.isDirectory ? FileSystemNodeKind::folder : FileSystemNodeKind::file);
    }
    return nodes;
}

// The name is checked before the parent, so a bad name is reported even when the parent is unknown
// as well. Nothing is written until both have passed.
FileSystemResult<FileSystemNode> LocalFileSystemService::createFile(const FileSystemNodeID& parent, const QString& name) const
{
    auto checked = validatedName(name);
    if (!checked)
        return std::unexpected(checked.error());
    const std::optional<QString> folder = resolve(parent);
    if (!folder)
        return failed<FileSystemNode>(FileSystemError::parentNotFound(parent));
    const QString target = appending(*folder, *checked);
    if (auto error = FileOperations::createEmptyFileUnlessPresent(target))
        return failed<FileSystemNode>(std::move(*error));
    return makeNode(target, parent);
}

FileSystemResult<FileSystemNode> LocalFileSystemService::createFolder(const FileSystemNodeID& parent, const QString& name) const
{
    auto checked = validatedName(name);
    if (!checked)
        return std::unexpected(checked.error());
    const std::optional<QString> folder = resolve(parent);
    if (!folder)
        return failed<FileSystemNode>(FileSystemError::parentNotFound(parent));
    const QString target = appending(*folder, *checked);
    if (auto error = FileOperations::makePath(target))
        return failed<FileSystemNode>(std::move(*error));
    // The node's ID is put together from the parent's ID and the target's last component, so it
    // carries the trimmed name.
    return makeNode(target, parent);
}

FileSystemResult<FileSystemNodeID> LocalFileSystemService::rename(const FileSystemNodeID& id, const QString& name) const
{
    auto checked = validatedName(name);
    if (!checked)
        return std::unexpected(checked.error());
    const std::optional<QString> path = resolve(id);
    if (!path)
        return failed<FileSystemNodeID>(FileSystemError::itemNotFound(id));
    // The target stays in the item's present folder; only the last component changes.
    const QString target = appending(parentOf(*path), *checked);
    if (auto error = FileOperations::moveItem(*path, target))
        return failed<FileSystemNodeID>(std::move(*error));
    // The ID contains the name, so the old ID no longer leads to the item, and IDs of things below
    // a renamed folder change with it.
    return nodeID(target);
}

// Stops at the first failure, and items removed before it stay removed. The set has no fixed
// order, so which ones those are can vary; an empty set succeeds.
FileSystemResult<void> LocalFileSystemService::deleteItems(const QSet<FileSystemNodeID>& ids) const
{
    for (const FileSystemNodeID& id : ids) {
        const std::optional<QString> path = resolve(id);
        if (!path)
            return failed<void>(FileSystemError::itemNotFound(id));
        if (auto error = FileOperations::removeItem(*path))
            return failed<void>(std::move(*error));
    }
    return {};
}

FileSystemResult<std::vector<FileSystemNodeID>> LocalFileSystemService::move(const QSet<FileSystemNodeID>& ids,
    const FileSystemNodeID& destination) const
{
    const std::optional<QString> folder = resolve(destination);
    if (!folder)
        return failed<std::vector<FileSystemNodeID>>(FileSystemError::parentNotFound(destination));
    // Filled in the set's iteration order, so callers cannot match the new IDs to the old ones by
    // position.
    std::vector<FileSystemNodeID> moved;
    moved.reserve(static_cast<size_t>(ids.size()));
    for (const FileSystemNodeID& id : ids) {
        const std::optional<QString> path = resolve(id);
        if (!path)
            return failed<std::vector<FileSystemNodeID>>(FileSystemError::itemNotFound(id));
        // Refuses a destination that is the item itself or lies inside it, such as moving "/w/a"
        // into "/w/a/b". This is checked for each item in its turn, after earlier ones have
        // already been moved.
        if (isWithin(*folder, *path))
            return failed<std::vector<FileSystemNodeID>>(FileSystemError::cannotMoveIntoSelf());
        const QString target = appending(*folder, lastComponent(*path));
        if (auto error = FileOperations::moveItem(*path, target))
            return failed<std::vector<FileSystemNodeID>>(std::move(*error));
        moved.push_back(nodeID(target));
    }
    return moved;
}

} // namespace FileSystemInfrastructure
