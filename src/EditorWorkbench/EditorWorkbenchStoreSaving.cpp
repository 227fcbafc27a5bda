#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorWorkbench/EditorWorkbenchLog.h"

#include "EditorUI/Diff/DiffKeptEdits.h"
#include "EditorUI/Model/EditorCoordinator.h"

#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace EditorWorkbench {

using EditorEngine::TextBuffer;

// MARK: edits and dirty marks

void EditorWorkbenchStore::handleDocumentChange(const TextBuffer& text, const QUrl& url)
{
    const QUrl file = standardized(url);
    // Undone (or typed) back to what the file holds: nothing is left to save. Only while no
    // write is on its way and the file did not change under the editor, as then the disk is
    // about to hold, or already holds, something else.
    if (!savesInFlight_.contains(file) && !externalChangedURLs_.contains(file)) {
        const auto disk = lastKnownDiskText_.constFind(file);
        if (disk != lastKnownDiskText_.constEnd() && text.utf16Length() == disk->utf16Length()
            && text.withFinalBreak(disk->finalBreak()) == *disk) {
            stopSaveTimer(file);
            dropPendingText(file);
            setDirty(false, file);
            return;
        }
    }
    setDirty(true, url);
    recordPendingText(text, url);
}

void EditorWorkbenchStore::setDirty(bool dirty, const QUrl& url)
{
    const QUrl file = standardized(url);
    EditorWindowState state = windowState_;
    for (auto& group : state.groups) {
        for (auto& tab : group.tabs) {
            if (standardized(tab.bufferID) == file && tab.isDirtySnapshot != dirty)
                tab.isDirtySnapshot = dirty;
        }
    }
    setWindowState(std::move(state));
}

void EditorWorkbenchStore::recordPendingText(const TextBuffer& text, const QUrl& url)
{
    if (!services_.saveHandler)
        return;
    const QUrl file = standardized(url);
    pendingDocumentTexts_.insert(file, text);
    // Kept aside once the edits rest, written or not: a crash loses nothing.
    armUnsavedCopy(file);
    // A file changed or deleted on disk is not written behind the user's back: its banner waits
    // for their answer.
    if (isMarkedOnDisk(file))
        return;
    armAutosave(file);
}

void EditorWorkbenchStore::armAutosave(const QUrl& file)
{
    // Read at every edit, so switching autosave on or off takes effect at once.
    if (!services_.isAutosaveEnabled || !services_.isAutosaveEnabled())
        return;
    auto& timer = saveTimers_[file];
    if (!timer)
        timer = std::shared_ptr<AppMessaging::KavrelloTimer>(timers_->makeTimer());
    const QPointer<EditorWorkbenchStore> self(this);
    timer->start(saveDebounceMilliseconds, [self, file] {
        if (self)
            self->dispatchSave(file, QStringLiteral("debounced"));
    });
}

// MARK: saves

void EditorWorkbenchStore::stopSaveTimer(const QUrl& file)
{
    // Stopped, not dropped: this may run inside the timer's own callback.
    if (const auto timer = saveTimers_.value(file))
        timer->stop();
}

void EditorWorkbenchStore::dispatchSave(const QUrl& url, const QString& reason)
{
    dispatchSave(url, reason, false);
}

std::optional<TextBuffer> EditorWorkbenchStore::expectedOnDisk(const QUrl& file) const
{
    if (const auto inFlight = savesInFlight_.constFind(file); inFlight != savesInFlight_.constEnd())
        return inFlight->text;
    if (const auto known = lastKnownDiskText_.constFind(file); known != lastKnownDiskText_.constEnd())
        return *known;
    return std::nullopt;
}

void EditorWorkbenchStore::dispatchSave(const QUrl& url, const QString& reason, bool keepsTextWhenRefused)
{
    const QUrl file = standardized(url);
    const auto pending = pendingDocumentTexts_.constFind(file);
    if (pending == pendingDocumentTexts_.constEnd())
        return;
    stopSaveTimer(file);
    // Only text that came from the file is ever written over it: an editor still waiting for its
    // text, or one whose file could not be read, holds nothing of the file.
    if (!loadedFileDocuments_.contains(file) || !services_.saveHandler || !file.isLocalFile())
        return;
    const TextBuffer text = *pending;
    // The same text already on its way needs no second write, unless this one is the last word
    // and must keep the text should it be refused.
    if (const auto inFlight = savesInFlight_.constFind(file);
        !keepsTextWhenRefused && inFlight != savesInFlight_.constEnd() && inFlight->text.isSameSnapshot(text))
        return;
    QElapsedTimer started;
    started.start();
    const quint64 generation = ++nextGeneration_;
    EditorSaveRequest request { file, text, expectedOnDisk(file), keepsTextWhenRefused, overwritesReadOnly_.contains(file) };
    // The last word on the text takes its copy along: dropped once the file holds the text,
    // else the text is kept in it.
    if (keepsTextWhenRefused)
        request.unsavedCopy = takeUnsavedCopy(file);
    savesInFlight_.insert(file, SaveInFlight { text, generation });
    QFuture<EditorSaveResult> written = services_.saveHandler(request);
    logPerformanceEvent(QStringLiteral("document.save.dispatch"), started, QStringLiteral("reason=%1 path=%2").arg(reason, file.path()));
    saveAnswers_.emplace(generation, SaveAnswer { written, file, text });
    auto* watcher = new QFutureWatcher<EditorSaveResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        takeSaveAnswer(generation, false);
    });
    watcher->setFuture(written);
}

