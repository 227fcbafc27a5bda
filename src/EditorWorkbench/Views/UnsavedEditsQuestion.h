#pragma once

#include "EditorWorkbench/EditorUnsavedFile.h"

#include <QMessageBox>

#include <functional>

namespace EditorWorkbench {

// Asks what becomes of unsaved text that cannot simply be written when its editor closes: a
// file changed or deleted on disk, or one whose last write failed. "Keep Mine" writes the
// user's text, "Reload" (for files changed on disk) or "Discard" drops their edits, "Cancel"
// closes nothing and is the default.
class UnsavedEditsQuestion final : public QMessageBox {
    Q_OBJECT
public:
    UnsavedEditsQuestion(const QList<EditorUnsavedFile>& files, QWidget* parent = nullptr);

    // The answer of the button clicked; cancel for any other way out.
    EditorCloseAnswer answer() const;
    const QList<EditorUnsavedFile>& files() const { return files_; }

    // Opens the question, modal to its window, and calls `answered` once, when it is closed.
    static UnsavedEditsQuestion* ask(const QList<EditorUnsavedFile>& files, QWidget* parent, std::function<void(EditorCloseAnswer)> answered);

private:
    QList<EditorUnsavedFile> files_;
    QAbstractButton* keepMine_ = nullptr;
    QAbstractButton* dropMine_ = nullptr;
};

} // namespace EditorWorkbench
