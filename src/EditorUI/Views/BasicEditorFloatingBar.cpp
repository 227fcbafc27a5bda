/*
 * Draws the rounded panel that the editor's bars share and gives it the theme's colours.
 * Subclasses fill the row with controls, call applyTheme to recolour them through the palette, and
 * call fitWithin to settle the bar's size. The panel colour is kept apart from the palette's Base,
 * which applyTheme makes transparent so that text fields show the panel behind them.
 */
#include "EditorUI/Views/BasicEditorFloatingBar.h"

#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

namespace EditorUI {

BasicEditorFloatingBar::BasicEditorFloatingBar(QWidget* parent) : QWidget(parent), background_(palette().color(QPalette::Base))
{
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(8, 4, 8, 4);
    row_->setSpacing(6);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, int(0.18 * 255)));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    setGraphicsEffect(shadow);
}

void BasicEditorFloatingBar::fitWithin(int width)
{
    const QSize wanted = sizeHint();
    // The minimum size hint has the last word: a preferred 260 in a width of 200 gives 200, but
    // with a minimum of 220 it gives 220.
    resize(std::max(std::min(wanted.width(), width), minimumSizeHint().width()), wanted.height());
}

QFont BasicEditorFloatingBar::monospacedFont(double pixelSize, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Pixel sizes are whole numbers and halves round up, so 11.5 becomes 12 and 10.5 becomes 11.
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setWeight(weight);
    return font;
}

void BasicEditorFloatingBar::applyTheme(const EditorEngine::EditorThemeRef& theme)
{
    // A null theme keeps the present colours. An unchanged one returns early, so callers may apply
    // the theme on every state update without a palette change and repaint each time.
    if (!theme || (theme->editorBackground() == background_ && palette().color(QPalette::Text) == theme->textForeground()))
        return;
    background_ = theme->editorBackground();
    QPalette colors = palette();
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        colors.setColor(role, theme->textForeground());
    QColor placeholder = theme->textForeground();
    placeholder.setAlphaF(0.45f);
    colors.setColor(QPalette::PlaceholderText, placeholder);
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Window, background_);
    setPalette(colors);
    update();
}

void BasicEditorFloatingBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by half the 0.5 pen, so the border's stroke stays within the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 6, 6);
    painter.fillPath(shape, background_);
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.15f);
    painter.setPen(QPen(border, 0.5));
    painter.drawPath(shape);
}

} // namespace EditorUI
