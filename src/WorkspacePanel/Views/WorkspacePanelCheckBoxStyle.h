#pragma once

#include <QProxyStyle>

namespace WorkspacePanel {

// The application's style with the panel's own check box (WorkspacePanelTheme::drawCheckBox), for
// the panel's check box widgets, so they look like the boxes its lists draw.
class WorkspacePanelCheckBoxStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget = nullptr) const override;

    // Gives the widget this style, owned by the widget.
    static void apply(QWidget* widget);
};

} // namespace WorkspacePanel