void EditorWorkbenchStore::takeSaveAnswer(quint64 generation, bool waited)
{
    const auto found = saveAnswers_.find(generation);
    if (found == saveAnswers_.end())
        return;
    SaveAnswer answer = std::move(found->second);
    saveAnswers_.erase(found);
    if (waited)
        answer.future.waitForFinished();
    const EditorSaveResult result = answer.future.resultCount() > 0
        ? answer.future.result()
        : EditorSaveResult(std::unexpected(EditorSaveError { tr("The write did not finish.") }));
    finishSave(answer.file, generation, answer.text, result, waited);
}

void EditorWorkbenchStore::saveAllAndWait()
{
    // Diffs and reviews write what they hold too: what the disk refuses is kept, to be asked.
    diffKeptEdits_->flushAndWait();
    const QList<QUrl> pending = pendingDocumentTexts_.keys();
    for (const QUrl& url : pending)
        dispatchSave(url, QStringLiteral("closeWorkbench"));
    // In the order they were handed on; an answer may hand on more (a tab that closes).
    while (!saveAnswers_.empty())
        takeSaveAnswer(saveAnswers_.begin()->first, true);
}

void EditorWorkbenchStore::finishSave(const QUrl& file, quint64 generation, const TextBuffer& text, const EditorSaveResult& result, bool waited)
{
    if (savesInFlight_.value(file).generation == generation)
        savesInFlight_.remove(file);
    if (!result) {
        const EditorSaveError& error = result.error();
        logEvent(QStringLiteral("document.save.failed"),
            QStringLiteral("path=%1 changedOnDisk=%2 error=%3").arg(file.path(), error.changedOnDisk ? QStringLiteral("true") : QStringLiteral("false"), error.message),
            true);
        // A closed workbench's last writes kept their own text when refused.
        if (closed_)
            return;
        // The text stays pending, the tab dirty and open: the next save tries again.
        closeAfterSave_.remove(file);
        const QString name = QFileInfo(file.path()).fileName();
        if (error.changedOnDisk) {
            // Another program's change is on disk: it is shown, never written over.
            saveErrors_.remove(file);
            feedback(tr("%1 changed on disk; your edits were not written over it.").arg(name));
            if (waited)
                applyDiskChange(file, services_.textLoader ? services_.textLoader(file) : EditorWorkbenchServices::loadUtf8Text(file), std::nullopt);
            else
                handleFileChange(file);
        } else {
            saveErrors_.insert(file, error.message);
            if (error.readOnly)
                refusedAsReadOnly_.insert(file);
            else
                refusedAsReadOnly_.remove(file);
            // A tab of the file says it in its group's banner: the group does not say it again.
            const QString message = tr("Could not save %1: %2").arg(name, error.message);
            if (isOpenInAnyTab(file))
                readinessFeedback(message);
            else
                feedback(message);
        }
        Q_EMIT documentStateChanged(file);
        return;
    }
    if (closed_)
        return;
    saveErrors_.remove(file);
    refusedAsReadOnly_.remove(file);
    dropRestoredCopy(file);
    // A released document keeps nothing; an open one learns what the disk now holds.
    if (coordinators_.contains(file))
        lastKnownDiskText_.insert(file, text);
    const auto pending = pendingDocumentTexts_.constFind(file);
    if (pending != pendingDocumentTexts_.constEnd() && (pending->isSameSnapshot(text) || *pending == text)) {
        dropPendingText(file);
        setDirty(false, file);
    } else if (pending == pendingDocumentTexts_.constEnd()) {
        // The file holds the last text there was: a copy kept of it while it waited goes.
        dropUnsavedCopy(file);
    }
    // A mark set while the write was on its way may tell of a change made after it: the disk is
    // read again, and marks anew what is not this text.
    const bool wasMarked = isMarkedOnDisk(file);
    clearExternalChange(file);
    clearDeleted(file);
    if (wasMarked && !waited)
        handleFileChange(file);
    Q_EMIT documentStateChanged(file);
    // Tabs that waited for this text to be on disk close now; text typed meanwhile is written first.
    if (closeAfterSave_.contains(file) && !savesInFlight_.contains(file)) {
        if (pendingDocumentTexts_.contains(file)) {
            dispatchSave(file, QStringLiteral("closeTab"));
            return;
        }
        const QList<TabPlace> places = closeAfterSave_.take(file);
        for (const TabPlace& place : places)
            closeTab(place.tabID, place.groupID);
    }
}

