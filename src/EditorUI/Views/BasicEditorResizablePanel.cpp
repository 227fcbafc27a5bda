#include "EditorUI/Views/BasicEditorResizablePanel.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace EditorUI {

BasicEditorResizablePanel::BasicEditorResizablePanel(QString resizeHelp, QWidget* parent) : QWidget(parent), resizeHelp_(std::move(resizeHelp))
{
    setMouseTracking(true);
}

void BasicEditorResizablePanel::paintEvent(QPaintEvent*)
{
    if (!panelTheme_)
        return;
    QPainter painter(this);
    QColor background = panelTheme_->gutterBackground();
    background.setAlphaF(background.alphaF() * 0.98f);
    painter.fillRect(rect(), background);
    QColor strip = panelTheme_->lineNumberColor();
    strip.setAlphaF(0.20f);
    painter.fillRect(QRect(0, 0, width(), handleHeight), strip);
    QColor capsule = panelTheme_->lineNumberColor();
    capsule.setAlphaF(0.45f);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(capsule);
    painter.drawRoundedRect(QRectF((width() - 44) / 2.0, (handleHeight - 2) / 2.0, 44, 2), 1, 1);
    QColor hairline = panelTheme_->lineNumberColor();
    hairline.setAlphaF(0.22f);
    painter.fillRect(QRectF(0, 0, width(), 0.5), hairline);
}

void BasicEditorResizablePanel::mousePressEvent(QMouseEvent* event)
{
    if (event->position().y() < handleHeight && event->button() == Qt::LeftButton) {
        dragStartY_ = event->globalPosition().y();
        dragging_ = true;
        resizeStartHeight_.reset();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void BasicEditorResizablePanel::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) {
        setCursor(event->position().y() < handleHeight ? Qt::SizeVerCursor : Qt::ArrowCursor);
        setToolTip(event->position().y() < handleHeight ? resizeHelp_ : QString());
        QWidget::mouseMoveEvent(event);
        return;
    }
    const double translation = event->globalPosition().y() - dragStartY_;
    if (!resizeStartHeight_ && std::abs(translation) < 1)
        return;
    if (!resizeStartHeight_)
        resizeStartHeight_ = height();
    if (onResize)
        onResize(*resizeStartHeight_ - translation);
    event->accept();
}

void BasicEditorResizablePanel::mouseReleaseEvent(QMouseEvent* event)
{
    resizeStartHeight_.reset();
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace EditorUI
