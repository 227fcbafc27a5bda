/*
 * Draws four theme colours as a strip, either live in a widget or into a pixmap for use as an
 * icon. Both ways end in the static paint(), so a combo box icon and a swatch widget look alike.
 */
#include "EditorUI/Themes/EditorThemeSwatch.h"

#include <QPainter>
#include <QPainterPath>

namespace EditorUI {

EditorThemeSwatch::EditorThemeSwatch(EditorEngine::EditorThemeRef theme, QWidget* parent)
    : QWidget(parent)
    , theme_(std::move(theme))
{
    setFixedSize(width, height);
}

void EditorThemeSwatch::setTheme(EditorEngine::EditorThemeRef theme)
{
    theme_ = std::move(theme);
    update();
}

void EditorThemeSwatch::paint(QPainter& painter, const QRectF& rect, const EditorEngine::EditorTheme& theme,
    const QColor& primary)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, 3, 3);
    painter.setClipPath(shape);
    const QColor fills[] = { theme.editorBackground(), theme.keywordColor(), theme.stringColor(), theme.functionColor() };
    // Four equal bands fill the width: at 34 wide each takes 8.5, so the edges fall at 8.5, 17 and
    // 25.5.
    const qreal step = rect.width() / 4;
    for (int i = 0; i < 4; ++i)
        painter.fillRect(QRectF(rect.left() + i * step, rect.top(), step, rect.height()), fills[i]);
    // The outline is centred on the shape's edge, so with the clip still set its outer half would
    // be cut off.
    painter.setClipping(false);
    QColor outline = primary;
    outline.setAlphaF(0.16f);
    painter.setPen(QPen(outline, 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

QPixmap EditorThemeSwatch::pixmap(const EditorEngine::EditorTheme& theme, const QColor& primary, qreal devicePixelRatio)
{
    // The pixmap is sized in device pixels but painted in logical ones: a ratio of 2 gives 68 by
    // 28 pixels, while paint() still works in 34 by 14.
    QPixmap image(QSize(width, height) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined, and the corners outside the rounded shape are not
    // painted later.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(0, 0, width, height), theme, primary);
    return image;
}

void EditorThemeSwatch::paintEvent(QPaintEvent*)
{
    if (!theme_)
        return;
    QPainter painter(this);
    paint(painter, QRectF(rect()), *theme_, palette().color(QPalette::WindowText));
}

} // namespace EditorUI
