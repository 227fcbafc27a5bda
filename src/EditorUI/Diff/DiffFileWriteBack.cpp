#include "EditorUI/Diff/DiffFileWriteBack.h"

#include "FileSystemInfrastructure/TextFileReader.h"

#include <QFile>
#include <QFutureWatcher>

namespace EditorUI {

using FileSystemInfrastructure::OrderedFileWriter;

namespace {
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
    return ReadFile { QString::fromUtf8(*bytes), *bytes };
}

DiffFileWriteBack::DiffFileWriteBack(QString path, QByteArray baseline, QObject* parent)
    : QObject(parent)
    , path_(std::move(path))
    , confirmed_(baseline)
    , expected_(std::move(baseline))
{
    timer_.setSingleShot(true);
    timer_.setInterval(quietPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &DiffFileWriteBack::flush);
}

DiffFileWriteBack::~DiffFileWriteBack()
{
    // A view torn down inside the quiet period (a mode toggle, a font change) still saves.
    flush();
}

void DiffFileWriteBack::textChanged(const QString& text)
{
    pending_ = text;
    timer_.start();
}

void DiffFileWriteBack::flush()
{
    timer_.stop();
    if (!pending_)
        return;
    const QByteArray bytes = std::exchange(pending_, std::nullopt)->toUtf8();
    if (diverged_) {
        problem_ = tr("%1 changed on disk; this edit was not written.").arg(path_);
        Q_EMIT writeFinished();
        return;
    }
    // Gone with the view, the write still lands; only its report is not shown.
    auto* watcher = new QFutureWatcher<OrderedFileWriter::Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, bytes] {
        watcher->deleteLater();
        finished(bytes, watcher->future().result());
    });
    watcher->setFuture(OrderedFileWriter::shared().write(path_, bytes, expected_));
    expected_ = bytes;
}

void DiffFileWriteBack::finished(const QByteArray& bytes, const OrderedFileWriter::Result& result)
{
    if (result) {
        confirmed_ = bytes;
        problem_.clear();
    } else if (result.error() == OrderedFileWriter::Error::changedOnDisk) {
        diverged_ = true;
        problem_ = tr("%1 changed on disk; this edit was not written.").arg(path_);
    } else {
        // The disk still holds what it held: the next edit writes against that.
        expected_ = confirmed_;
        problem_ = tr("%1 could not be saved: %2").arg(path_, OrderedFileWriter::message(result.error()));
    }
    Q_EMIT writeFinished();
}

} // namespace EditorUI
