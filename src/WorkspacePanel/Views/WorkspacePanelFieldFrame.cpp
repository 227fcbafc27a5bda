/*
 * Wraps one text field in a painted outline. The constructor strips the field's own frame and
 * background fill and puts it in a layout; paintEvent() then draws the rounded background behind
 * it, with theme colours resolved at each paint.
 */
#include "WorkspacePanel/Views/WorkspacePanelFieldFrame.h"

#include "WorkspacePanel/Views/WorkspacePanelTheme.h"

#include <QAbstractScrollArea>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace WorkspacePanel {

namespace Theme = WorkspacePanelTheme;

WorkspacePanelFieldFrame::WorkspacePanelFieldFrame(QWidget* field, qreal radius, qreal strokeOpacity, QMargins inset, QWidget* parent)
    : QWidget(parent)
    , field_(field)
    , radius_(radius)
    , strokeOpacity_(strokeOpacity)
{
    // The field draws only its text: the frame is this widget's.
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setFrame(false);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(field)) {
        area->setFrameShape(QFrame::NoFrame);
        // The viewport is a widget of its own, so its fill is switched off separately.
        area->viewport()->setAutoFillBackground(false);
    }
    field->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(inset);
    layout->addWidget(field);
}

void WorkspacePanelFieldFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::withAlpha(Theme::primary().resolved(this), strokeOpacity_), 1));
    painter.setBrush(Theme::textBackground().resolved(this));
    // A 1-wide pen is centred on its path. Insetting by 0.5 keeps the stroke inside: at width 100
    // the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
}

} // namespace WorkspacePanel
