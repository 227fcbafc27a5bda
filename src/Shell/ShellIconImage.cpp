/*
 * Turns an icon into SVG data and then into tinted pixmaps. makeChromeIconImage() asks the current
 * icon set first and the system symbols second, and the result carries its own SVG bytes.
 * drawTemplateImage() gets a pixmap for the painter's pixel ratio from templatePixmap(), which
 * renders on a miss and otherwise answers from QPixmapCache.
 */
#include "Shell/ShellIconImage.h"

#include "Shell/ShellIconSet.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>

namespace Shell {

std::optional<ShellIconImage> makeChromeIconImage(ShellIcon icon, const QString& help)
{
    const QString name = rawValue(icon);
    if (auto svg = ShellIconSet::current().svg(name))
        return ShellIconImage { ShellIconImage::Source::iconSet, name, std::move(*svg), {} };
    return makeSystemSymbolImage(systemSymbolName(icon), help);
}

std::optional<ShellIconImage> makeSystemSymbolImage(const QString& symbolName, const QString& help)
{
    if (auto svg = systemSymbolSvg(symbolName))
        return ShellIconImage { ShellIconImage::Source::systemSymbol, symbolName, std::move(*svg), help };
    return std::nullopt;
}

QPixmap templatePixmap(const ShellIconImage& image, QSizeF size, qreal devicePixelRatio, const QColor& tint)
{
    // Everything that changes the pixels has to be in the key. The source letter keeps a set
    // picture and a symbol of the same name apart, such as "folder", and the generation makes
    // entries from before a change of icon set miss.
    const QString key = QStringLiteral("tolva.shellIcon/%1/%2/%3x%4@%5/%6/%7")
                            .arg(image.source == ShellIconImage::Source::iconSet ? 'i' : 's')
                            .arg(image.name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio)
                            .arg(tint.rgba(), 8, 16)
                            .arg(ShellIconSet::generation());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    QSvgRenderer renderer(image.svg);
    // Data that is no valid SVG gives a null pixmap, which is not cached and which
    // drawTemplateImage() skips.
    if (!renderer.isValid())
        return {};
    // Rounded up so that no part is cut off: 13 points at a ratio of 1.5 are 19.5 pixels and
    // become 20.
    const QSize pixels(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
        static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
    QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QSizeF fitted = renderer.viewBoxF().size();
        if (fitted.isEmpty())
            fitted = renderer.defaultSize();
        // A 24 by 12 view box in 26 by 26 pixels becomes 26 by 13, and the target below then
        // starts at 6.5 from the top.
        fitted.scale(QSizeF(pixels), Qt::KeepAspectRatio);
        const QRectF target((pixels.width() - fitted.width()) / 2, (pixels.height() - fitted.height()) / 2, fitted.width(),
            fitted.height());
        renderer.render(&painter, target);
        // Only the alpha counts: the tint takes every colour's place.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(mask.rect(), tint);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(mask));
    // Set before the insert, so cached copies also draw at their size in points.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void drawTemplateImage(QPainter& painter, const QRectF& rect, const ShellIconImage& image, const QColor& tint)
{
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = templatePixmap(image, rect.size(), ratio, tint);
    // On whole device pixels, so a 13-point icon in a 26-point button stays sharp.
    const QPointF origin(std::round(rect.x() * ratio) / ratio, std::round(rect.y() * ratio) / ratio);
    if (!pixmap.isNull())
        painter.drawPixmap(origin, pixmap);
}

} // namespace Shell
