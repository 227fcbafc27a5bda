#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorWorkbench/EditorWorkbenchLog.h"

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
            pendingDocumentTexts_.remove(file);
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
    // The same text already on its way needs no second write.
    if (const auto inFlight = savesInFlight_.constFind(file); inFlight != savesInFlight_.constEnd() && inFlight->text.isSameSnapshot(text))
        return;
    QElapsedTimer started;
    started.start();
    const quint64 generation = ++nextGeneration_;
    savesInFlight_.insert(file, SaveInFlight { text, generation });
    QFuture<EditorSaveResult> written = services_.saveHandler(file, text);
    logPerformanceEvent(QStringLiteral("document.save.dispatch"), started, QStringLiteral("reason=%1 path=%2").arg(reason, file.path()));
    whenReady(written, [this, file, generation, text](EditorSaveResult result) { finishSave(file, generation, text, result); });
}

void EditorWorkbenchStore::finishSave(const QUrl& file, quint64 generation, const TextBuffer& text, const EditorSaveResult& result)
{
    if (savesInFlight_.value(file).generation == generation)
        savesInFlight_.remove(file);
    if (!result) {
        // The text stays pending and the tabs dirty: the next save tries again.
        saveErrors_.insert(file, result.error());
        logEvent(QStringLiteral("document.save.failed"), QStringLiteral("path=%1 error=%2").arg(file.path(), result.error()), true);
        feedback(tr("Could not save %1: %2").arg(QFileInfo(file.path()).fileName(), result.error()));
        Q_EMIT documentStateChanged(file);
        return;
    }
    saveErrors_.remove(file);
    // A released document keeps nothing; an open one learns what the disk now holds.
    if (coordinators_.contains(file))
        lastKnownDiskText_.insert(file, text);
    const auto pending = pendingDocumentTexts_.constFind(file);
    if (pending != pendingDocumentTexts_.constEnd() && (pending->isSameSnapshot(text) || *pending == text)) {
        pendingDocumentTexts_.remove(file);
        setDirty(false, file);
    }
    clearExternalChange(file);
    Q_EMIT documentStateChanged(file);
}

std::optional<QUrl> EditorWorkbenchStore::saveActiveDocument()
{
    const auto tab = activeTab();
    if (!tab)
        return std::nullopt;
    const QUrl file = standardized(tab->bufferID);
    // Only files are saved; a comparison or another virtual document has nowhere to go.
    if (!file.isLocalFile())
        return std::nullopt;
    if (!loadedFileDocuments_.contains(file)) {
        const QString reason = readOnlyReasons_.value(file);
        feedback(reason.isEmpty() ? tr("%1 is still loading").arg(tab->title) : tr("%1 is read-only: %2").arg(tab->title, reason));
        return file;
    }
    if (!pendingDocumentTexts_.contains(file)) {
        EditorUI::EditorCoordinator* editor = coordinator(*tab);
        if (!editor || !services_.saveHandler) {
            setDirty(false, file);
            return file;
        }
        pendingDocumentTexts_.insert(file, editor->buffer());
    }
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
    return (lastKnown && *lastKnown == text) || (inFlight && *inFlight == text);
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
        // Gone, or no longer readable as text: the editor keeps what it has; nothing is taken
        // from a file that cannot be read.
        if (!diskText.error().isMissing)
            logEvent(QStringLiteral("document.diskChange.unreadable"), QStringLiteral("path=%1 error=%2").arg(file.path(), diskText.error().message));
        return;
    }
    // Our own write, finished or on its way, or a write that left the text as we know it.
    if (!isKnown)
        isKnown = knownDiskTexts(file).matches(*diskText);
    if (*isKnown)
        return;
    if (pendingDocumentTexts_.contains(file)) {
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
    if (externalChangedURLs_.contains(url))
        return;
    externalChangedURLs_.insert(url);
    Q_EMIT externalChangedURLsChanged();
}

void EditorWorkbenchStore::clearExternalChange(const QUrl& url)
{
    if (externalChangedURLs_.remove(url))
        Q_EMIT externalChangedURLsChanged();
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
            pendingDocumentTexts_.remove(file);
            replaceKeepingViewState(*editor, *result);
            lastKnownDiskText_.insert(file, *result);
            setDirty(false, file);
            clearExternalChange(file);
        });
}

} // namespace EditorWorkbench
