/*
 * Tracks copies of a document's text held apart from its file, from the offer to the user until
 * the copy is no longer needed. A lookup puts at most one copy per file in keptAsideCopies_, and
 * restoring, opening or dismissing it takes that entry out again. A restored copy moves on to
 * restoredCopies_, where it stays until a later save puts its text in the file. Disk work runs off
 * the calling thread, so each answer checks the shared maps again before changing them.
 */
#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorWorkbench/EditorKeptAsideCopies.h"

#include "EditorUI/Model/EditorCoordinator.h"

#include <QFileInfo>

namespace EditorWorkbench {

void EditorWorkbenchStore::lookForKeptAsideCopy(const QUrl& file)
{
    if (!file.isLocalFile())
        return;
    whenReady(EditorWorkbenchServices::runOnFilePool([path = file.toLocalFile()] {
        QList<EditorKeptAsideCopies::Copy> copies = EditorKeptAsideCopies::of(path);
        // A copy whose text the file holds has nothing left to offer.
        copies.removeIf([](const EditorKeptAsideCopies::Copy& copy) { return EditorKeptAsideCopies::dropIfOnDisk(copy.file, copy.copy); });
        return copies;
    }),
        [this, file](const QList<EditorKeptAsideCopies::Copy>& copies) {
            // The tab may have closed while the pool worked, which would leave no editor to
            // restore into.
            if (copies.isEmpty() || !existingCoordinator(file) || !loadedFileDocuments_.contains(file))
                return;
            // The latest: it holds the text last typed.
            keptAsideCopies_.insert(file, copies.last());
            Q_EMIT keptAsideCopiesChanged();
        });
}

// Expects a standardized URL. With no entry, take() gives an empty path, so a repeated call emits
// nothing.
void EditorWorkbenchStore::forgetKeptAside(const QUrl& file)
{
    const QString copy = keptAsideCopies_.take(file).copy;
    if (copy.isEmpty())
        return;
    EditorKeptAsideCopies::forget(copy);
    Q_EMIT keptAsideCopiesChanged();
}

void EditorWorkbenchStore::restoreKeptAside(const QUrl& url)
{
    const QUrl file = standardized(url);
    const QString copy = keptAsideCopies_.value(file).copy;
    if (copy.isEmpty())
        return;
    whenReady(readOffThread(QUrl::fromLocalFile(copy)), [this, file, copy](EditorLoadResult text) {
        EditorUI::EditorCoordinator* editor = existingCoordinator(file);
        // Restoring twice quickly applies the text once: the first answer removes the entry, so
        // the second finds a different path.
        if (!editor || !loadedFileDocuments_.contains(file) || keptAsideCopies_.value(file).copy != copy)
            return;
        // A failed read leaves the entry in place, so restoring can be tried again.
        if (!text) {
            feedback(tr("Could not read %1: %2").arg(copy, text.error().message));
            return;
        }
        // An edit like any other: the tab turns dirty, the text waits to be saved, undo goes back.
        editor->applyEdit({ 0, editor->buffer().utf16Length() }, text->storage(), EditorDomain::EditorSelection(0, 0));
        forgetKeptAside(file);
        // Once a save puts this text in the file, the copy goes.
        restoredCopies_.insert(file, copy);
    });
}

void EditorWorkbenchStore::dropRestoredCopy(const QUrl& file)
{
    const QString copy = restoredCopies_.value(file);
    if (copy.isEmpty())
        return;
    whenReady(EditorWorkbenchServices::runOnFilePool([path = file.toLocalFile(), copy] { return EditorKeptAsideCopies::dropIfOnDisk(path, copy); }),
        [this, file, copy](bool dropped) {
            // Another copy may have been restored meanwhile; its entry must stay.
            if (dropped && restoredCopies_.value(file) == copy)
                restoredCopies_.remove(file);
        });
}

void EditorWorkbenchStore::openKeptAside(const QUrl& url)
{
    const QUrl file = standardized(url);
    const QString copy = keptAsideCopies_.value(file).copy;
    if (copy.isEmpty())
        return;
    forgetKeptAside(file);
    openFile(QUrl::fromLocalFile(copy), std::nullopt, true);
}

void EditorWorkbenchStore::dismissKeptAside(const QUrl& url)
{
    forgetKeptAside(standardized(url));
}

} // namespace EditorWorkbench
