#pragma once

#include "Platform/InotifyEvent.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>

namespace Platform {
class InotifyNotifier;
}

namespace Kavrello {

// Tells when what `git status` reports of some repositories may have changed: a file written,
// created, removed or renamed in a folder of a working tree (folders git ignores are left out),
// or the index, HEAD or a branch rewritten in the git folder. Kernel events, read by the event
// loop of the owner's thread: nothing runs while nothing changes. Each batch of events that
// concerns a repository emits `changed` once; the owner debounces. Folders are listed on a worker
// thread; a folder made later is watched when it appears. Main thread.
class GitWorkTreeWatcher final : public QObject {
    Q_OBJECT
public:
    // Deeper trees keep their first folders watched; git's metadata is always watched.
    static constexpr int maxFoldersPerRepository = 4000;

    explicit GitWorkTreeWatcher(QObject* parent = nullptr);
    ~GitWorkTreeWatcher() override;

    // Watches these repositories' top-level folders from now on; an empty list stops every watch
    // and closes the kernel's instance.
    void watch(const QStringList& repositoryRoots);
    const QStringList& roots() const { return roots_; }
    // Folders watched now, git folders included.
    qsizetype watchCount() const { return watches_.size(); }
    // True once every folder listing asked for so far has been watched.
    bool isSettled() const { return pendingListings_ == 0; }

Q_SIGNALS:
    void changed();
    // A folder listing was watched (for tests and diagnostics).
    void settled();

private:
    struct Watched {
        QString path;
        QString root;
        bool isGitFolder = false;
    };
    // Lists the folders under `folder` (itself included) on a worker thread, then watches them.
    void addTree(const QString& root, const QString& folder);
    void addFolder(const QString& root, const QString& path, bool isGitFolder);
    void eventsRead(const QList<Platform::InotifyEvent>& events);
    void stop();

    std::unique_ptr<Platform::InotifyNotifier> notifier_;
    QStringList roots_;
    QHash<int, Watched> watches_;
    QHash<QString, int> folderCounts_; // per root
    // Bumped by each `watch`: listings started for earlier roots are dropped.
    quint64 generation_ = 0;
    int pendingListings_ = 0;
};

} // namespace Kavrello
