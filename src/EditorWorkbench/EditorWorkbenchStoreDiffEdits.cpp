/*
 * Looks after edits made in diffs that are still waiting to be written, and keeps stored
 * comparisons in step with the files they show. diffKeptEdits_ holds the edits and
 * diffKeptEditErrors_ the reason a write failed; the methods here list them for the close
 * question, apply its answer or move them into copies. followComparisonFiles sets up the watches,
 * and a change comes back through comparisonFileChanged, which rereads on the file pool and hands
 * the result to refreshComparison. That calls followComparisonFiles again, so watches and contents
 * stay matched.
 */
#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorWorkbench/EditorWorkbenchFileSaver.h"
#include "EditorWorkbench/EditorWorkbenchLog.h"

#include "EditorUI/Diff/DiffKeptEdits.h"
#include "EditorUI/Diff/MultibufferEditorModel.h"

#include "FileSystemInfrastructure/FileChangeWatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace EditorWorkbench {

using EditorDomain::EditorComparisonDocument;
using EditorDomain::EditorGroup;
using EditorDomain::EditorTab;

namespace {

// The file a comparison's new side shows and writes to.
std::optional<QString> editablePath(const EditorComparisonDocument& document)
{
    // A side that cannot be edited, or a binary file, gives no path, so such a comparison is not
    // watched and releases no edits.
    if (!document.right.editableDocumentID || document.isBinary)
        return std::nullopt;
    // Cleaned so that paths can be compared as plain strings: "/a/./b.cpp" and "/a/b.cpp" both
    // become "/a/b.cpp".
    return QDir::cleanPath(document.right.editableDocumentID->rawValue);
}

} // namespace

// MARK: edits kept from diffs

QList<EditorUnsavedFile> EditorWorkbenchStore::keptDiffEditsNeedingAnswer(const std::optional<QSet<QString>>& paths) const
{
    QList<EditorUnsavedFile> files;
    for (const EditorUI::DiffKeptEdits::Edit& edit : diffKeptEdits_->edits()) {
        // Without a set, all kept edits are listed. A given set must hold cleaned paths, as
        // comparisonFilesReleased returns them.
        if (paths && !paths->contains(QDir::cleanPath(edit.path)))
            continue;
        EditorUnsavedFile file { standardized(QUrl::fromLocalFile(edit.path)), QFileInfo(edit.path).fileName() };
        // Errors are stored under the edit's own spelling of the path, so the lookup uses that and
        // not the cleaned form. An edit without an error is listed all the same, with the default
        // reason.
        if (const QString error = diffKeptEditErrors_.value(edit.path); !error.isEmpty()) {
            file.reason = EditorUnsavedFile::Reason::saveFailed;
            file.error = error;
        }
        files.append(file);
    }
    return files;
}

// Gives the files that no comparison or bundle shows once the closing tabs are gone. If bundle A
// shows x and y, bundle B shows y, and A's last tab closes, the result is {x, y} minus {y}, so
// {x}.
QSet<QString> EditorWorkbenchStore::comparisonFilesReleased(const std::vector<EditorTab>& closing) const
{
    const auto filesOf = [this](const QUrl& key) {
        QSet<QString> files;
        if (const auto document = comparisonDocuments_.constFind(key); document != comparisonDocuments_.constEnd()) {
            if (const auto path = editablePath(*document))
                files.insert(*path);
        }
        if (const auto bundle = comparisonBundles_.constFind(key); bundle != comparisonBundles_.constEnd()) {
            for (const EditorComparisonDocument& document : bundle->documents) {
                if (const auto path = editablePath(document))
                    files.insert(*path);
            }
        }
        return files;
    };
    QSet<QString> released;
    QSet<QString> stillShown;
    for (const EditorGroup& group : windowState_.groups) {
        for (const EditorTab& tab : group.tabs) {
            if (tab.bufferID.scheme() != comparisonScheme)
                continue;
            const bool isClosing = std::any_of(closing.cbegin(), closing.cend(), [&tab](const EditorTab& each) { return each.id == tab.id; });
            // A closing tab whose URL another remaining tab shows adds nothing here; the remaining
            // tab puts the files into stillShown.
            if (isClosing && releasesDocument(tab.bufferID, closing))
                released.unite(filesOf(tab.bufferID));
            else if (!isClosing)
                stillShown.unite(filesOf(tab.bufferID));
        }
    }
    // A file another open diff or review shows keeps its edit there.
    released.subtract(stillShown);
    return released;
}

void EditorWorkbenchStore::resolveKeptDiffEdits(const QList<QUrl>& files, EditorCloseAnswer answer)
{
    QStringList paths;
    for (const QUrl& url : files) {
        const QString path = QDir::cleanPath(standardized(url).toLocalFile());
        for (const EditorUI::DiffKeptEdits::Edit& edit : diffKeptEdits_->edits()) {
            // Matched by cleaned path but collected in the edit's own spelling, which is the key
            // that diffKeptEditErrors_ uses.
            if (QDir::cleanPath(edit.path) == path)
                paths << edit.path;
        }
    }
    if (paths.isEmpty())
        return;
    if (answer == EditorCloseAnswer::keepMine) {
        // Old errors go before the new attempt, so that afterwards just the paths that failed
        // again have one.
        for (const QString& path : std::as_const(paths))
            diffKeptEditErrors_.remove(path);
        const QHash<QString, QString> failures = diffKeptEdits_->writeOverAndWait(paths);
        for (auto it = failures.cbegin(); it != failures.cend(); ++it) {
            diffKeptEditErrors_.insert(it.key(), it.value());
            logEvent(QStringLiteral("diff.keptEdit.writeFailed"), QStringLiteral("path=%1 error=%2").arg(it.key(), it.value()), true);
        }
    } else if (answer == EditorCloseAnswer::dropMine) {
        for (const QString& path : std::as_const(paths))
            diffKeptEditErrors_.remove(path);
        diffKeptEdits_->discard(paths);
    }
}

