/*
 * Saves edits made in a diff view back to their file, each write made against the bytes the file
 * is expected to hold. A text change restarts a quiet period, after which the newest text is
 * encoded and queued on the shared ordered writer. `expected_` runs ahead with the bytes last
 * queued, while `confirmed_` follows with those a write has been confirmed for. Once the file is
 * found changed on disk, edits are refused instead of queued. Each answer is taken once, guarded
 * by a shared flag, either by this object or, after its destruction, by the shared reports.
 */
#include "EditorUI/Diff/DiffFileWriteBack.h"

#include "FileSystemInfrastructure/TextFileReader.h"

#include <QFile>
#include <QFutureWatcher>
#include <QPointer>
#include <QStringDecoder>

namespace EditorUI {

using FileSystemInfrastructure::OrderedFileWriter;

namespace {

constexpr QByteArrayView byteOrderMark = "\xEF\xBB\xBF";

// Collects the reader's bytes undecoded, since the exact content is needed as the baseline for
// later writes.
struct ByteSink {
    QByteArray bytes;
    void decode(QByteArrayView view) { bytes += view; }
    QByteArray finish() { return std::move(bytes); }
};
} // namespace

std::optional<DiffFileWriteBack::ReadFile> DiffFileWriteBack::read(const QString& path)
{
    auto bytes = FileSystemInfrastructure::TextFileReader::decode<ByteSink>(QFile::encodeName(path));
    if (!bytes)
        return std::nullopt;
    // The mark is the file's encoding, not text; a U+FEFF after it is text and stays.
    const bool mark = bytes->startsWith(byteOrderMark);
    // The flag keeps a leading U+FEFF that the decoder would otherwise drop. The file's own mark
    // is sliced off first, so of two marks in a row the second survives as text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder(QByteArrayView(*bytes).sliced(mark ? byteOrderMark.size() : 0));
    // The text is for showing; the bytes, mark included, are what a write is compared against.
    return ReadFile { text, *bytes };
}

DiffFileWriteBack::LineForm DiffFileWriteBack::LineForm::of(const ReadFile& file)
{
    const qsizetype breaks = file.text.count(u'\n');
    // CRLF form needs every break to be one: "a\r\nb\n" has two breaks but one CRLF, so it is
    // shown and written as it stands. A text without breaks is not CRLF either.
    return LineForm { breaks > 0 && file.text.count(QStringLiteral("\r\n")) == breaks };
}

QString DiffFileWriteBack::LineForm::shown(const QString& fileText) const
{
    return crLf ? QString(fileText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) : fileText;
}

QString DiffFileWriteBack::LineForm::inFile(QString shownText) const
{
    if (!crLf)
        return shownText;
    QString text;
    text.reserve(shownText.size() + shownText.count(u'\n'));
    for (qsizetype i = 0; i < shownText.size(); ++i) {
        // A line feed that already has its CR gets no second one: "a\nb\r\nc" becomes
        // "a\r\nb\r\nc".
        if (shownText[i] == u'\n' && (i == 0 || shownText[i - 1] != u'\r'))
            text += u'\r';
        text += shownText[i];
    }
    return text;
}

DiffFileWriteBackReports& DiffFileWriteBackReports::shared()
{
    static DiffFileWriteBackReports reports;
    return reports;
}

void DiffFileWriteBackReports::settle(const LateWrite& write, const OrderedFileWriter::Result& result)
{
    // Callers set the write's `taken` flag before coming here, so this drops its own entry as
    // well.
    std::erase_if(lateWrites_, [](const LateWrite& each) { return *each.taken; });
    if (result)
        return;
    // A refused edit goes to the sink whole, so its owner still has the text; other failures are
    // only reported.
    if (result.error() == OrderedFileWriter::Error::changedOnDisk && write.sink)
        write.sink(write.bytes);
    else
        DiffFileWriteBack::reportLate(write.path, result.error());
}

void DiffFileWriteBackReports::waitForLateWrites()
{
    // A copy, because `settle` erases from `lateWrites_` during the loop.
    std::vector<LateWrite> writes = lateWrites_;
    for (LateWrite& each : writes) {
        each.future.waitForFinished();
        // Whoever flips the flag handles the answer; the watcher's handler finds it set later and
        // returns.
        if (!std::exchange(*each.taken, true))
            settle(each, each.future.result());
    }
}

// `baseline` is the file's raw content as read; whether it starts with a mark decides if the
// writes carry one.
DiffFileWriteBack::DiffFileWriteBack(QString path, QByteArray baseline, QObject* parent)
    : QObject(parent)
    , path_(std::move(path))
    , byteOrderMark_(baseline.startsWith(byteOrderMark))
    , confirmed_(baseline)
    , expected_(std::move(baseline))
{
    timer_.setSingleShot(true);
    timer_.setInterval(quietPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &DiffFileWriteBack::flush);
}

DiffFileWriteBack::~DiffFileWriteBack()
{
    // A view torn down inside the quiet period (a mode toggle, a font change) still saves; an
    // edit it cannot write is told about, since the view that would show it is going.
    const bool refused = pending_ && diverged_ && !refusalSink_;
    // `refused` had to be worked out before this call, which empties `pending_`.
    flush();
    if (refused)
        reportLate(path_, OrderedFileWriter::Error::changedOnDisk);
    // Answers still to come are the reports' to take.
    for (const InFlight& each : inFlight_) {
        if (!*each.taken)
            DiffFileWriteBackReports::shared().lateWrites_.push_back({ each.future, path_, each.bytes, each.taken, refusalSink_ });
    }
}

void DiffFileWriteBack::reportLate(const QString& path, OrderedFileWriter::Error error)
{
    Q_EMIT DiffFileWriteBackReports::shared().problem(path,
        error == OrderedFileWriter::Error::changedOnDisk ? tr("The file changed on disk.")
                                                         : tr("The file could not be written: %1").arg(OrderedFileWriter::message(error)));
}

QString DiffFileWriteBack::problemText(const QString& path, OrderedFileWriter::Error error)
{
    return error == OrderedFileWriter::Error::changedOnDisk ? tr("%1 changed on disk; this edit was not written.").arg(path)
                                                            : tr("%1 could not be saved: %2").arg(path, OrderedFileWriter::message(error));
}

void DiffFileWriteBack::textChanged(const QString& text)
{
    // Only the newest text is kept, and each change starts the wait anew, so a burst of typing
    // ends in one write.
    pending_ = text;
    timer_.start();
}

bool DiffFileWriteBack::diskHoldsLastWrite() const
{
    // With an edit waiting or a write under way, `confirmed_` is not what the disk is meant to
    // hold, so comparing would say nothing.
    if (!written_ || diverged_ || pending_ || writesInFlight_ > 0)
        return false;
    QFile file(path_);
    return file.open(QIODevice::ReadOnly) && file.readAll() == confirmed_;
}

void DiffFileWriteBack::flush()
{
    timer_.stop();
    if (!pending_)
        return;
    // The exchange takes the text and leaves nothing pending, so a second flush does nothing.
    const QByteArray bytes = (byteOrderMark_ ? byteOrderMark.toByteArray() : QByteArray()) + std::exchange(pending_, std::nullopt)->toUtf8();
    if (diverged_) {
        refuse(bytes);
        Q_EMIT writeFinished();
        return;
    }
    // Gone with the view, the write still lands, and what went wrong with it is reported all the
    // same, or kept by the sink: the watcher outlives the view.
    auto* watcher = new QFutureWatcher<OrderedFileWriter::Result>(&DiffFileWriteBackReports::shared());
    // Becomes null when this object is destroyed, which sends the answer to the shared reports
    // instead.
    const QPointer<DiffFileWriteBack> self(this);
    auto taken = std::make_shared<bool>(false);
    connect(watcher, &QFutureWatcherBase::finished, &DiffFileWriteBackReports::shared(), [self, watcher, bytes, taken, path = path_, sink = refusalSink_] {
        watcher->deleteLater();
        // Waited for already.
        if (std::exchange(*taken, true))
            return;
        const OrderedFileWriter::Result result = watcher->future().result();
        if (self)
            self->finished(bytes, result);
        else
            DiffFileWriteBackReports::shared().settle({ watcher->future(), path, bytes, taken, sink }, result);
    });
    ++writesInFlight_;
    // Compared with the bytes queued before, not those confirmed: starting from A, edits B and C
    // queue B against A and C against B, without waiting for B's answer.
    QFuture<OrderedFileWriter::Result> future = OrderedFileWriter::shared().write(path_, bytes, expected_);
    inFlight_.push_back({ future, bytes, taken });
    // Set last, after the handler is connected and the entry recorded, so even a future that has
    // already finished reaches the handler.
    watcher->setFuture(future);
    expected_ = bytes;
}

// Covers queued writes only; an edit still in its quiet period has to be flushed first.
void DiffFileWriteBack::waitForWrites()
{
    // In the order queued: a later answer builds on an earlier one.
    std::vector<InFlight> flights = inFlight_;
    // Runs over the copy, since `finished` erases from `inFlight_`.
    for (InFlight& each : flights) {
        each.future.waitForFinished();
        if (!std::exchange(*each.taken, true))
            finished(each.bytes, each.future.result());
    }
}

void DiffFileWriteBack::refuse(const QByteArray& bytes)
{
    problem_ = problemText(path_, OrderedFileWriter::Error::changedOnDisk);
    if (refusalSink_)
        refusalSink_(bytes);
    else
        refused_ = bytes;
}

void DiffFileWriteBack::finished(const QByteArray& bytes, const OrderedFileWriter::Result& result)
{
    --writesInFlight_;
    // Relies on the caller having set `taken` for this answer.
    std::erase_if(inFlight_, [](const InFlight& each) { return *each.taken; });
    if (result) {
        confirmed_ = bytes;
        written_ = true;
        problem_.clear();
        Q_EMIT writeFinished();
        return;
    }
    if (result.error() == OrderedFileWriter::Error::changedOnDisk) {
        // From here on `flush` refuses edits, so the outside change is not overwritten.
        diverged_ = true;
        refuse(bytes);
    } else {
        expected_ = confirmed_; // the disk still holds what it held: the next edit writes against that
        problem_ = problemText(path_, result.error());
    }
    Q_EMIT writeFinished();
}

} // namespace EditorUI
