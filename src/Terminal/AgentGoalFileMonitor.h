#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <sys/types.h>

namespace Platform {
struct InotifyEvent;
}

namespace Terminal {

// Follows one goal file, the plain text file into which an agent session's tooling writes the
// session's current goal, and reports each new goal once.
//
// The file's folder is watched for the file's name (through the process's one shared inotify
// instance), so writes, appends, deletion and a file moved onto the path are all seen; after a
// deletion or a move away an empty file is put back and watched in turn. Only the first 64 KiB of
// the file are read, without following a symbolic link or blocking on anything but a regular file.
// An empty file the monitor made is removed when it stops: any output can name a session, and
// sessions that never get a goal must not pile up files. Main thread only.
class AgentGoalFileMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maximumGoalBytes = 64 * 1024;

    // Makes sure the file exists (an empty one, 0600) and starts watching; none when the folder
    // cannot be watched. A goal already in the file is read now and becomes `lastGoal()` without
    // being reported.
    static std::unique_ptr<AgentGoalFileMonitor> create(const QString& filePath);
    ~AgentGoalFileMonitor() override;

    // Called with each new goal: trimmed of white space and line breaks at both ends, non-empty,
    // different from the one before.
    std::function<void(const QString& goal)> onGoal;

    // Stops watching; nothing is reported afterwards. The file goes too when this monitor made it
    // and it is still that same empty file.
    void stop();
    bool isWatching() const { return watch_ >= 0; }

    const QString& filePath() const { return filePath_; }
    const std::optional<QString>& lastGoal() const { return lastGoal_; }

private:
    explicit AgentGoalFileMonitor(QString filePath);
    bool start();
    void ensureFileExists();
    void removeOwnEmptyFile();
    void readGoal();
    void handle(const QList<Platform::InotifyEvent>& events);

    QString filePath_;
    QByteArray fileName_;
    std::optional<QString> lastGoal_;
    int watch_ = -1;
    QMetaObject::Connection connection_;
    // The file this monitor made (device and inode), until it is removed or stops being empty.
    std::optional<std::pair<dev_t, ino_t>> madeFile_;
};

} // namespace Terminal
