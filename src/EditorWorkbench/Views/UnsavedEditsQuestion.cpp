/*
 * Asks what to do with files whose unsaved edits were not written, and reports keep, drop or
 * cancel. ask creates the box, opens it without blocking and runs the callback once it finishes.
 * The constructor words the question from each file's reason, and answer translates the clicked
 * button.
 */
#include "EditorWorkbench/Views/UnsavedEditsQuestion.h"

#include <QPushButton>

#include <algorithm>

namespace EditorWorkbench {

namespace {

using Reason = EditorUnsavedFile::Reason;

QString quoted(const QString& name)
{
    return QStringLiteral("\u201C%1\u201D").arg(name);
}

// A message ends with one full stop, whether or not the error it quotes had one.
QString sentence(const QString& text)
{
    return text.endsWith(u'.') ? text : text + u'.';
}

// As a sentence's predicate ("was deleted on disk") or as a list's note ("deleted on disk").
QString whatHappened(const EditorUnsavedFile& file, bool predicate)
{
    // The reason picks the wording, and the error text is used only for a failed save.
    switch (file.reason) {
    case Reason::changedOnDisk:
        return UnsavedEditsQuestion::tr("changed on disk");
    case Reason::deletedOnDisk:
        return predicate ? UnsavedEditsQuestion::tr("was deleted on disk") : UnsavedEditsQuestion::tr("deleted on disk");
    case Reason::saveFailed:
        return UnsavedEditsQuestion::tr("could not be saved: %1").arg(file.error);
    }
    return {};
}

} // namespace

UnsavedEditsQuestion::UnsavedEditsQuestion(const QList<EditorUnsavedFile>& files, QWidget* parent)
    : QMessageBox(parent)
    , files_(files)
{
    setObjectName(QStringLiteral("editor.unsavedEdits"));
    setIcon(QMessageBox::Warning);
    // Reload fits only if each file merely changed on disk; a single deleted or unsaved file turns
    // the button into Discard for all of them.
    const bool allChanged = std::all_of(files.cbegin(), files.cend(), [](const EditorUnsavedFile& file) { return file.reason == Reason::changedOnDisk; });
    const QString drop = allChanged ? tr("Reload") : tr("Discard");
    if (files.size() == 1) {
        const EditorUnsavedFile& file = files.front();
        // For a failed save with the error "Disk full" this reads: “a.txt” could not be saved:
        // Disk full. An error that ends in a full stop gets no second one.
        setText(sentence(quoted(file.title) + u' ' + whatHappened(file, true)));
        switch (file.reason) {
        case Reason::changedOnDisk:
            setInformativeText(tr("Another program changed it while you had unsaved edits. Keep Mine writes your text over that change; "
                                  "Reload keeps the file as it is on disk and drops your edits."));
            break;
        case Reason::deletedOnDisk:
            setInformativeText(tr("It has unsaved edits. Keep Mine writes your text back to it; Discard leaves it deleted and drops your edits."));
            break;
        case Reason::saveFailed:
            setInformativeText(tr("Keep Mine tries to write your text again; Discard drops your edits."));
            break;
        }
    } else {
        setText(tr("%1 files have unsaved edits that were not written.").arg(files.size()));
        QStringList lines;
        for (const EditorUnsavedFile& file : files)
            lines << quoted(file.title) + QStringLiteral(": ") + whatHappened(file, false);
        setInformativeText(lines.join(u'\n') + QStringLiteral("\n\n")
            + tr("Keep Mine writes your text to each of them; %1 drops your edits.").arg(drop));
    }
    // Copies the question, so it has to come after setText in both branches.
    setWindowTitle(text());
    keepMine_ = addButton(tr("Keep Mine"), QMessageBox::AcceptRole);
    keepMine_->setObjectName(QStringLiteral("editor.unsavedEdits.keepMine"));
    dropMine_ = addButton(drop, QMessageBox::DestructiveRole);
    dropMine_->setObjectName(QStringLiteral("editor.unsavedEdits.dropMine"));
    QPushButton* cancel = addButton(tr("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("editor.unsavedEdits.cancel"));
    // Enter and Escape both lead to Cancel, so a key pressed by reflex does not drop or overwrite
    // anything.
    setDefaultButton(cancel);
    setEscapeButton(cancel);
}

// Anything but the two stored buttons, including no clicked button at all, counts as cancel.
EditorCloseAnswer UnsavedEditsQuestion::answer() const
{
    if (clickedButton() == keepMine_)
        return EditorCloseAnswer::keepMine;
    if (clickedButton() == dropMine_)
        return EditorCloseAnswer::dropMine;
    return EditorCloseAnswer::cancel;
}

// Returns at once, and the answer arrives later through the callback, which may be empty. The box
// deletes itself after closing, so the returned pointer must not be kept beyond that. With a
// parent only its window is blocked, without one the whole application.
UnsavedEditsQuestion* UnsavedEditsQuestion::ask(const QList<EditorUnsavedFile>& files, QWidget* parent, std::function<void(EditorCloseAnswer)> answered)
{
    auto* question = new UnsavedEditsQuestion(files, parent);
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // The callback is moved into the connection and lives as long as the box. The box can still be
    // asked for its answer here, as Qt defers the deletion on close to the event loop.
    connect(question, &QMessageBox::finished, question, [question, answered = std::move(answered)] {
        if (answered)
            answered(question->answer());
    });
    question->open();
    return question;
}

} // namespace EditorWorkbench
