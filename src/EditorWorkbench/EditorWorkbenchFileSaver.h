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
    // folder cannot be written, beside the file; `reuse`, the copy this process kept of the text
    // while it waited, is written over instead. Returns the copy's path; empty when nothing
    // could be written. The copy is recorded, to be offered when the file is next opened. Any
    // thread.
    static QString keepAside(const QString& path, const QByteArray& bytes, const QString& reuse = QString());
    // Keeps the unsaved text of a file in a copy in "Unsaved Edits" while it waits to be saved,
    // so that a crash or a kill loses nothing: `previous` (this process's copy of the file from
    // before) is written over, else a new one is made; never in the project. Recorded as kept by
    // this process, it is offered only once this process is gone. Returns the copy's path; empty
    // when it could not be written (the user is told). Any thread.
    static QString keepUnsavedText(const QString& path, const QByteArray& bytes, const QString& previous);
    // Where copies go whose own folder cannot take them.
    static QString unsavedEditsFolder();

private:
    void prune();
    QHash<QString, QFuture<EditorSaveResult>> lastSave_;
};

} // namespace EditorWorkbench
