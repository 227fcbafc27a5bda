#include "Kavrello/SidebarModel/GitWorkTreeWatcher.h"

#include "Common/WhenFinished.h"
#include "FileSystemInfrastructure/GitIgnoreScope.h"
#include "GitInfrastructure/RepositorySignature.h"
#include "Platform/InotifyNotifier.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>

namespace Kavrello {

namespace {

// A folder's entries written, made, removed, renamed or changed in mode; and the folder itself
// going away.
constexpr std::uint32_t folderMask = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF
    | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

// The git folder's entries that say what status reports: the index, HEAD, the packed refs and
// the branch files (a lock file is only a write on its way).
bool concernsStatus(const QString& name) { return !name.endsWith(QStringLiteral(".lock")); }

// The user's excludes file git names for a repository, asked of git once per repository.
QString userExcludesFile(const QString& root)
{
    static QMutex mutex;
    static QHash<QString, QString> files;
    QMutexLocker lock(&mutex);
    if (const auto found = files.constFind(root); found != files.constEnd())
        return *found;
    return *files.insert(root, FileSystemInfrastructure::GitIgnoreScope::userExcludesFile(root));
}

struct Listing {
    QStringList folders;
    QStringList gitFolders;
};

// The folders of a working tree under `folder` that git does not ignore, parents first, at most
// `limit`; with `withGit`, the git folders of the repository at `root` too.
Listing listFolders(const QString& root, const QString& folder, int limit, bool withGit)
{
    Listing listing;
    if (withGit) {
        if (const auto dirs = GitInfrastructure::RepositorySignature::GitDirs::resolve(root + QStringLiteral("/.git"),
                *GitInfrastructure::RepositoryFileSystem::local())) {
            listing.gitFolders << dirs->gitDir << dirs->commonDir + QStringLiteral("/refs/heads");
        }
    }
    // Each folder with the rules git applies in it.
    using FileSystemInfrastructure::GitIgnoreScope;
    std::deque<std::pair<QString, std::shared_ptr<const GitIgnoreScope>>> queue;
    queue.emplace_back(folder, GitIgnoreScope::ofFolder(folder, GitIgnoreScope::readUserExcludes(userExcludesFile(root))));
    while (!queue.empty() && listing.folders.size() < limit) {
        auto [path, scope] = std::move(queue.front());
        queue.pop_front();
        listing.folders << path;
        QDirIterator entries(path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
        while (entries.hasNext()) {
            const QString child = entries.next();
            const QByteArray name = QFile::encodeName(entries.fileName());
            if (name == ".git" || scope->ignores(name, true))
                continue;
            queue.emplace_back(child, scope->child(name));
        }
    }
    return listing;
}

} // namespace

GitWorkTreeWatcher::GitWorkTreeWatcher(QObject* parent)
    : QObject(parent)
{
}

GitWorkTreeWatcher::~GitWorkTreeWatcher() = default;

void GitWorkTreeWatcher::watch(const QStringList& repositoryRoots)
{
    if (repositoryRoots == roots_ && (notifier_ || repositoryRoots.isEmpty()))
        return;
    stop();
    roots_ = repositoryRoots;
    if (roots_.isEmpty())
        return;
    auto created = Platform::InotifyNotifier::create(this);
    // Without an instance (the system's limit reached) the tab still refreshes on its actions.
    if (!created)
        return;
    notifier_ = std::move(*created);
    connect(notifier_.get(), &Platform::InotifyNotifier::eventsRead, this, &GitWorkTreeWatcher::eventsRead);
    for (const QString& root : std::as_const(roots_))
        addTree(root, root);
}

void GitWorkTreeWatcher::stop()
{
    ++generation_;
    pendingListings_ = 0;
    watches_.clear();
    folderCounts_.clear();
    roots_.clear();
    // Closing the instance drops every watch at once.
    notifier_.reset();
}

void GitWorkTreeWatcher::addTree(const QString& root, const QString& folder)
{
    const int room = maxFoldersPerRepository - folderCounts_.value(root);
    if (room <= 0)
        return;
    const quint64 generation = generation_;
    const bool withGit = folder == root;
    ++pendingListings_;
    Common::whenFinished(this, QtConcurrent::run([root, folder, room, withGit] { return listFolders(root, folder, room, withGit); }),
        [this, root, generation](const Listing& listing) {
            if (generation != generation_ || !notifier_)
                return;
            --pendingListings_;
            for (const QString& path : listing.gitFolders)
                addFolder(root, path, true);
            for (const QString& path : listing.folders) {
                if (folderCounts_.value(root) >= maxFoldersPerRepository)
                    break;
                addFolder(root, path, false);
            }
            if (pendingListings_ == 0)
                Q_EMIT settled();
        });
}

void GitWorkTreeWatcher::addFolder(const QString& root, const QString& path, bool isGitFolder)
{
    const auto watch = notifier_->reader().addWatch(path, folderMask);
    if (!watch)
        return;
    if (!watches_.contains(*watch) && !isGitFolder)
        folderCounts_[root] += 1;
    watches_.insert(*watch, Watched { path, root, isGitFolder });
}

void GitWorkTreeWatcher::eventsRead(const QList<Platform::InotifyEvent>& events)
{
    bool relevant = false;
    for (const Platform::InotifyEvent& event : events) {
        if (event.isOverflow()) {
            relevant = true;
            continue;
        }
        const auto found = watches_.constFind(event.watch);
        if (found == watches_.constEnd())
            continue;
        const Watched watched = *found;
        if (event.isWatchRemoved()) {
            watches_.remove(event.watch);
            if (!watched.isGitFolder)
                folderCounts_[watched.root] -= 1;
            continue;
        }
        const QString name = event.fileName();
        if (watched.isGitFolder) {
            relevant = relevant || name.isEmpty() || concernsStatus(name);
            continue;
        }
        if (name == QStringLiteral(".git"))
            continue;
        // A folder made or moved in: its own folders are watched from now on.
        if ((event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO)))
            addTree(watched.root, watched.path + u'/' + name);
        relevant = true;
    }
    if (relevant)
        Q_EMIT changed();
}

} // namespace Kavrello
