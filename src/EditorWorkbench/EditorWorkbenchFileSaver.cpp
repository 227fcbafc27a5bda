#include "EditorWorkbench/EditorWorkbenchFileSaver.h"

#include "EditorWorkbench/EditorKeptAsideCopies.h"
#include "EditorWorkbench/EditorWorkbenchLog.h"

#include "FileSystemInfrastructure/OrderedFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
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

QString EditorWorkbenchFileSaver::unsavedEditsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tolva/Unsaved Edits");
}

QString EditorWorkbenchFileSaver::keepAside(const QString& path, const QByteArray& bytes)
{
    const QFileInfo original(path);
    const auto tryIn = [&](const QString& folder) -> QString {
        if (!QFileInfo(folder).isDir())
            return {};
        const QString base = QDir(folder).filePath(original.fileName() + QStringLiteral(".unsaved"));
        for (int number = 1; number <= 100; ++number) {
            const QString candidate = number == 1 ? base : base + u'-' + QString::number(number);
            const QFileInfo info(candidate);
            if (info.exists() || info.isSymLink())
                continue;
            // Expecting nothing: a file another program made under that name meanwhile is kept.
            if (OrderedFileWriter::shared().write(candidate, bytes, QByteArray()).result())
                return candidate;
            return {};
        }
        return {};
    };
    // Never in the project, where it would show in its tree and as untracked in git: beside the
    // file only when the data folder cannot take it.
    QString kept = QDir().mkpath(unsavedEditsFolder()) ? tryIn(unsavedEditsFolder()) : QString();
    if (kept.isEmpty())
        kept = tryIn(original.absolutePath());
    if (kept.isEmpty()) {
        logEvent(QStringLiteral("document.save.keepAside.failed"), QStringLiteral("path=%1").arg(path), true);
        return kept;
    }
    logEvent(QStringLiteral("document.save.keptAside"), QStringLiteral("path=%1 copy=%2").arg(path, kept), true);
    // Offered when the file is next opened, at this start or a later one.
    EditorKeptAsideCopies::record(original.absoluteFilePath(), kept);
    return kept;
}

QFuture<EditorSaveResult> EditorWorkbenchFileSaver::save(const EditorSaveRequest& request)
{
    prune();
    const QString path = request.file.toLocalFile();
    const auto write = [path, request]() -> EditorSaveResult {
        Common::markThisThreadAsBatchWork();
        const QByteArray bytes = encode(request.text);
        std::optional<QByteArray> expected;
        if (request.expectedOnDisk)
            expected = encode(*request.expectedOnDisk);
        const OrderedFileWriter::Result result = OrderedFileWriter::shared().write(path, bytes, std::move(expected)).result();
        if (result)
            return {};
        EditorSaveError error { OrderedFileWriter::message(result.error()), result.error() == OrderedFileWriter::Error::changedOnDisk };
        if (request.keepsTextWhenRefused) {
            if (const QString kept = keepAside(path, bytes); !kept.isEmpty())
                error.message += QStringLiteral(" Your text was kept in %1.").arg(kept);
        }
        return std::unexpected(error);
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
