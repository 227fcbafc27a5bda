/*
 * Lays out the composed text of an input method as a single line and paints it on a rounded,
 * slightly transparent background. `setContent()` does all the work of formatting, measuring and
 * resizing, and `paintEvent()` only draws the finished `layout_`, so a change of font or colour
 * needs another `setContent()`.
 */
#include "Marrowick/View/MarkedTextOverlay.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextCharFormat>

#include <cmath>

namespace Marrowick {

MarkedTextOverlay::MarkedTextOverlay(QWidget* parent) : QWidget(parent)
{
    // Clicks go to the terminal underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Leaves the area outside the rounded corners unpainted, so the terminal shows through there.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void MarkedTextOverlay::setContent(const MarkedText& text, const QFont& font, const QColor& foreground,
    const QColor& background)
{
    const auto forced = [&](QTextCharFormat format) {
        format.setFont(font);
        format.setForeground(foreground);
        format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        return format;
    };
    shown_.text = text.text;
    shown_.formats.clear();
    // A first range over the whole text gives the parts the input method left unmarked the same
    // font, colour and underline.
    shown_.formats.append({ 0, static_cast<int>(text.text.size()), forced(QTextCharFormat()) });
    for (const auto& range : text.formats)
        shown_.formats.append({ range.start, range.length, forced(range.format) });

    background_ = background;
    background_.setAlphaF(static_cast<float>(backgroundAlpha));

    layout_.clearLayout();
    layout_.setText(shown_.text);
    layout_.setFont(font);
    layout_.setFormats(shown_.formats);
    layout_.beginLayout();
    // One line of enormous width keeps the text from wrapping.
    QTextLine line = layout_.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout_.endLayout();

    const double textWidth = line.isValid() ? line.naturalTextWidth() : 0;
    const double textHeight = line.isValid() ? line.height() : QFontMetricsF(font).height();
    // A text 40.2 wide becomes 41 + 2 * 2 = 45.
    fitted_ = QSize(static_cast<int>(std::ceil(textWidth)) + 2 * horizontalPadding, static_cast<int>(std::ceil(textHeight)));
    resize(fitted_);
    update();
}

void MarkedTextOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(outline, background_);
    layout_.draw(&painter, QPointF(horizontalPadding, 0));
}

} // namespace Marrowick
