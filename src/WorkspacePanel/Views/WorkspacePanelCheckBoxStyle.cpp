/*
 * Paints check box indicators through the panel's theme and passes other primitives, or a call
 * without painter or option, to the base style.
 */
#include "WorkspacePanel/Views/WorkspacePanelCheckBoxStyle.h"

#include "Shell/ShellEnvironment.h"
#include "WorkspacePanel/Views/WorkspacePanelTheme.h"

#include <QStyleOption>
#include <QWidget>

namespace WorkspacePanel {

void WorkspacePanelCheckBoxStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element != PE_IndicatorCheckBox || !painter || !option) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    WorkspacePanelTheme::drawCheckBox(*painter, QRectF(option->rect), option->state & State_On, Shell::ShellEnvironment::colorScheme(widget));
}

void WorkspacePanelCheckBoxStyle::apply(QWidget* widget)
{
    auto* style = new WorkspacePanelCheckBoxStyle;
    // QWidget::setStyle() does not take ownership, so this parent link is what deletes the style
    // along with the widget.
    style->setParent(widget);
    widget->setStyle(style);
}

} // namespace WorkspacePanel
