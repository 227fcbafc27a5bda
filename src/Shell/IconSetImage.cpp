/*
 * Looks the picture up on each draw, so a change of the current icon set shows at the next
 * repaint.
 */
#include "Shell/IconSetImage.h"

#include "Shell/ShellIconSet.h"

#include <QPainter>

namespace Shell {

std::optional<ShellIconImage> IconSetImage::image() const
{
    if (auto svg = ShellIconSet::current().svg(id))
        return ShellIconImage { ShellIconImage::Source::iconSet, id, std::move(*svg), {} };
    return makeSystemSymbolImage(fallbackSystemName, {});
}

void IconSetImage::draw(QPainter& painter, const QRectF& rect, const QColor& tint) const
{
    const auto picture = image();
    if (!picture)
        return;
    QRectF square(0, 0, size, size);
    // In a 26 × 26 rect at the origin, a size of 13 puts the square's corner at 6.5, 6.5.
    square.moveCenter(rect.center());
    drawTemplateImage(painter, square, *picture, tint);
}

} // namespace Shell