std::optional<QUrl> EditorWorkbenchStore::saveActiveDocument()
{
    const auto tab = activeTab();
    if (!tab)
        return std::nullopt;
    return saveDocument(*tab);
}

std::optional<QUrl> EditorWorkbenchStore::saveDocument(const EditorTab& tab)
{
    const QUrl file = standardized(tab.bufferID);
    // Only files are saved; a comparison or another virtual document has nowhere to go.
    if (!file.isLocalFile())
        return std::nullopt;
    if (!loadedFileDocuments_.contains(file)) {
        const QString reason = readOnlyReasons_.value(file).message;
        feedback(reason.isEmpty() ? tr("%1 is still loading").arg(tab.title) : tr("%1 is read-only: %2").arg(tab.title, reason));
        return file;
    }
    if (!pendingDocumentTexts_.contains(file)) {
        EditorUI::EditorCoordinator* editor = coordinator(tab);
        if (!editor || !services_.saveHandler) {
            setDirty(false, file);
            return file;
        }
        pendingDocumentTexts_.insert(file, editor->buffer());
    }
    // Saving while the banner shows is the user's choice of their text over the change shown
    // (or of writing a deleted file back); a change made after it still stops the write.
    if (isMarkedOnDisk(file))
        keepMine(file);
    dispatchSave(file, QStringLiteral("manual"));
    return file;
}

// MARK: changes on disk

void EditorWorkbenchStore::handleFileChange(const QUrl& url)
{
    const QUrl file = standardized(url);
    if (!loadedFileDocuments_.contains(file) || !coordinators_.contains(file))
        return;
    // The new text is compared with what we know on the worker too: every save of a large file
    // comes back as a report, and comparing it on the main thread would freeze the window.
    const DiskTexts known = knownDiskTexts(file);
    struct Read {
        EditorLoadResult text;
        bool isKnown = false;
    };
    QFuture<Read> read = EditorWorkbenchServices::runOnFilePool([loader = services_.textLoader, file, known] {
        Read read { loader ? loader(file) : EditorWorkbenchServices::loadUtf8Text(file) };
        read.isKnown = read.text && known.matches(*read.text);
        // Freed here: a large text is not to be freed on the main thread only to be ignored.
        if (read.isKnown)
            read.text = EditorEngine::TextBuffer();
        return read;
    });
    whenReady(read, [this, file, known](Read read) {
        // What we knew moved meanwhile (a save answered): what the disk holds is read again.
        if (!knownDiskTexts(file).isSame(known)) {
            handleFileChange(file);
            return;
        }
        applyDiskChange(file, read.text, read.isKnown);
    });
}

EditorWorkbenchStore::DiskTexts EditorWorkbenchStore::knownDiskTexts(const QUrl& file) const
{
    DiskTexts known;
    if (const auto found = lastKnownDiskText_.constFind(file); found != lastKnownDiskText_.constEnd())
        known.lastKnown = *found;
    if (const auto found = savesInFlight_.constFind(file); found != savesInFlight_.constEnd())
        known.inFlight = found->text;
    return known;
}

bool EditorWorkbenchStore::DiskTexts::matches(const EditorEngine::TextBuffer& text) const
{
    // As bytes: a byte-order mark added or removed on disk is a change too.
    return (lastKnown && lastKnown->isSameFileContent(text)) || (inFlight && inFlight->isSameFileContent(text));
}

bool EditorWorkbenchStore::DiskTexts::isSame(const DiskTexts& other) const
{
    const auto same = [](const std::optional<TextBuffer>& a, const std::optional<TextBuffer>& b) {
        return a.has_value() == b.has_value() && (!a || a->isSameSnapshot(*b));
    };
    return same(lastKnown, other.lastKnown) && same(inFlight, other.inFlight);
}

void EditorWorkbenchStore::handleDiskChange(const QUrl& url, const EditorLoadResult& diskText)
{
    applyDiskChange(standardized(url), diskText, std::nullopt);
}

