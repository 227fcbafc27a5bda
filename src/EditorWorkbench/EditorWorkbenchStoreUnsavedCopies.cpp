/*
 * Holds text that is still waiting to be saved in a copy on disk, one entry per file in
 * unsavedCopies_. Arming starts a timer; when it fires, the pending text is handed to the file
 * pool to be encoded and written. Jobs for one file are chained through the entry's last future,
 * so they run in order and each gets the path left by the one before. Dropping an entry discards
 * its copy, taking it hands the path to the caller.
 */
#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorWorkbench/EditorKeptAsideCopies.h"
#include "EditorWorkbench/EditorWorkbenchFileSaver.h"

#include <QPointer>

namespace EditorWorkbench {

namespace {

// Runs `job` with the copy's path from the step before, on the file pool, after that step.
template <typename Job>
QFuture<QString> after(const QFuture<QString>& previous, Job job)
{
    if (!previous.isValid())
        return QtConcurrent::run(EditorWorkbenchServices::filePool(), [job] { return job(QString()); });
    // The continuation takes the future itself, so it also runs when the step before failed;
    // without a result it passes an empty path.
    return QFuture<QString>(previous).then(EditorWorkbenchServices::filePool(), [job](QFuture<QString> done) {
        return job(done.resultCount() > 0 ? done.result() : QString());
    });
}

} // namespace

void EditorWorkbenchStore::armUnsavedCopy(const QUrl& file)
{
    if (!file.isLocalFile() || !loadedFileDocuments_.contains(file))
        return;
    UnsavedCopy& copy = unsavedCopies_[file];
    if (!copy.timer)
        copy.timer = std::shared_ptr<AppMessaging::KavrelloTimer>(timers_->makeTimer());
    const QPointer<EditorWorkbenchStore> self(this);
    copy.timer->start(unsavedCopyQuietMilliseconds, [self, file] {
        if (self)
            self->keepUnsavedCopy(file);
    });
}

void EditorWorkbenchStore::keepUnsavedCopy(const QUrl& file)
{
    const auto pending = pendingDocumentTexts_.constFind(file);
    const auto copy = unsavedCopies_.find(file);
    // The text may have been dropped, or the entry taken, between the arming and the timer.
    if (pending == pendingDocumentTexts_.constEnd() || copy == unsavedCopies_.end())
        return;
    // Encoded on the worker: the text is a snapshot, and a large one must not hold the window.
    copy->last = after(copy->last, [path = file.toLocalFile(), text = *pending](const QString& previous) {
        return EditorWorkbenchFileSaver::keepUnsavedText(path, EditorWorkbenchFileSaver::encode(text), previous);
    });
}

void EditorWorkbenchStore::dropUnsavedCopy(const QUrl& file)
{
    const UnsavedCopy copy = unsavedCopies_.take(file);
    if (copy.timer)
        copy.timer->stop();
    if (!copy.last.isValid())
        return;
    // Queued behind any write still under way, so the file that write leaves is discarded too.
    after(copy.last, [](const QString& previous) {
        if (!previous.isEmpty())
            EditorKeptAsideCopies::discard(previous);
        return QString();
    });
}

QString EditorWorkbenchStore::takeUnsavedCopy(const QUrl& file)
{
    UnsavedCopy copy = unsavedCopies_.take(file);
    if (copy.timer)
        copy.timer->stop();
    if (!copy.last.isValid())
        return {};
    // Blocks the calling thread until the chain ends; the file stays on disk.
    copy.last.waitForFinished();
    return copy.last.resultCount() > 0 ? copy.last.result() : QString();
}

QString EditorWorkbenchStore::unsavedCopy(const QUrl& url) const
{
    const auto copy = unsavedCopies_.constFind(standardized(url));
    // Unlike takeUnsavedCopy this does not wait: a copy still being written counts as none.
    if (copy == unsavedCopies_.constEnd() || !copy->last.isValid() || !copy->last.isFinished() || copy->last.resultCount() == 0)
        return {};
    return copy->last.result();
}

void EditorWorkbenchStore::dropPendingText(const QUrl& file)
{
    pendingDocumentTexts_.remove(file);
    dropUnsavedCopy(file);
}

} // namespace EditorWorkbench
