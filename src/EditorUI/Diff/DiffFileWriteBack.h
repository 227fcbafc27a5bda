#pragma once

#include "FileSystemInfrastructure/OrderedFileWriter.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace EditorUI {

// Writes the text of a diff's editable file back to disk a quiet period after the last edit,
// through the application's ordered writer. A write lands only while the disk still holds what
// this view read or last wrote: a file changed by someone else keeps its change, and the edit
// stays in the view, which says so. Pending text is written when the write-back goes away, and
// a failed write is reported. Main thread.
class DiffFileWriteBack final : public QObject {
    Q_OBJECT
public:
    static constexpr int quietPeriodMs = 600;

    // A file's text as read for editing: none when it is missing, not a regular file or not UTF-8.
    struct ReadFile {
        QString text;
        QByteArray bytes;
    };
    static std::optional<ReadFile> read(const QString& path);

    // `baseline` is what the file held when its text was read.
    DiffFileWriteBack(QString path, QByteArray baseline, QObject* parent = nullptr);
    ~DiffFileWriteBack() override;

    const QString& path() const { return path_; }
    // Restarts the quiet period; the text is written when it ends.
    void textChanged(const QString& text);
    // Writes pending text now.
    void flush();
    bool hasPendingText() const { return pending_.has_value(); }
    // Why the last write did not reach the disk; empty after a write that did.
    const QString& problem() const { return problem_; }
    void setQuietPeriod(int milliseconds) { timer_.setInterval(milliseconds); }

Q_SIGNALS:
    // A write finished, or was refused (`problem()` says why).
    void writeFinished();

private:
    void finished(const QByteArray& bytes, const FileSystemInfrastructure::OrderedFileWriter::Result& result);

    QString path_;
    // What the disk is known to hold, and what it holds once the writes queued so far land.
    QByteArray confirmed_;
    QByteArray expected_;
    std::optional<QString> pending_;
    // Set once the disk changed under the view: its later edits are not written over it.
    bool diverged_ = false;
    QString problem_;
    QTimer timer_;
};

} // namespace EditorUI
