/*
 * Passes typing and a few keys from one line edit to callbacks the owner sets; a callback left
 * unset is skipped. Text runs both ways: the user's edits go out through onTextEdited, and the
 * owner's text comes in through setBoundText without being reported back. Focus is asked for with
 * claimFocus but taken one event-loop turn later, and placeCaretAtEnd serves both that path and
 * ordinary focus changes.
 */
#include "CommandPalette/Views/CommandPaletteSearchField.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace CommandPalette {

CommandPaletteSearchField::CommandPaletteSearchField(QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QString::fromLatin1(identifier));
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont font = this->font();
    font.setPixelSize(17);
    setFont(font);
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // textEdited fires for the user's edits but not for setText, so text written by setBoundText
    // never echoes to the owner.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (onTextEdited)
            onTextEdited(text);
    });
}

void CommandPaletteSearchField::setBoundText(const QString& text)
{
    // setText moves the caret to the end, so equal text is left alone; otherwise a keystroke
    // coming back from the owner would move a caret placed mid-text.
    if (this->text() != text)
        setText(text);
}

void CommandPaletteSearchField::setPlaceholder(const QString& placeholder)
{
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
}

void CommandPaletteSearchField::keyPressEvent(QKeyEvent* event)
{
    // Keys can carry the keypad flag without any modifier being held; dropping it lets a keypad
    // arrow pass the NoModifier test below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Alt and Shift choose the other actions: the panel tells them apart.
        if (modifiers & (Qt::AltModifier | Qt::ShiftModifier))
            break;
        // The text is the owner's before the choice is made.
        if (onTextEdited)
            onTextEdited(text());
        if (onSubmit)
            onSubmit();
        event->accept();
        return;
    case Qt::Key_Escape:
        if (onCancel)
            onCancel();
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (modifiers == Qt::NoModifier) {
            if (onMoveSelection)
                onMoveSelection(event->key() == Qt::Key_Up ? -1 : 1);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    // Return with Alt or Shift lands here. Ignoring the event makes Qt offer it to the parent
    // widgets.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CommandPaletteSearchField::focusInEvent(QFocusEvent* event)
{
    // The base class runs first because it may select the text. A partial selection, such as
    // "main" in "main.cpp", is kept.
    QLineEdit::focusInEvent(event);
    // A tab or a window activation selects everything; the query stays, with the caret after it.
    if (!hasSelectedText() || selectedText().size() == text().size())
        placeCaretAtEnd();
}

void CommandPaletteSearchField::placeCaretAtEnd()
{
    deselect();
    setCursorPosition(int(text().size()));
}

void CommandPaletteSearchField::claimFocus()
{
    if (claimPending_)
        return;
    claimPending_ = true;
    QTimer::singleShot(0, this, [self = QPointer<CommandPaletteSearchField>(this)] {
        if (!self)
            return;
        // Lowered before the visibility check, so a claim that finds the window hidden does not
        // block later ones.
        self->claimPending_ = false;
        ++self->claimsRun_;
        QWidget* window = self->window();
        if (!window || !window->isVisible())
            return;
        window->raise();
        window->activateWindow();
        self->setFocus(Qt::OtherFocusReason);
        self->placeCaretAtEnd();
    });
}

} // namespace CommandPalette
