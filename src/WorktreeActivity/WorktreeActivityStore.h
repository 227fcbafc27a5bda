#pragma once

#include "AppMessaging/KavrelloTimerSource.h"
#include "WorktreeActivityDomain/WorktreeTaskRecord.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace WorktreeActivity {

// One window's record of what the agent in each worktree folder last reported, kept across
// restarts in one JSON file. Keys are normalised folder paths. Each accepted change saves the
// whole table 0.4 s after the last change of a burst; the encoding and the write run on one
// writer thread shared by every store, in the order asked. The file holds the user's prompts
// (goals, questions), so it is the user's alone (0600). Main thread only.
class WorktreeActivityStore : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    using Table = QHash<QString, WorktreeActivityDomain::WorktreeTaskState>;
    static constexpr int saveDelayMilliseconds = 400;

    // Loads the table from `filePath` at once; an empty path keeps the table in memory only.
    WorktreeActivityStore(QString filePath, Clock now, std::shared_ptr<AppMessaging::KavrelloTimerSource> timers,
        QObject* parent = nullptr);
    ~WorktreeActivityStore() override;

    const Table& tasks() const { return tasks_; }
    const QString& filePath() const { return filePath_; }
    std::optional<WorktreeActivityDomain::WorktreeTaskState> task(const QUrl& folder) const;

    // A repeat of the stored phase, goal, kind and detail changes nothing, not even the time.
    void update(const QUrl& worktreeURL, WorktreeActivityDomain::WorktreeTaskPhase phase, const std::optional<QString>& goal,
        const std::optional<QString>& agentKind, const std::optional<QString>& detail);
    // Drops every entry whose folder is not among these.
    void prune(const QList<QUrl>& keeping);
    // Writes the table now, replacing a pending save; the future ends with the write.
    QFuture<void> flush();

    // "$XDG_DATA_HOME/tolva/worktree-activity.json".
    static QString defaultFilePath();
    // Links resolved, "." and ".." removed, no trailing slash; a folder that is gone gives its
    // cleaned absolute path.
    static QString normalizedPath(const QUrl& folder);
    // The file's table, later records winning; a file that is there but cannot be read whole is
    // kept aside as "<name>.bad" and gives an empty table.
    static Table load(const QString& filePath);
    // Creates the folder and replaces the file atomically; failures write nothing.
    static void write(const QList<WorktreeActivityDomain::WorktreeTaskRecord>& records, const QString& filePath);

Q_SIGNALS:
    void tasksChanged();

private:
    void setTasks(Table tasks);
    QList<WorktreeActivityDomain::WorktreeTaskRecord> snapshot() const;
    void scheduleSave();
    QFuture<void> startWrite();

    QString filePath_;
    Clock now_;
    Table tasks_;
    std::unique_ptr<AppMessaging::KavrelloTimer> saveTimer_;
};

} // namespace WorktreeActivity
