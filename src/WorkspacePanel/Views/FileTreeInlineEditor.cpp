/*
 * A line edit for naming a file tree row that reports through three optional callbacks. It focuses
 * itself by a timer and then selects the part of the name to replace. Tab is caught in event and
 * sent through keyPressEvent, so it shares the path of Return, while Escape takes the cancelling
 * path there.
 */
#include "WorkspacePanel/Views/FileTreeInlineEditor.h"

#include "WorkspacePanel/Views/WorkspacePanelTheme.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace WorkspacePanel {

FileTreeInlineEditor::FileTreeInlineEditor(QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("rightPanel.files.inlineEditor"));
    setFrame(false);
    setFont(WorkspacePanelTheme::font(12));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // textEdited fires for the user's edits but not for setText, so a name put in by showName is
    // not reported back as a draft.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (onDraftChange)
            onDraftChange(text);
    });
    // The field takes focus a moment after its row appears, once the list has settled.
    QTimer::singleShot(focusDelayMilliseconds, this, [self = QPointer<FileTreeInlineEditor>(this)] {
        if (self) {
            self->setFocus(Qt::OtherFocusReason);
            self->selectName();
        }
    });
}

void FileTreeInlineEditor::showName(const QString& name)
{
    // Setting the same text again would move the cursor to the end and drop the selection.
    if (text() != name)
        setText(name);
}

void FileTreeInlineEditor::selectName()
{
    // "notes.txt" selects "notes"; ".gitignore" and "Makefile" have no extension to keep.
    const qsizetype dot = text().lastIndexOf(u'.');
    // The last dot counts, so "archive.tar.gz" selects "archive.tar". The position is -1 without a
    // dot and 0 for a leading one, and both select everything.
    if (selectsBaseName_ && dot > 0)
        setSelection(0, int(dot));
    else
        selectAll();
}

bool FileTreeInlineEditor::event(QEvent* event)
{
    // Tab commits like Return instead of moving focus on.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QLineEdit::event(event);
}

void FileTreeInlineEditor::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Read before focus is given up, so whatever reacts to the focus change cannot alter what
        // is committed.
        const QString draft = text();
        clearFocus();
        // The commit callback carries no text, so the final draft has to be delivered first, even
        // if the user typed nothing.
        if (onDraftChange)
            onDraftChange(draft);
        if (onCommitDraft)
            onCommitDraft();
        event->accept();
        return;
    }
    case Qt::Key_Escape:
        clearFocus();
        if (onCancelDraft)
            onCancelDraft();
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

} // namespace WorkspacePanel
