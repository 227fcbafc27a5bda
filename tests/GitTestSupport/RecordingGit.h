#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace GitTestSupport {

// A wrapper script in front of the real git that writes down every argument list it is run
// with, one file per run, then runs git with them: tests read back exactly what reached git.
class RecordingGit {
public:
    // Makes the script and its log folder inside `folder`.
    explicit RecordingGit(const QString& folder);

    QString executable() const { return script_; }
    // Every run's arguments, in the order the runs started.
    QList<QStringList> calls() const;
    // Only the runs whose first argument is `command`.
    QList<QStringList> calls(const QString& command) const;
    void clear() const;

private:
    QString script_;
    QString log_;
};

} // namespace GitTestSupport
