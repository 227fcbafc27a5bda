#pragma once

#include "EditorWorkbench/EditorWorkbenchServices.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QUrl>

namespace EditorWorkbench {

// The save handler the application gives its workbenches: the text is encoded as UTF-8 and
// written atomically through the shared ordered writer, off the main thread, only while the file
// holds what the request expects. Saves of one file reach the writer in the order they were
// asked for, so an older text never lands last. Main thread.
class EditorWorkbenchFileSaver {
public:
    QFuture<EditorSaveResult> save(const EditorSaveRequest& request);
    // Blocks until every save asked for so far is on disk or failed (at exit: nothing is dropped).
    void waitForIdle();
    int pendingCount();

    // The text as UTF-8, after the byte-order mark when the text's file has one.
    static QByteArray encode(const EditorEngine::TextBuffer& text);

    // Writes the bytes of a refused or failed last save into a new file in the data folder's
    // "Unsaved Edits" ("notes.txt.unsaved", then "notes.txt.unsaved-2"...), else, when that
    // folder cannot be written, beside the file. Returns the copy's path; empty when nothing
    // could be written. The copy is recorded, to be offered when the file is next opened. Any
    // thread.
    static QString keepAside(const QString& path, const QByteArray& bytes);
    // Where copies go whose own folder cannot take them.
    static QString unsavedEditsFolder();

private:
    void prune();
    QHash<QString, QFuture<EditorSaveResult>> lastSave_;
};

} // namespace EditorWorkbench
