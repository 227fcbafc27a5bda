#pragma once

#include "FileSystemInfrastructure/OrderedFileWriter.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace EditorUI {

// What the write-backs of views that are gone have to say: a write that failed or was refused
// after its view closed, or an edit a closing view could not write. No view is left to show it,
// so the application does. One for the process; main thread.
class DiffFileWriteBackReports final : public QObject {
    Q_OBJECT
public:
    static DiffFileWriteBackReports& shared();

    // Blocks until the writes of write-backs already gone finished, and takes their answers now
    // (a refusal goes to the write-back's sink), so a close or a quit knows them before it asks.
    void waitForLateWrites();

Q_SIGNALS:
    // The file, and why the edit did not reach it.
    void problem(const QString& path, const QString& reason);

private:
    friend class DiffFileWriteBack;
    // A write whose write-back went before its answer came; taken once, here or by its watcher.
    struct LateWrite {
        QFuture<FileSystemInfrastructure::OrderedFileWriter::Result> future;
        QString path;
        QByteArray bytes;
        std::shared_ptr<bool> taken;
        std::function<void(const QByteArray&)> sink;
    };
    void settle(const LateWrite& write, const FileSystemInfrastructure::OrderedFileWriter::Result& result);
    std::vector<LateWrite> lateWrites_;
};

// Writes the text of a diff's editable file back to disk a quiet period after the last edit,
// through the application's ordered writer. A write lands only while the disk still holds what
// this view read or last wrote: a file changed by someone else keeps its change, and the edit
// stays in the view, which says so. Pending text is written when the write-back goes away, and
// a failed write is reported: by the view while it is there, else through the reports. The
// file's byte-order mark and line breaks are kept. Main thread.
class DiffFileWriteBack final : public QObject {
    Q_OBJECT
public:
    static constexpr int quietPeriodMs = 600;

    // A file's text as read for editing (its byte-order mark not in the text): none when it is
    // missing, not a regular file, binary or not UTF-8.
    struct ReadFile {
        QString text;
        QByteArray bytes;
    };
    static std::optional<ReadFile> read(const QString& path);

    // How a diff's lines show a file, and back: git's lines end without the CR of a CR LF break,
    // and a file's breaks come back as CR LF when every one of them was. The byte-order mark is
    // in neither (the write-back writes it).
    struct LineForm {
        bool crLf = false;
        static LineForm of(const ReadFile& file);
        // The file's text as the lines show it, and a text in that form as the file holds it.
        QString shown(const QString& fileText) const;
        QString inFile(QString shownText) const;
    };

    // `baseline` is what the file held when its text was read.
    DiffFileWriteBack(QString path, QByteArray baseline, QObject* parent = nullptr);
    ~DiffFileWriteBack() override;

    const QString& path() const { return path_; }
    // Restarts the quiet period; the text is written when it ends.
    void textChanged(const QString& text);
    // Writes pending text now.
    void flush();
    bool hasPendingText() const { return pending_.has_value(); }
    // A write queued and not finished yet.
    bool isWriting() const { return writesInFlight_ > 0; }
    // An edit of this write-back has reached the disk.
    bool hasWritten() const { return written_; }
    // The file holds, byte for byte, the last edit this write-back wrote, and nothing else waits.
    bool diskHoldsLastWrite() const;
    // The disk changed under the view: no later edit of this write-back is written.
    bool hasDiverged() const { return diverged_; }
    // The bytes of the last edit not written because the file changed on disk, until taken: what
    // the user typed, for the view to keep aside. None with a refusal sink, which took them.
    std::optional<QByteArray> takeRefusedBytes() { return std::exchange(refused_, std::nullopt); }
    // Given each edit not written because the file changed on disk, also once this write-back is
    // gone (its write still lands, or is refused, after its view closed).
    using RefusalSink = std::function<void(const QByteArray& bytes)>;
    void setRefusalSink(RefusalSink sink) { refusalSink_ = std::move(sink); }
    // Blocks until every write queued so far finished, and takes each answer now.
    void waitForWrites();
    // Why the last write did not reach the disk; empty after a write that did.
    const QString& problem() const { return problem_; }
    void setQuietPeriod(int milliseconds) { timer_.setInterval(milliseconds); }

Q_SIGNALS:
    // A write finished, or was refused (`problem()` says why).
    void writeFinished();

private:
    friend class DiffFileWriteBackReports;
    void finished(const QByteArray& bytes, const FileSystemInfrastructure::OrderedFileWriter::Result& result);
    void refuse(const QByteArray& bytes);
    static QString problemText(const QString& path, FileSystemInfrastructure::OrderedFileWriter::Error error);
    static void reportLate(const QString& path, FileSystemInfrastructure::OrderedFileWriter::Error error);

    QString path_;
    // Written before the text when the file had one.
    bool byteOrderMark_ = false;
    // What the disk is known to hold, and what it holds once the writes queued so far land.
    QByteArray confirmed_;
    QByteArray expected_;
    std::optional<QString> pending_;
    // Set once the disk changed under the view: its later edits are not written over it.
    bool diverged_ = false;
    std::optional<QByteArray> refused_;
    RefusalSink refusalSink_;
    int writesInFlight_ = 0;
    // The writes queued and not answered yet; each answer is taken once, waited for or not.
    struct InFlight {
        QFuture<FileSystemInfrastructure::OrderedFileWriter::Result> future;
        QByteArray bytes;
        std::shared_ptr<bool> taken;
    };
    std::vector<InFlight> inFlight_;
    bool written_ = false;
    QString problem_;
    QTimer timer_;
};

} // namespace EditorUI