void EditorWorkbenchStore::keepDiffEditsInCopies()
{
    // The flush comes first, so that copies are made just of the edits still kept after it.
    diffKeptEdits_->flushAndWait();
    for (const EditorUI::DiffKeptEdits::Edit& edit : diffKeptEdits_->takeAll()) {
        // Offered when the file is next opened, at this start or a later one.
        EditorWorkbenchFileSaver::keepAside(edit.path, edit.bytes);
    }
    // The errors belonged to edits that have now been taken out.
    diffKeptEditErrors_.clear();
}

// MARK: following the files diffs show

void EditorWorkbenchStore::followComparisonFiles()
{
    // Works by difference: with {a, b} watched and {b, c} wanted, a is unwatched, c is watched and
    // b is left as it is.
    QSet<QString> wanted;
    for (const EditorComparisonDocument& document : std::as_const(comparisonDocuments_)) {
        if (const auto path = editablePath(document))
            wanted.insert(*path);
    }
    QSet<QString> removed = comparisonWatched_;
    removed.subtract(wanted);
    for (const QString& path : std::as_const(removed)) {
        if (comparisonWatcher_)
            comparisonWatcher_->unwatch(QUrl::fromLocalFile(path));
        // A reread still running for this path then finds a count of 0, which does not match its
        // own number of at least 1, and is dropped.
        comparisonReads_.remove(path);
    }
    QSet<QString> added = wanted;
    added.subtract(comparisonWatched_);
    // Updated before the reads queued below run, as comparisonFileChanged ignores paths that are
    // not in this set.
    comparisonWatched_ = wanted;
    if (!added.isEmpty() && !comparisonWatcher_) {
        comparisonWatcher_ = std::make_unique<FileSystemInfrastructure::FileChangeWatcher>(fileWatchDebounceMilliseconds_);
        // Reports come on the watcher's thread; the store is only touched on the main thread.
        comparisonWatcher_->setOnChange([self = QPointer<EditorWorkbenchStore>(this)](const QUrl& url) {
            // The pointer is checked again inside the queued call, since the store may be gone by
            // the time its turn comes.
            QMetaObject::invokeMethod(
                self.data(),
                [self, url] {
                    if (self)
                        self->comparisonFileChanged(url);
                },
                Qt::QueuedConnection);
        });
    }
    for (const QString& path : added) {
        const QUrl url = QUrl::fromLocalFile(path);
        comparisonWatcher_->watch(url);
        // A change made between the diff's read and its watch is found by a read now.
        QMetaObject::invokeMethod(this, [this, url] { comparisonFileChanged(url); }, Qt::QueuedConnection);
    }
}

void EditorWorkbenchStore::comparisonFileChanged(const QUrl& file)
{
    const QString path = QDir::cleanPath(file.toLocalFile());
    // A report can still be queued when its path is no longer watched or the workbench has closed.
    if (closed_ || !comparisonWatched_.contains(path))
        return;
    // Numbers the reads of a path. If a second change arrives while read 4 is running, it starts
    // read 5, and the result of read 4 is dropped when it comes in.
    const quint64 generation = ++comparisonReads_[path];
    for (auto it = comparisonDocuments_.cbegin(); it != comparisonDocuments_.cend(); ++it) {
        if (editablePath(*it) != path)
            continue;
        // Key and contents are copied because the map may change before the read is done. The copy
        // also serves to tell whether the stored comparison is still the one that was reread.
        const QUrl key = it.key();
        const EditorComparisonDocument read = *it;
        // Read and compared with the old side off the main thread: a long file takes a while.
        whenReady(EditorWorkbenchServices::runOnFilePool([read] { return EditorUI::MultibufferEditorModel::rereadFromDisk({ read }); }),
            [this, key, read, path, generation](const std::vector<EditorComparisonDocument>& documents) {
                const auto kept = comparisonDocuments_.constFind(key);
                // A later read, or new contents given meanwhile (git's own diff), come first.
                if (comparisonReads_.value(path) != generation || kept == comparisonDocuments_.constEnd() || !(*kept == read) || documents.empty())
                    return;
                refreshComparison(documents.front());
            });
    }
}

// MARK: reviews asked for again

bool EditorWorkbenchStore::reloadComparisonBundle(const QUrl& url)
{
    const auto found = comparisonBundles_.constFind(url);
    // False for an unknown URL, when no handler is set, or when the handler itself returns false.
    return found != comparisonBundles_.constEnd() && bundleReloadHandler && bundleReloadHandler(*found);
}

} // namespace EditorWorkbench
