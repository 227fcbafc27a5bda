/*
 * Draws a symbol tinted from the palette's text colour, fainter while disabled, in the middle of a
 * fixed square; without an image for the symbol it paints nothing.
 */
#include "EditorUI/Views/BasicEditorIconButton.h"

#include "Shell/ShellIconImage.h"

#include <QPainter>

namespace EditorUI {

BasicEditorIconButton::BasicEditorIconButton(const QString& symbolName, const QString& help, QWidget* parent)
    : QAbstractButton(parent), symbolName_(symbolName)
{
    setToolTip(help);
    setAccessibleName(help);
    setFixedSize(18, 18);
    // Neither a click nor Tab moves the keyboard focus here, so it stays where the user was
    // typing.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void BasicEditorIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = palette().color(QPalette::WindowText);
    tint.setAlphaF(isEnabled() ? 0.6f : 0.25f);
    if (const auto image = Shell::makeSystemSymbolImage(symbolName_, toolTip()))
        Shell::drawTemplateImage(painter, QRectF(4, 4, 10, 10), *image, tint);
}

} // namespace EditorUI
