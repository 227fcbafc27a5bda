#include "EditorWorkbench/EditorWorkbenchFileSaver.h"

#include "FileSystemInfrastructure/OrderedFileWriter.h"

#include <QStringEncoder>
#include <QtConcurrent/QtConcurrentRun>

namespace EditorWorkbench {

using FileSystemInfrastructure::OrderedFileWriter;

QByteArray EditorWorkbenchFileSaver::encode(const EditorEngine::TextBuffer& text)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(text.utf8Length()) + 3);
    if (text.hasByteOrderMark())
        bytes += "\xEF\xBB\xBF";
    // Stateful: a surrogate pair split between two chunks is joined.
    QStringEncoder encoder(QStringEncoder::Utf8);
    text.forEachChunk(0, text.utf16Length(), [&](std::u16string_view chunk, qint64) {
        bytes += encoder(QStringView(chunk.data(), qsizetype(chunk.size())));
        return true;
    });
    return bytes;
}

QFuture<EditorSaveResult> EditorWorkbenchFileSaver::save(const QUrl& file, const EditorEngine::TextBuffer& text)
{
    prune();
    const QString path = file.toLocalFile();
    const auto write = [path, text]() -> EditorSaveResult {
        Common::markThisThreadAsBatchWork();
        const OrderedFileWriter::Result result = OrderedFileWriter::shared().write(path, encode(text)).result();
        if (!result)
            return std::unexpected(OrderedFileWriter::message(result.error()));
        return {};
    };
    // Encoded on a worker after the file's previous save was queued, so the writer sees them in order.
    QFuture<EditorSaveResult> previous = lastSave_.value(path);
    QFuture<EditorSaveResult> next = previous.isValid()
        ? previous.then(EditorWorkbenchServices::filePool(), [write](const QFuture<EditorSaveResult>&) { return write(); })
        : QtConcurrent::run(EditorWorkbenchServices::filePool(), write);
    lastSave_.insert(path, next);
    return next;
}

void EditorWorkbenchFileSaver::prune()
{
    for (auto it = lastSave_.begin(); it != lastSave_.end();) {
        if (it->isFinished())
            it = lastSave_.erase(it);
        else
            ++it;
    }
}

int EditorWorkbenchFileSaver::pendingCount()
{
    prune();
    return int(lastSave_.size());
}

void EditorWorkbenchFileSaver::waitForIdle()
{
    for (auto& future : lastSave_)
        future.waitForFinished();
    lastSave_.clear();
    OrderedFileWriter::shared().waitForIdle();
}

} // namespace EditorWorkbench
