#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace EditorWorkbench {

// A file whose unsaved text cannot simply be written when its editor closes: the user is asked
// first, so neither their text nor another program's is lost without a word.
struct EditorUnsavedFile {
    enum class Reason {
        // Another program changed the file while it had unsaved edits.
        changedOnDisk,
        // The file was deleted or moved away while open: writing would bring it back.
        deletedOnDisk,
        // The last write of the file failed.
        saveFailed,
    };
    QUrl url;
    QString title;
    Reason reason = Reason::changedOnDisk;
    // Why the last write failed, for `saveFailed`.
    QString error;
    bool operator==(const EditorUnsavedFile&) const = default;
};

// The user's answer about such files.
enum class EditorCloseAnswer {
    // Write the editor's text: over the change, back into existence, or once more.
    keepMine,
    // Drop the unsaved edits; the file stays as it is on disk.
    dropMine,
    // Close nothing.
    cancel,
};

} // namespace EditorWorkbench
