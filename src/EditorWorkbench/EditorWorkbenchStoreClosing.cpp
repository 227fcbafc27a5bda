/*
 * Works out which closing files hold text that did not reach the disk, holds the close behind one
 * question and carries out the answer. askBeforeClosing gathers the files and parks the close as a
 * callback; answerCloseQuestion later applies the answer through resolveUnsavedFiles and then runs
 * that callback. The files come from two sources, pending document texts with a recorded problem
 * and edits kept from diffs, and are merged by URL so that a file is asked about once.
 * closeAfterSave is the other way to put off a close: it remembers the tab and starts a save.
 */
#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorUI/Diff/DiffKeptEdits.h"
#include "EditorUI/Model/EditorCoordinator.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace EditorWorkbench {

using EditorDomain::EditorTab;
using EditorEngine::TextBuffer;

std::optional<EditorUnsavedFile> EditorWorkbenchStore::unsavedFileNeedingAnswer(const QUrl& file) const
{
    // Pending text alone is not enough for a question: without one of the three problems below the
    // result is empty. The URL is looked up as given, so it has to be in standardized form.
    if (!pendingDocumentTexts_.contains(file))
        return std::nullopt;
    EditorUnsavedFile unsaved { file, QFileInfo(file.path()).fileName() };
    // The first match wins. A file that is marked deleted and also has a save error is reported as
    // deletedOnDisk, without the error text.
    if (deletedURLs_.contains(file))
        unsaved.reason = EditorUnsavedFile::Reason::deletedOnDisk;
    else if (externalChangedURLs_.contains(file))
        unsaved.reason = EditorUnsavedFile::Reason::changedOnDisk;
    else if (const QString error = saveErrors_.value(file); !error.isEmpty())
        unsaved = EditorUnsavedFile { file, unsaved.title, EditorUnsavedFile::Reason::saveFailed, error };
    else
        return std::nullopt;
    return unsaved;
}

QList<EditorUnsavedFile> EditorWorkbenchStore::unsavedFilesNeedingAnswer() const
{
    QList<QUrl> files = pendingDocumentTexts_.keys();
    // Sorted by path, so the list has a steady order whatever order the keys come in.
    std::sort(files.begin(), files.end(), [](const QUrl& a, const QUrl& b) { return a.path() < b.path(); });
    QList<EditorUnsavedFile> unsaved;
    for (const QUrl& file : files) {
        if (const auto each = unsavedFileNeedingAnswer(file))
            unsaved.append(*each);
    }
    // And what a diff or a review could not write.
    for (const EditorUnsavedFile& each : keptDiffEditsNeedingAnswer(std::nullopt)) {
        // A file with both a pending text and a kept diff edit keeps its first entry, the one with
        // the pending text's reason. The answer still reaches both, as resolveUnsavedFiles looks
        // in both places.
        if (std::none_of(unsaved.cbegin(), unsaved.cend(), [&each](const EditorUnsavedFile& file) { return file.url == each.url; }))
            unsaved.append(each);
    }
    return unsaved;
}

void EditorWorkbenchStore::resolveUnsavedFiles(const QList<QUrl>& files, EditorCloseAnswer answer)
{
    // Done for the whole list ahead of the loop, because a file with just a kept diff edit has no
    // pending text and is skipped there.
    resolveKeptDiffEdits(files, answer);
    for (const QUrl& url : files) {
        const QUrl file = standardized(url);
        if (!pendingDocumentTexts_.contains(file))
            continue;
        if (answer == EditorCloseAnswer::keepMine) {
            keepMine(file);
            // Tried once more; a write that fails again says so again.
            saveErrors_.remove(file);
        } else if (answer == EditorCloseAnswer::dropMine) {
            // The timer goes first, so that no delayed save is left over for the text being
            // dropped.
            stopSaveTimer(file);
            dropPendingText(file);
            saveErrors_.remove(file);
            refusedAsReadOnly_.remove(file);
            // The editor shows what the disk holds, as after Reload; a deleted file's editor keeps
            // its text, with nothing left to write.
            EditorUI::EditorCoordinator* editor = existingCoordinator(file);
            if (editor && loadedFileDocuments_.contains(file)) {
                // Read on the calling thread, so the editor already shows the disk's text when
                // documentStateChanged goes out. If the read fails, the editor keeps its text and
                // the deleted mark stays.
                const EditorLoadResult disk = services_.textLoader ? services_.textLoader(file) : EditorWorkbenchServices::loadUtf8Text(file);
                if (disk) {
                    replaceKeepingViewState(*editor, *disk);
                    lastKnownDiskText_.insert(file, *disk);
                    clearDeleted(file);
                }
            }
            setDirty(false, file);
            clearExternalChange(file);
        } else {
            // Cancel changes nothing for the file, so no change is signalled either.
            continue;
        }
        Q_EMIT documentStateChanged(file);
    }
}

