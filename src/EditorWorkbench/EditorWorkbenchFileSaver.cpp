#include "EditorWorkbench/EditorWorkbenchFileSaver.h"

#include "EditorWorkbench/EditorKeptAsideCopies.h"
#include "EditorWorkbench/EditorWorkbenchLog.h"

#include "FileSystemInfrastructure/OrderedFileWriter.h"
#include "Platform/StateFileReports.h"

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

namespace {

// Kept copies are the user's text: a failed write of one is told like one of the application's
// own files.
const QString copyWhat = QStringLiteral("a copy of unsaved text");

void reportCopyWrite(const QString& copy, const OrderedFileWriter::Result& result)
{
    if (result)
        Platform::StateFileReports::shared().writeSucceeded(copy);
    else
        Platform::StateFileReports::shared().writeFailed(copy, copyWhat, OrderedFileWriter::message(result.error()));
}

// A new copy of the file's text in `folder` ("notes.txt.unsaved", then "-2"...), recorded before
// it is written so that a crash in between leaves no copy unknown; empty when the folder takes
// none.
QString writeNewCopy(const QString& folder, const QString& file, const QByteArray& bytes, EditorKeptAsideCopies::Kept kept)
{
    if (!QFileInfo(folder).isDir())
        return {};
    const QString base = QDir(folder).filePath(QFileInfo(file).fileName() + QStringLiteral(".unsaved"));
    for (int number = 1; number <= 100; ++number) {
        const QString candidate = number == 1 ? base : base + u'-' + QString::number(number);
        const QFileInfo info(candidate);
        if (info.exists() || info.isSymLink())
            continue;
        EditorKeptAsideCopies::record(file, candidate, kept);
        // Expecting nothing: a file another program made under that name meanwhile is kept.
        const OrderedFileWriter::Result result = OrderedFileWriter::shared().write(candidate, bytes, QByteArray()).result();
        reportCopyWrite(candidate, result);
        if (result)
            return candidate;
        EditorKeptAsideCopies::forget(candidate);
        return {};
    }
    return {};
}

// Writes over a copy this process keeps; false when it is gone or refused.
bool rewriteCopy(const QString& copy, const QByteArray& bytes)
{
    if (copy.isEmpty() || !QFileInfo(copy).isFile())
        return false;
    const OrderedFileWriter::Result result = OrderedFileWriter::shared().write(copy, bytes).result();
    reportCopyWrite(copy, result);
    return result.has_value();
}

} // namespace

QString EditorWorkbenchFileSaver::keepAside(const QString& path, const QByteArray& bytes, const QString& reuse)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    // Never in the project, where it would show in its tree and as untracked in git: beside the
    // file only when the data folder cannot take it. Offered when the file is next opened, at
    // this start or a later one.
    QString kept;
    if (rewriteCopy(reuse, bytes)) {
        kept = reuse;
        EditorKeptAsideCopies::record(file, kept);
    }
    if (kept.isEmpty() && QDir().mkpath(unsavedEditsFolder()))
        kept = writeNewCopy(unsavedEditsFolder(), file, bytes, EditorKeptAsideCopies::Kept::refused);
    if (kept.isEmpty())
        kept = writeNewCopy(QFileInfo(file).absolutePath(), file, bytes, EditorKeptAsideCopies::Kept::refused);
    if (kept.isEmpty()) {
        logEvent(QStringLiteral("document.save.keepAside.failed"), QStringLiteral("path=%1").arg(path), true);
        return kept;
    }
    logEvent(QStringLiteral("document.save.keptAside"), QStringLiteral("path=%1 copy=%2").arg(path, kept), true);
    if (!reuse.isEmpty() && kept != reuse)
        EditorKeptAsideCopies::discard(reuse);
    return kept;
}

QString EditorWorkbenchFileSaver::keepUnsavedText(const QString& path, const QByteArray& bytes, const QString& previous)
{
    if (rewriteCopy(previous, bytes))
        return previous;
    const QString file = QFileInfo(path).absoluteFilePath();
    const QString kept = QDir().mkpath(unsavedEditsFolder())
        ? writeNewCopy(unsavedEditsFolder(), file, bytes, EditorKeptAsideCopies::Kept::whileUnsaved)
        : QString();
    if (!previous.isEmpty())
        EditorKeptAsideCopies::discard(previous);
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
        const OrderedFileWriter::Result result = OrderedFileWriter::shared()
                                                     .write(path, bytes, std::move(expected),
                                                         request.overwritesReadOnly ? OrderedFileWriter::ReadOnlyFile::overwritten
                                                                                    : OrderedFileWriter::ReadOnlyFile::refused)
                                                     .result();
        if (result) {
            // The file holds the text: the copy kept while it waited goes.
            if (!request.unsavedCopy.isEmpty())
                EditorKeptAsideCopies::discard(request.unsavedCopy);
            return {};
        }
        EditorSaveError error { OrderedFileWriter::message(result.error()), result.error() == OrderedFileWriter::Error::changedOnDisk,
            result.error() == OrderedFileWriter::Error::readOnly };
        // A write in place that failed may have left part of it in the file: the text is kept
        // whatever comes next.
        if (request.keepsTextWhenRefused || result.error().inPlace) {
            if (const QString kept = keepAside(path, bytes, request.unsavedCopy); !kept.isEmpty()) {
                if (!error.message.endsWith(u'.'))
                    error.message += u'.';
                error.message += QStringLiteral(" Your text was kept in %1.").arg(kept);
            }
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
