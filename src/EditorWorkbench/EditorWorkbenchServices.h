#pragma once

#include "EditorEngine/TextBuffer.h"

#include "Common/BackgroundWork.h"

#include <QFuture>
#include <QThreadPool>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <expected>
#include <functional>
#include <optional>
#include <utility>

namespace EditorWorkbench {

// Why a file's text could not be taken into an editor. A missing file is told apart: a file
// that went away while open changes nothing, one that cannot be read opens read-only. A file in
// another encoding comes with its text as it reads, to be shown read-only and never written.
struct EditorLoadError {
    bool isMissing = false;
    QString message;
    bool isBinary = false;
    std::optional<EditorEngine::TextBuffer> readOnlyText;
};

using EditorLoadResult = std::expected<EditorEngine::TextBuffer, EditorLoadError>;

// Why a write did not happen. The message is never empty: a failed write always says why.
struct EditorSaveError {
    QString message;
    // The file no longer held what the editor last knew of it: nothing was written over it.
    bool changedOnDisk = false;
    // The file's mode says it is read-only: nothing was written; the user may choose to write
    // over it all the same.
    bool readOnly = false;
};
using EditorSaveResult = std::expected<void, EditorSaveError>;

// One write of a document's whole text.
struct EditorSaveRequest {
    QUrl file;
    EditorEngine::TextBuffer text;
    // What the file must still hold for the write to go ahead (an empty text: also no file at
    // all); none writes over whatever is there. A change another program made is never written
    // over unless the user chose to.
    std::optional<EditorEngine::TextBuffer> expectedOnDisk;
    // The editor goes away with this write: when it is refused or fails, the text is kept in a
    // file of its own instead of being dropped.
    bool keepsTextWhenRefused = false;
    // A file whose mode says it is read-only is written all the same (the user chose to), and
    // keeps its mode.
    bool overwritesReadOnly = false;
    // The copy this text was kept in while it waited (a crash loses nothing): it goes once the
    // file holds the text, or keeps the text when the write is refused and `keepsTextWhenRefused`.
    QString unsavedCopy;
};

// What a workbench reads and writes files through.
struct EditorWorkbenchServices {
    // The whole text of a file; any thread (called on workers).
    std::function<EditorLoadResult(const QUrl&)> textLoader;
    // Starts writing the text to the file and answers when it is on disk, refused or failed;
    // main thread, returning at once (the snapshot is encoded on the writer's thread). Without
    // one, edits record no unsaved text and nothing is written.
    std::function<QFuture<EditorSaveResult>(const EditorSaveRequest&)> saveHandler;
    // Asked at every edit.
    std::function<bool()> isAutosaveEnabled;
    // The folders of the workspace, whose files the references panel may read to preview them;
    // main thread, asked at every request. Without it nothing is read.
    std::function<QStringList()> referencePreviewRoots;

    // Larger files open read-only: the editor would not be usable with them.
    static constexpr qint64 maximumFileBytes = qint64(256) * 1024 * 1024;
    // Reads a regular file as UTF-8 (a byte-order mark taken out of the text into the text's mark,
    // line breaks as they are); a pipe or device, a file over the limit, a binary file, one that
    // cannot be read or is not UTF-8 fails and says why. A text in another encoding fails with its
    // text: UTF-16 or UTF-32 when a byte-order mark says so, else read as Windows-1252.
    static EditorLoadResult loadUtf8Text(const QUrl& file);
    // Why a file that is not UTF-8 is not taken, with its text when it reads as text. One that
    // looked binary is binary unless a byte-order mark makes it UTF-16 or UTF-32.
    static EditorLoadError legacyText(const QByteArray& path, bool looksBinary = false);
    // The text of bytes that start with a UTF-16 or UTF-32 byte-order mark, read-only.
    static std::optional<EditorLoadError> wideText(QByteArrayView bytes);

    // Where the workbench reads and writes files, apart from the shared pool: a re-read after
    // another program's write must not wait behind syntax and folding passes of large files.
    static QThreadPool* filePool();
    // Runs a read or a write there. Its threads keep the UI's priority (a load is waited for) but
    // never take the CPU from the UI thread when it hands them work.
    template <typename Function>
    static auto runOnFilePool(Function&& function)
    {
        return QtConcurrent::run(filePool(), [function = std::forward<Function>(function)]() mutable {
            Common::markThisThreadAsBatchWork();
            return function();
        });
    }
};

} // namespace EditorWorkbench
