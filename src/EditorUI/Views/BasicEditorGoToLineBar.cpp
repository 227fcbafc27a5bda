/*
 * Takes a line position as text and leaves its meaning to the coordinator. Return in the field
 * goes through the event filter to submit, which passes the text on; Escape and the close button
 * both end in close. The coordinator is held weakly, and without it these actions do nothing.
 */
#include "EditorUI/Views/BasicEditorGoToLineBar.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/BasicEditorIconButton.h"

#include "Shell/ShellIconImage.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace EditorUI {

BasicEditorGoToLineBar::BasicEditorGoToLineBar(EditorCoordinator* coordinator, QWidget* parent)
    : BasicEditorFloatingBar(parent), coordinator_(coordinator)
{
    setObjectName(QStringLiteral("editor.goToLineBar"));
    auto* icon = new QLabel(this);
    if (const auto image = Shell::makeSystemSymbolImage(QStringLiteral("arrow.right.to.line"), QString()))
        icon->setPixmap(Shell::templatePixmap(*image, QSizeF(11, 11), devicePixelRatioF(), QColor(128, 128, 128)));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("editor.goToLineBar.field"));
    field_->setFrame(false);
    field_->setFont(monospacedFont(11.5));
    field_->setMinimumWidth(56);
    field_->setMaximumWidth(80);
    field_->installEventFilter(this);
    close_ = new BasicEditorIconButton(QStringLiteral("xmark"), tr("Close (Esc)"), this);
    row()->addWidget(icon);
    row()->addWidget(field_);
    row()->addWidget(close_);
    setFocusProxy(field_);
    connect(close_, &QAbstractButton::clicked, this, [this] { close(); });
    // Needs the field to exist, since it sets the placeholder along with the theme.
    refresh();
    QTimer::singleShot(0, field_, [field = field_] { field->setFocus(Qt::OtherFocusReason); });
}

void BasicEditorGoToLineBar::refresh()
{
    if (!coordinator_)
        return;
    // A line count of 0 is shown as 1.
    field_->setPlaceholderText(QString::number(std::max<qint64>(coordinator_->buffer().lineCount(), 1)));
    applyTheme(coordinator_->theme());
}

void BasicEditorGoToLineBar::submit()
{
    if (!coordinator_)
        return;
    // Accepted, the coordinator closes the bar and this widget goes with it.
    const QPointer<QLineEdit> field(field_);
    // If the text is refused, the field gets the keyboard back for a correction. The local pointer
    // is tested because the call may have destroyed this bar, and reading the member field_ would
    // then touch freed memory.
    if (!coordinator_->goToLine(field_->text()) && field)
        field->setFocus(Qt::OtherFocusReason);
}

// Hides QWidget::close() within this class; the coordinator is asked to close the bar and move the
// focus.
void BasicEditorGoToLineBar::close()
{
    if (coordinator_)
        coordinator_->closeGoToLineFocusingEditor();
}

// Claims plain Return, Enter and Escape; with Shift or another modifier they go on to the field.
// The keypad flag is masked out so that the keypad's Enter counts as plain.
bool BasicEditorGoToLineBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool isReturn = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
        const bool isEscape = key->key() == Qt::Key_Escape && mods == Qt::NoModifier;
        if (!isReturn && !isEscape)
            return false;
        event->accept();
        // The override is just a claim on the key, which then arrives as a KeyPress and is acted
        // on once.
        if (event->type() == QEvent::ShortcutOverride)
            return true;
        if (isReturn)
            submit();
        else
            close();
        // No member is read after submit or close, as either may end this widget's life.
        return true;
    }
    return BasicEditorFloatingBar::eventFilter(watched, event);
}

} // namespace EditorUI
