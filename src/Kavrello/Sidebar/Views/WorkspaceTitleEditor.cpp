/*
 * Line editor for a workspace title that keeps no rename state of its own: typed text goes to the
 * panel as a draft, and keys or loss of focus ask the panel to commit or cancel.
 */
#include "Kavrello/Sidebar/Views/WorkspaceTitleEditor.h"

#include "Kavrello/Colors/KavrelloColors.h"
#include "Kavrello/Sidebar/Views/KavrelloWorkspaceTabsPanel.h"

#include <QKeyEvent>
#include <QPainter>

namespace Kavrello {

WorkspaceTitleEditor::WorkspaceTitleEditor(KavrelloWorkspaceTabsPanel& panel, const QUuid& areaID, QWidget* parent)
    : QLineEdit(parent)
    , panel_(panel)
    , areaID_(areaID)
{
    setObjectName(QStringLiteral("leftPanel.workspace.titleEditor"));
    setFrame(false);
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    setTextMargins(6, 0, 6, 0);
    QPalette colours = palette();
    // Lets the rounded background drawn in paintEvent show through the line edit's own painting.
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    // textEdited fires for the user's edits only, so the setText in start() stores no draft.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { panel_.setDraftTitle(areaID_, text); });
}

void WorkspaceTitleEditor::start(const QString& text)
{
    setText(text);
    selectAll();
}

bool WorkspaceTitleEditor::event(QEvent* event)
{
    // Tab has to be caught here, because QWidget::event would use it to move the focus before
    // keyPressEvent saw it.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            panel_.commitRename(areaID_);
            return true;
        case Qt::Key_Escape:
            panel_.cancelRename(areaID_);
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
    // When the panel is no longer editing this workspace, losing focus commits nothing.
    if (panel_.editingAreaID() == areaID_)
        panel_.commitRename(areaID_);
}

void WorkspaceTitleEditor::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class opens its own on the same
        // widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(KavrelloColors::panelSelection().resolved(this));
        painter.setPen(QPen(KavrelloColors::focusRing(this), 1));
        // The half-pixel inset keeps the 1-pixel outline inside: at width 100 the path runs from
        // 0.5 to 99.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }
    QLineEdit::paintEvent(event);
}

} // namespace Kavrello
