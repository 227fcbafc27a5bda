/*
 * Reports an inline title edit through the callbacks in `actions_` and keeps no state but the text
 * shown. Typing leaves through `setDraft`, while a closing key or a lost focus ends in `commit` or
 * `cancel`. All four callbacks must be set, since calling an empty `std::function` throws.
 */
#include "Kavrello/Sidebar/WorkspaceTitleEditor.h"

#include "Kavrello/Colors/KavrelloColors.h"

#include <QKeyEvent>
#include <QPainter>

namespace Kavrello {

WorkspaceTitleEditor::WorkspaceTitleEditor(Actions actions, QWidget* parent)
    : QLineEdit(parent)
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("leftPanel.workspace.titleEditor"));
    setFrame(false);
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    setTextMargins(6, 0, 6, 0);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    // `textEdited` fires for the user's changes and not for `setText`, so `start` does not report
    // its own text as a draft.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { actions_.setDraft(text); });
}

void WorkspaceTitleEditor::start(const QString& text)
{
    setText(text);
    selectAll();
}

bool WorkspaceTitleEditor::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            actions_.commit();
            return true;
        case Qt::Key_Escape:
            actions_.cancel();
            return true;
        default:
            break;
        }
    }
    return QLineEdit::event(event);
}

void WorkspaceTitleEditor::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Ending the edit may itself take the focus away; asking first avoids a second commit after
    // Return or Escape.
    if (actions_.isEditing())
        actions_.commit();
}

void WorkspaceTitleEditor::paintEvent(QPaintEvent* event)
{
    {
        // The painter's own scope closes it before `QLineEdit::paintEvent` paints the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(KavrelloColors::panelSelection().resolved(this));
        painter.setPen(QPen(KavrelloColors::focusRing(this), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }
    QLineEdit::paintEvent(event);
}

} // namespace Kavrello