void EditorWorkbenchStore::applyDiskChange(const QUrl& file, const EditorLoadResult& diskText, std::optional<bool> isKnown)
{
    EditorUI::EditorCoordinator* editor = existingCoordinator(file);
    if (!editor || !loadedFileDocuments_.contains(file))
        return;
    if (!diskText) {
        // Gone: the editor keeps its text and says so; nothing writes the file back unasked.
        if (diskText.error().isMissing) {
            markDeleted(file);
            return;
        }
        // No longer readable as text: nothing is taken from a file that cannot be read.
        logEvent(QStringLiteral("document.diskChange.unreadable"), QStringLiteral("path=%1 error=%2").arg(file.path(), diskText.error().message));
        return;
    }
    clearDeleted(file);
    // Our own write, finished or on its way, or a write that left the text as we know it.
    if (!isKnown)
        isKnown = knownDiskTexts(file).matches(*diskText);
    if (*isKnown)
        return;
    if (pendingDocumentTexts_.contains(file)) {
        externalDiskTexts_.insert(file, *diskText);
        markExternalChange(file);
        return;
    }
    replaceKeepingViewState(*editor, *diskText);
    lastKnownDiskText_.insert(file, *diskText);
    clearExternalChange(file);
}

void EditorWorkbenchStore::replaceKeepingViewState(EditorUI::EditorCoordinator& coordinator, const TextBuffer& text)
{
    const EditorDomain::EditorViewState state = coordinator.viewState();
    coordinator.replaceDocument(text, coordinator.document());
    coordinator.restoreViewState(state);
}

void EditorWorkbenchStore::markExternalChange(const QUrl& url)
{
    // A waiting autosave would write over the change before the user saw it.
    stopSaveTimer(url);
    if (externalChangedURLs_.contains(url))
        return;
    externalChangedURLs_.insert(url);
    Q_EMIT externalChangedURLsChanged();
}

void EditorWorkbenchStore::clearExternalChange(const QUrl& url)
{
    externalDiskTexts_.remove(url);
    if (externalChangedURLs_.remove(url))
        Q_EMIT externalChangedURLsChanged();
}

void EditorWorkbenchStore::markDeleted(const QUrl& file)
{
    stopSaveTimer(file);
    if (deletedURLs_.contains(file))
        return;
    deletedURLs_.insert(file);
    externalChangedURLs_.remove(file);
    externalDiskTexts_.remove(file);
    Q_EMIT externalChangedURLsChanged();
}

void EditorWorkbenchStore::clearDeleted(const QUrl& file)
{
    if (!deletedURLs_.remove(file))
        return;
    // Not watched while it was gone: the file that is back is.
    fileChangeWatcher_->watch(file);
    Q_EMIT externalChangedURLsChanged();
}

void EditorWorkbenchStore::keepMine(const QUrl& url)
{
    const QUrl file = standardized(url);
    // The next write expects what the user was shown: the changed text, or no file at all.
    if (deletedURLs_.contains(file)) {
        lastKnownDiskText_.insert(file, TextBuffer());
        deletedURLs_.remove(file);
        Q_EMIT externalChangedURLsChanged();
    } else if (const auto seen = externalDiskTexts_.constFind(file); seen != externalDiskTexts_.constEnd()) {
        lastKnownDiskText_.insert(file, *seen);
    }
    clearExternalChange(file);
    // The autosave held back while the banner showed goes on.
    if (pendingDocumentTexts_.contains(file))
        armAutosave(file);
}

void EditorWorkbenchStore::reloadFromDisk(const QUrl& url)
{
    const QUrl file = standardized(url);
    if (!existingCoordinator(file))
        return;
    // Read on a worker: a large file must not freeze the window.
    whenReady(readOffThread(file),
        [this, file](EditorLoadResult result) {
            EditorUI::EditorCoordinator* editor = existingCoordinator(file);
            if (!editor || !loadedFileDocuments_.contains(file))
                return;
            if (!result) {
                // A missing file keeps the mark; one that cannot be read is not taken.
                if (!result.error().isMissing)
                    feedback(tr("Could not reload %1: %2").arg(QFileInfo(file.path()).fileName(), result.error().message));
                return;
            }
            stopSaveTimer(file);
            dropPendingText(file);
            replaceKeepingViewState(*editor, *result);
            lastKnownDiskText_.insert(file, *result);
            setDirty(false, file);
            clearExternalChange(file);
            clearDeleted(file);
            refusedAsReadOnly_.remove(file);
            if (saveErrors_.remove(file))
                Q_EMIT documentStateChanged(file);
        });
}

void EditorWorkbenchStore::overwriteReadOnly(const QUrl& url)
{
    const QUrl file = standardized(url);
    if (!loadedFileDocuments_.contains(file))
        return;
    overwritesReadOnly_.insert(file);
    for (const auto& group : windowState_.groups) {
        for (const EditorTab& tab : group.tabs) {
            if (standardized(tab.bufferID) == file) {
                const EditorTab saved = tab;
                saveDocument(saved);
                return;
            }
        }
    }
}

} // namespace EditorWorkbench
