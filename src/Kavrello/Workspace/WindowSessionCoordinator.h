#pragma once

#include "Kavrello/Workspace/WindowSessionLedger.h"

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace Kavrello {

// The process-wide list of open windows ("windows.json") that brings every window back at the
// next launch, and the quitting flag. One process owns the session folder at a time, through a
// lock file there; a process that cannot take it runs without session files. Main thread only.
class WindowSessionCoordinator {
public:
    struct Options {
        QString directory;
        // Interface-test launches: nothing is read, written or removed.
        bool skipsPersistence = false;
    };

    // The process's instance, made on first use from the launch arguments.
    static WindowSessionCoordinator& shared();

    explicit WindowSessionCoordinator(Options options);

    const WindowSessionLedger& ledger() const { return ledger_; }
    bool skipsPersistence() const { return skipsPersistence_; }
    // Another process holds the session folder: this one keeps no session files.
    bool lostSessionLock() const { return lostLock_; }
    const QString& directory() const { return directory_; }

    bool isQuitting = false;
    bool didTriggerReopen = false;

    WindowSessionLedger::Claim claimWindowSession();
    // A window closed while the application keeps running: its id leaves the list and its file
    // goes. Nothing while quitting or without session files.
    void releaseWindowSession(const QUuid& id);
    // A reset launch: an empty list and no saved window or legacy file.
    void resetSavedSessions();

    // Compact JSON array of upper-case UUIDs, written atomically.
    static void writeManifest(const QList<QUuid>& ids, const QString& directory);
    // Removes "window-*.json" files the list does not name; everything else stays.
    static void removeStaleSessionFiles(const QList<QUuid>& keeping, const QString& directory);
    static bool hasLegacySession(const QString& directory);
    static void migrateLegacySession(const QUuid& id, const QString& directory);

private:
    QList<QUuid> readSavedList();

    QString directory_;
    bool skipsPersistence_ = false;
    bool lostLock_ = false;
    std::unique_ptr<QLockFile> lock_;
    WindowSessionLedger ledger_;
};

} // namespace Kavrello
