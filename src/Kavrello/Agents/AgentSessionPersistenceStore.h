#pragma once

#include "Kavrello/Agents/PersistedAgentContext.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QThread;
class QTimer;

namespace Kavrello {

// What the application remembers of each agent session across launches, shared by every window,
// mirrored in ~/.tolva/sessions/contexts.json. Changes are saved together 0.5 s after the first
// of them; the file is read and written on one writer thread, in the order the work was asked
// for, so a newer snapshot is never replaced by an older one. The file holds prompts and tool
// targets: it is the user's alone (0600, in a 0700 folder). A file that cannot be read whole is
// kept aside as "contexts.json.bad" before anything is written, with the contexts it could give.
// Main thread only.
class AgentSessionPersistenceStore : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString filePath;
        // Seconds since 1970.
        std::function<double()> now;
        std::chrono::milliseconds saveDelay { 500 };
    };

    // 90 days.
    static constexpr double maximumAge = 7'776'000;
    // Seconds: how stale the file's stamps of unchanged live sessions may get.
    static constexpr double restampSaveInterval = 600;
    static constexpr int maximumCount = 300;

    // Starts reading the file.
    explicit AgentSessionPersistenceStore(Options options, QObject* parent = nullptr);
    // Waits for the file work already asked for.
    ~AgentSessionPersistenceStore() override;

    // The process's store, on the user's file; made on first use.
    static AgentSessionPersistenceStore& shared();
    // "<home>/.tolva/sessions/contexts.json".
    static QString defaultFilePath(const QString& home);

    std::optional<PersistedAgentContext> context(const QString& key) const;
    // Stamps `updatedAt` with the current time and schedules a save.
    void setContext(PersistedAgentContext context, const QString& key);
    // A live session seen again unchanged: its `updatedAt` becomes now, so it neither ages out
    // while it runs nor sinks in the history. Written with the next save, or by a save of its own
    // when none was made for `restampSaveInterval`.
    void touchContext(const QString& key);
    // Schedules a save only when something was stored under the key.
    void removeContext(const QString& key);
    void saveNow();
    // Quitting: saves what changed since the last save and waits until the file holds it.
    void flush();
    // The most recently updated context whose `worktreePath` is the folder's path.
    std::optional<PersistedAgentContext> latestContext(const QUrl& worktree) const;
    // Newest first.
    QList<std::pair<QString, PersistedAgentContext>> recentContexts() const;

    const QString& filePath() const { return options_.filePath; }
    bool isLoaded() const { return isLoaded_; }
    bool isSaveScheduled() const { return saveScheduled_; }
    // Snapshots written to the file so far.
    int completedWrites() const { return completedWrites_.load(); }
    // Blocks until every file task asked for so far has run (quitting, tests).
    void waitForFileWork();

Q_SIGNALS:
    void loaded();

private:
    void scheduleSave();
    void save();
    void prune();
    void merge(const QHash<QString, PersistedAgentContext>& fromFile);
    // Runs on the writer thread after the work asked for before it.
    void onWriter(std::function<void()> work);

    Options options_;
    // Each context is shared, never changed in place: the writer's copy of the cache holds the
    // same records, so a change while it writes copies pointers, not contexts.
    using Contexts = QHash<QString, std::shared_ptr<const PersistedAgentContext>>;
    Contexts cache_;
    bool isLoaded_ = false;
    bool saveScheduled_ = false;
    // Something changed since the last save.
    bool unsaved_ = false;
    // When the last save was asked for, in seconds since 1970.
    double lastSaveAt_ = 0;
    QTimer* saveTimer_;
    // The one thread that touches the file, for the store's life; an object living there takes
    // the work in order.
    std::unique_ptr<QThread> writerThread_;
    std::unique_ptr<QObject> writer_;
    std::atomic<int> completedWrites_ { 0 };
};

} // namespace Kavrello
