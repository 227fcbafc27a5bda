#pragma once

#include "Kavrello/Workspace/KavrelloSessionSnapshot.h"
#include "Kavrello/Workspace/KavrelloSessionWriter.h"
#include "AppMessaging/KavrelloTimerSource.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace Kavrello {

// The session file of one window: snapshots handed over are written 1.5 s after the last one,
// on the session writer's thread. Main thread only.
class KavrelloSessionPersistence {
public:
    struct Options {
        // The session folder; empty for `sessionDirectory()`.
        QString directory;
        // Interface-test launches write nothing (`isDisabledForAutomation`).
        bool disabled = false;
        std::shared_ptr<AppMessaging::KavrelloTimerSource> timers;
    };

    static constexpr int debounceMilliseconds = 1500;

    KavrelloSessionPersistence(const QUuid& sessionID, Options options);
    ~KavrelloSessionPersistence();

    KavrelloSessionPersistence(const KavrelloSessionPersistence&) = delete;
    KavrelloSessionPersistence& operator=(const KavrelloSessionPersistence&) = delete;

    const QUuid& sessionID() const { return sessionID_; }
    const QString& filePath() const { return filePath_; }
    bool isDisabled() const { return disabled_; }

    // Replaces any pending snapshot and restarts the wait.
    void save(KavrelloSessionSnapshot snapshot);
    bool hasPendingSave() const { return pending_.has_value(); }
    // Writes this snapshot now and returns once it is on disk (quitting).
    void writeNow(KavrelloSessionSnapshot snapshot);
    // Drops the pending and queued writes, then removes the file; nothing queued before can bring
    // it back.
    void deleteSession();

    // While held nothing of the window is written: a snapshot handed over waits, and neither
    // `writeNow` nor `flushAll` writes it. Letting go writes the waiting one after the usual wait.
    // (A window behind the first-run tour: nobody has seen its state yet.)
    void setHeld(bool held);
    bool isHeld() const { return held_; }

    // Asked by `flushAll` for the window's state of this moment.
    void setCurrentSnapshotProvider(std::function<KavrelloSessionSnapshot()> provider) { currentSnapshot_ = std::move(provider); }

    // At termination: every live window's current snapshot is written before this returns.
    static void flushAll();

    // $XDG_DATA_HOME/tolva/SessionSnapshots.
    static QString sessionDirectory();
    // "window-<UPPER-CASE UUID>.json".
    static QString fileName(const QUuid& sessionID);
    static QString filePath(const QUuid& sessionID, const QString& directory);

    // The window's snapshot; none when there is no file, or it is of version 1 with no area. A
    // file that cannot be read or decoded, or of another version, is renamed aside
    // ("….json.bad", never overwritten) first, so the fresh window's saves cannot destroy it.
    static std::optional<KavrelloSessionSnapshot> load(const QUuid& sessionID, const QString& directory = sessionDirectory());
    // Removes the window file and its ".tmp" companion, after the writes queued before and
    // dropping those of a live window with that id.
    static void deleteSession(const QUuid& sessionID, const QString& directory = sessionDirectory());

    // Some argument begins "--uitest" and none is "--uitest-session-restoration".
    static bool isDisabledForAutomation(const QStringList& arguments);

private:
    void writePending();

    QUuid sessionID_;
    QString directory_;
    QString filePath_;
    bool disabled_ = false;
    bool held_ = false;
    std::unique_ptr<AppMessaging::KavrelloTimer> timer_;
    std::optional<KavrelloSessionSnapshot> pending_;
    KavrelloSessionWriter::Generation generation_;
    std::function<KavrelloSessionSnapshot()> currentSnapshot_;
};

} // namespace Kavrello
