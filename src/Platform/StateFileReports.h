#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

namespace Platform {

// What happened to the application's own files that the user must hear of: a write that failed
// (said once per file until a write of it succeeds) and a file that could not be read and was
// kept aside while the application started afresh. Writers report from any thread; the
// application takes the notices on the main thread and shows them.
class StateFileReports final : public QObject {
    Q_OBJECT
public:
    struct Notice {
        enum class Kind { writeFailed, reset };
        Kind kind = Kind::writeFailed;
        // What the file holds, as the user knows it: "the session", "settings".
        QString what;
        QString path;
        // The system's reason, or why the file could not be read.
        QString reason;
        // A reset file: where the old one is kept now.
        QString keptAs;
        bool operator==(const Notice&) const = default;
    };

    static StateFileReports& shared();

    // A write of the file failed: told unless its last write failed too.
    void writeFailed(const QString& path, const QString& what, const QString& reason);
    // A write of the file succeeded: its next failure is told again.
    void writeSucceeded(const QString& path);
    // The file could not be read and is kept as `keptAs`; the application goes on without it.
    void reset(const QString& path, const QString& what, const QString& reason, const QString& keptAs);

    // The notices not taken yet, oldest first; taking them empties the list.
    QList<Notice> takeNotices();
    // The files whose last write failed.
    QSet<QString> failingFiles() const;
    // Forgets everything: for tests that start over.
    void clear();

Q_SIGNALS:
    // Notices wait to be taken; emitted on the reporting thread.
    void noticesWaiting();

private:
    StateFileReports() = default;
    void add(Notice notice);

    mutable QMutex mutex_;
    QList<Notice> notices_;
    QSet<QString> failing_;
};

} // namespace Platform
