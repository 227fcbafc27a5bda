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
#include <utility>

namespace EditorWorkbench {

// Why a file's text could not be taken into an editor. A missing file is told apart: a file
// that went away while open changes nothing, one that cannot be read opens read-only.
struct EditorLoadError {
    bool isMissing = false;
    QString message;
};

using EditorLoadResult = std::expected<EditorEngine::TextBuffer, EditorLoadError>;
// An empty error message never comes back: a failed write always says why.
using EditorSaveResult = std::expected<void, QString>;

// What a workbench reads and writes files through.
struct EditorWorkbenchServices {
    // The whole text of a file; any thread (called on workers).
    std::function<EditorLoadResult(const QUrl&)> textLoader;
    // Starts writing the text to the file and answers when it is on disk or failed; main thread,
    // returning at once (the snapshot is encoded on the writer's thread). Without one, edits
    // record no unsaved text and nothing is written.
    std::function<QFuture<EditorSaveResult>(const QUrl&, const EditorEngine::TextBuffer&)> saveHandler;
    // Asked at every edit.
    std::function<bool()> isAutosaveEnabled;
    // The folders of the workspace, whose files the references panel may read to preview them;
    // main thread, asked at every request. Without it nothing is read.
    std::function<QStringList()> referencePreviewRoots;

    // Larger files open read-only: the editor would not be usable with them.
    static constexpr qint64 maximumFileBytes = qint64(256) * 1024 * 1024;
    // Reads a regular file as UTF-8 (a byte-order mark kept as U+FEFF, line breaks as they are);
    // a pipe or device, a file over the limit, one that cannot be read or is not UTF-8 fails and
    // says why.
    static EditorLoadResult loadUtf8Text(const QUrl& file);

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
