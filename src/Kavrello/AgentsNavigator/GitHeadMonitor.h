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
// commit when detached). It reads the file system only and never runs git. All monitors share one
// inotify instance on the main thread: the reflog ("logs/HEAD", re-armed when it is deleted or
// replaced) and the git directory itself, since git appends to the reflog before it renames the
// new HEAD into place. Main thread only.
class GitHeadMonitor : public QObject {
    Q_OBJECT
public:
    // None when the reflog cannot be watched (created empty, with its folder, when missing).
    static std::unique_ptr<GitHeadMonitor> create(const QUrl& gitDir);
    ~GitHeadMonitor() override;

    // The git directory of a checkout's top-level folder: its ".git" folder, or the folder a ".git"
    // file's "gitdir:" line names (a relative one taken from the checkout, as git does).
    static std::optional<QUrl> gitDirectory(const QUrl& worktree);

    const QUrl& gitDir() const { return gitDir_; }
    // The reflog is still watched (a failed re-arm ends the watch for good).
    bool isWatching() const { return reflogWatch_ >= 0; }
    // Ends the watch; nothing is reported afterwards.
    void stop();

    // True when HEAD's trimmed contents differ from the last reading.
    std::function<void(bool changed)> onHeadMoved;

    // Hub bookkeeping, called by the shared notifier.
    void handleEvent(int watch, std::uint32_t mask, const QString& name);
    void handleOverflow();

private:
    explicit GitHeadMonitor(QUrl gitDir);
    bool startWatching();
    void restartWatching();
    void checkHead();
    void ensureReflogExists() const;
    std::optional<QString> readHEAD() const;

    QUrl gitDir_;
    QString reflogPath_;
    int reflogWatch_ = -1;
    int directoryWatch_ = -1;
    std::optional<QString> lastRef_;
};

} // namespace Kavrello
