#pragma once

#include "EditorWorkbench/EditorWorkbenchServices.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QUrl>

namespace EditorWorkbench {

// The save handler the application gives its workbenches: the text is encoded as UTF-8 and
// written atomically through the shared ordered writer, off the main thread. Saves of one file
// reach the writer in the order they were asked for, so an older text never lands last. Main
// thread.
class EditorWorkbenchFileSaver {
public:
    QFuture<EditorSaveResult> save(const QUrl& file, const EditorEngine::TextBuffer& text);
    // Blocks until every save asked for so far is on disk or failed (at exit: nothing is dropped).
    void waitForIdle();
    int pendingCount();

    // The text as UTF-8, after the byte-order mark when the text's file has one.
    static QByteArray encode(const EditorEngine::TextBuffer& text);

private:
    void prune();
    QHash<QString, QFuture<EditorSaveResult>> lastSave_;
};

} // namespace EditorWorkbench
