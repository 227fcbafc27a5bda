/*
 * Finds an icon's picture, the current icon set's SVG or else the fallback system symbol, and
 * draws it tinted.
 */
#include "Kavrello/Sidebar/IconSetImage.h"

#include "Shell/ShellIconSet.h"

#include <QPainter>

namespace WorkspaceSidebar {

std::optional<Shell::ShellIconImage> IconSetImage::image() const
{
    if (auto svg = Shell::ShellIconSet::current().svg(id))
        return Shell::ShellIconImage { Shell::ShellIconImage::Source::iconSet, id, std::move(*svg), {} };
    return Shell::makeSystemSymbolImage(fallbackSystemName, {});
}

void IconSetImage::draw(QPainter& painter, const QRectF& rect, const QColor& tint) const
{
    const auto picture = image();
    if (!picture)
        return;
    // The rect gives just the centre; the icon keeps its own size, even past the edges.
    QRectF square(0, 0, size, size);
    square.moveCenter(rect.center());
    Shell::drawTemplateImage(painter, square, *picture, tint);
}

} // namespace WorkspaceSidebar
