#pragma once

#include "Shell/ShellIcon.h"

#include <QByteArray>
#include <QColor>
#include <QPixmap>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace Shell {

// A picture for a chrome icon: the icon set's image of the icon's name or, when the set has none,
// the fallback system symbol (which carries `accessibilityDescription`). Drawn as a template:
// only its alpha counts, filled with the tint it is drawn in.
struct ShellIconImage {
    enum class Source { iconSet, systemSymbol };

    Source source;
    QString name;
    QByteArray svg;
    QString accessibilityDescription;

    static constexpr double chromeIconSize = 13;
};

// None when neither the set nor the symbols have a picture.
std::optional<ShellIconImage> makeChromeIconImage(ShellIcon icon, const QString& help);
// The system symbol of that name, if the symbol map holds it.
std::optional<ShellIconImage> makeSystemSymbolImage(const QString& symbolName, const QString& help);

// The picture fitted into `size` points, keeping its aspect ratio, at the device pixel ratio,
// filled with `tint`. Cached by picture, size, ratio, tint and icon set.
QPixmap templatePixmap(const ShellIconImage& image, QSizeF size, qreal devicePixelRatio, const QColor& tint);

// Draws the picture centred in `rect` at the painter's device pixel ratio.
void drawTemplateImage(QPainter& painter, const QRectF& rect, const ShellIconImage& image, const QColor& tint);

} // namespace Shell