void EditorWorkbenchStore::answerCloseQuestion(EditorCloseAnswer answer)
{
    if (!closeQuestion_)
        return;
    // Question and callback are both taken out before anything else runs. The callback may close
    // tabs and ask again, and askBeforeClosing would hold that close back if the old question were
    // still set.
    const QList<EditorUnsavedFile> files = *std::exchange(closeQuestion_, std::nullopt);
    const std::function<void()> proceed = std::exchange(closeQuestionProceed_, nullptr);
    Q_EMIT closeQuestionChanged();
    if (answer == EditorCloseAnswer::cancel)
        return;
    QList<QUrl> urls;
    for (const EditorUnsavedFile& file : files)
        urls.append(file.url);
    resolveUnsavedFiles(urls, answer);
    if (proceed)
        proceed();
}

// True when each tab that shows the document is among those closing. With a file open in two
// groups as tabs 1 and 2, closing {1} gives false and closing {1, 2} gives true.
bool EditorWorkbenchStore::releasesDocument(const QUrl& key, const std::vector<EditorTab>& closing) const
{
    for (const auto& group : windowState_.groups) {
        for (const EditorTab& tab : group.tabs) {
            if (standardized(tab.bufferID) != key)
                continue;
            const bool isClosing = std::any_of(closing.cbegin(), closing.cend(), [&tab](const EditorTab& each) { return each.id == tab.id; });
            if (!isClosing)
                return false;
        }
    }
    return true;
}

// True means the caller must not close now: the close is either parked in closeQuestionProceed_ or
// dropped because another question is open. False means there is nothing to ask; proceed has not
// been called or stored, and the caller goes on by itself.
bool EditorWorkbenchStore::askBeforeClosing(const std::vector<EditorTab>& closing, std::function<void()> proceed)
{
    QList<EditorUnsavedFile> files;
    for (const EditorTab& tab : closing) {
        const QUrl key = standardized(tab.bufferID);
        const bool listed = std::any_of(files.cbegin(), files.cend(), [&key](const EditorUnsavedFile& file) { return file.url == key; });
        if (listed || !releasesDocument(key, closing))
            continue;
        if (const auto unsaved = unsavedFileNeedingAnswer(key))
            files.append(*unsaved);
    }
    // A diff or a review going with its last tab takes its files' kept edits along: its writes
    // are waited for, so what the disk refused is asked about too.
    if (const QSet<QString> shown = comparisonFilesReleased(closing); !shown.isEmpty()) {
        diffKeptEdits_->flushAndWait();
        for (const EditorUnsavedFile& each : keptDiffEditsNeedingAnswer(shown)) {
            if (std::none_of(files.cbegin(), files.cend(), [&each](const EditorUnsavedFile& file) { return file.url == each.url; }))
                files.append(each);
        }
    }
    if (files.isEmpty())
        return false;
    // One question at a time: a second close of such a file waits until it is asked again.
    if (closeQuestion_)
        return true;
    closeQuestion_ = files;
    closeQuestionProceed_ = std::move(proceed);
    Q_EMIT closeQuestionChanged();
    return true;
}

bool EditorWorkbenchStore::closeAfterSave(const EditorTab& tab, const EditorGroupID& groupID)
{
    const QUrl key = standardized(tab.bufferID);
    if (!pendingDocumentTexts_.contains(key) || !loadedFileDocuments_.contains(key) || !services_.saveHandler || !key.isLocalFile()
        || !releasesDocument(key, { tab }))
        return false;
    QList<TabPlace>& places = closeAfterSave_[key];
    const TabPlace place { tab.id, groupID };
    // Asking to close the same tab again while its save is running adds no second place.
    if (!places.contains(place))
        places.append(place);
    // Dispatched after the place is recorded, so that the place is already there whenever the save
    // ends.
    dispatchSave(key, QStringLiteral("closeTab"));
    return true;
}

} // namespace EditorWorkbench
