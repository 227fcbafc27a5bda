/*
 * Measures, shortens and paints a symbol with one line of text, using the same paddings and symbol
 * size throughout so that the hinted width and the drawn width agree. New content asks the layout
 * to measure again, while new colours only repaint. Values equal to the current ones cause
 * neither.
 */
#include "EditorUI/Views/BasicEditorChip.h"

#include "Shell/ShellIconImage.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace EditorUI {

namespace {
constexpr double symbolSize = 10;
constexpr double spacing = 4;
constexpr double horizontalPadding = 6;
constexpr double verticalPadding = 2;

QFont chipFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(10);
    font.setWeight(QFont::Medium);
    return font;
}
} // namespace

BasicEditorChip::BasicEditorChip(QWidget* parent) : QAbstractButton(parent)
{
    setFont(chipFont());
    // A click on a chip must not take the keyboard from the widget that has it.
    setFocusPolicy(Qt::NoFocus);
}

void BasicEditorChip::setContent(const QString& symbolName, const QString& text, const QString& help)
{
    if (symbolName == symbolName_ && text == this->text() && help == toolTip())
        return;
    symbolName_ = symbolName;
    setText(text);
    setToolTip(help);
    setAccessibleName(text);
    // The hint depends on the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void BasicEditorChip::setColors(const QColor& foreground, const QColor& fill)
{
    if (foreground == foreground_ && fill == fill_)
        return;
    foreground_ = foreground;
    fill_ = fill;
    update();
}

QSize BasicEditorChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double w = horizontalPadding * 2 + symbolSize + spacing + metrics.horizontalAdvance(text());
    const double h = verticalPadding * 2 + std::max(symbolSize, metrics.height());
    // Rounding to whole pixels can lose up to half a pixel, which the added one makes up for. A
    // text 41.4 wide gives 67.4, rounded to 67 and hinted as 68; shownText then finds 43 pixels of
    // room and keeps the text whole.
    return QSizeF(w, h).toSize() + QSize(1, 0);
}

QSize BasicEditorChip::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    const double w = horizontalPadding * 2 + symbolSize + spacing + metrics.horizontalAdvance(QStringLiteral("\u2026"));
    // Rounded up, since an ellipsis that missed its width by a fraction would not be drawn whole.
    return QSize(int(std::ceil(w)) + 1, sizeHint().height());
}

QString BasicEditorChip::shownText() const
{
    // (The hint's one spare pixel keeps a text at its hinted width whole.)
    const double room = width() - 2 * horizontalPadding - symbolSize - spacing + 1;
    // A chip narrower than its paddings and symbol gives a negative room, which is treated as
    // none.
    return QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, std::max(room, 0.0));
}

void BasicEditorChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(shape, fill_);
    const QRectF symbolRect(horizontalPadding, (height() - symbolSize) / 2, symbolSize, symbolSize);
    // When there is no image for the name, its space stays empty and the text does not move.
    if (const auto image = Shell::makeSystemSymbolImage(symbolName_, toolTip()))
        Shell::drawTemplateImage(painter, symbolRect, *image, foreground_);
    painter.setPen(foreground_);
    // The rectangle runs past the chip's right edge; it is the shortened text that keeps the
    // drawing inside.
    painter.drawText(QRectF(symbolRect.right() + spacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace EditorUI
