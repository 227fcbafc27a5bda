#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace Kavrello {

// Watches one git directory and tells, after every change of its HEAD reflog and every
// replacement of its HEAD file, whether HEAD now names something else (another branch, or another
// commit when detached). It reads the file system only: it never runs git and never writes into
// the git directory, so git may delete it (a worktree removed) without finding it refilled. All
// monitors share one inotify instance on the main thread: the reflog ("logs/HEAD"), the git
// directory itself, since git appends to the reflog before it renames the new HEAD into place,
// and, while there is no reflog, its folder, so the reflog is watched again once git makes it.
// A checkout that goes (its git directory removed, or its working folder deleted or moved away
// while git's record of it stays) is reported as HEAD naming something else, once, and nothing
// of it is watched afterwards. Main thread only.
class GitHeadMonitor : public QObject {
    Q_OBJECT
public:
    // None when the git directory cannot be watched. A missing reflog is waited for, never made.
    // `worktree` is the checkout's top-level folder, watched for its removal.
    static std::unique_ptr<GitHeadMonitor> create(const QUrl& gitDir, const std::optional<QUrl>& worktree = std::nullopt);
    ~GitHeadMonitor() override;

    // The git directory of a checkout's top-level folder: its ".git" folder, or the folder a ".git"
    // file's "gitdir:" line names (a relative one taken from the checkout, as git does).
    static std::optional<QUrl> gitDirectory(const QUrl& worktree);

    const QUrl& gitDir() const { return gitDir_; }
    // Something of the git directory is still watched; none once git has removed it.
    bool isWatching() const { return directoryWatch_ >= 0 || reflogWatch_ >= 0 || worktreeWatch_ >= 0; }
    // The reflog itself is watched (false while it is missing).
    bool isWatchingReflog() const { return reflogWatch_ >= 0; }
    // Ends the watch; nothing is reported afterwards.
    void stop();

    // True when HEAD's trimmed contents differ from the last reading.
    std::function<void(bool changed)> onHeadMoved;

    // Hub bookkeeping, called by the shared notifier.
    void handleEvent(int watch, std::uint32_t mask, const QString& name);
    void handleOverflow();

private:
    explicit GitHeadMonitor(QUrl gitDir);
    // Watches the reflog when it exists, else its folder until git makes it; true when the
    // reflog itself is watched.
    bool watchReflog();
    void dropWatch(int& watch);
    void checkHead();
    // The checkout is gone: reported once, and nothing more is watched.
    void checkoutGone();
    std::optional<QString> readHEAD() const;

    QUrl gitDir_;
    QString reflogPath_;
    int reflogWatch_ = -1;
    int directoryWatch_ = -1;
    int logsWatch_ = -1;
    int worktreeWatch_ = -1;
    std::optional<QString> lastRef_;
};

} // namespace Kavrello
