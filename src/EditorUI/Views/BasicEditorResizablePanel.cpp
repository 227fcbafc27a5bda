/*
 * Paints the panel's drag strip and turns a drag of it into requested heights. A left press inside
 * the top handleHeight pixels starts a drag, moves report the start height less the vertical
 * travel through onResize, and a release ends it; the panel does not change its own height here.
 * The header is built by makeHeader() and coloured separately by applyHeaderTheme(), so it can be
 * recoloured when the theme changes. Nothing is painted until a theme has been set.
 */
#include "EditorUI/Views/BasicEditorResizablePanel.h"

#include "EditorUI/Views/BasicEditorFloatingBar.h"
#include "EditorUI/Views/BasicEditorIconButton.h"

#include "Shell/ShellIconImage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace EditorUI {

BasicEditorResizablePanel::BasicEditorResizablePanel(QString resizeHelp, QWidget* parent) : QWidget(parent), resizeHelp_(std::move(resizeHelp))
{
    // Moves must arrive with no button held, or the cursor shape and tool tip over the handle
    // would not follow the pointer.
    setMouseTracking(true);
}

BasicEditorResizablePanel::Header BasicEditorResizablePanel::makeHeader(const QString& area, const QString& title, const QString& closeHelp)
{
    Header header;
    header.bar = new QWidget(this);
    header.bar->setFixedHeight(headerHeight);
    header.bar->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(header.bar);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(8);
    header.icon = new QLabel(header.bar);
    header.icon->setObjectName(area + QStringLiteral(".icon"));
    header.title = new QLabel(title, header.bar);
    header.title->setObjectName(area + QStringLiteral(".title"));
    header.title->setFont(BasicEditorFloatingBar::monospacedFont(11, QFont::DemiBold));
    header.count = new QLabel(header.bar);
    header.count->setObjectName(area + QStringLiteral(".count"));
    header.count->setFont(BasicEditorFloatingBar::monospacedFont(10, QFont::DemiBold));
    header.count->setContentsMargins(5, 1, 5, 1);
    header.close = new BasicEditorIconButton(QStringLiteral("xmark"), closeHelp, header.bar);
    header.close->setFixedSize(22, 22);
    row->addWidget(header.icon);
    row->addWidget(header.title);
    row->addWidget(header.count);
    row->addStretch(1);
    row->addWidget(header.close);
    return header;
}

void BasicEditorResizablePanel::applyHeaderTheme(const Header& header, const EditorEngine::EditorTheme& theme, const QString& symbol)
{
    QPalette colors = header.bar->palette();
    QColor fill = theme.editorBackground();
    // Scales the theme's own alpha instead of replacing it, so a background that is already
    // translucent gets fainter still: 0.5 becomes 0.18.
    fill.setAlphaF(fill.alphaF() * 0.36f);
    colors.setColor(QPalette::Window, fill);
    colors.setColor(QPalette::WindowText, theme.lineNumberColor());
    header.bar->setPalette(colors);
    QColor badge = theme.textForeground();
    badge.setAlphaF(0.08f);
    header.count->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); border-radius: 4px;")
                                    .arg(badge.red())
                                    .arg(badge.green())
                                    .arg(badge.blue())
                                    .arg(badge.alphaF()));
    // When no image comes back, the label keeps the pixmap it had. The tint is baked into the
    // pixmap, so a new theme needs this call again.
    if (const auto image = Shell::makeSystemSymbolImage(symbol, QString()))
        header.icon->setPixmap(Shell::templatePixmap(*image, QSizeF(11, 11), devicePixelRatioF(), theme.lineNumberColor()));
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
    // A 44 by 2 capsule centred in the strip: in a panel 300 wide it starts at x 128, and with a
    // handle of 5 at y 1.5.
    painter.drawRoundedRect(QRectF((width() - 44) / 2.0, (handleHeight - 2) / 2.0, 44, 2), 1, 1);
    QColor hairline = panelTheme_->lineNumberColor();
    hairline.setAlphaF(0.22f);
    painter.fillRect(QRectF(0, 0, width(), 0.5), hairline);
}

void BasicEditorResizablePanel::mousePressEvent(QMouseEvent* event)
{
    if (event->position().y() < handleHeight && event->button() == Qt::LeftButton) {
        // Kept in global coordinates, because the panel's top edge moves as it is resized and a
        // local y would shift along with it.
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
    // The start height is taken only after a full pixel of travel, so a plain click on the handle
    // asks for no resize. Once it is taken, smaller translations are reported too, which lets the
    // drag return to where it began.
    if (!resizeStartHeight_ && std::abs(translation) < 1)
        return;
    if (!resizeStartHeight_)
        resizeStartHeight_ = height();
    // Screen y grows downwards, so dragging up makes the panel taller: 30 pixels up from a height
    // of 200 gives 200 - (-30) = 230. The value may be too small or negative, as no limit is
    // applied here.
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
