#pragma once

#include "Shell/ShellIconImage.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace Shell {

// One icon of the application's icon set by id, drawn as a template in a size × size square, or
// the fallback system symbol when the set has no icon of that id.
struct IconSetImage {
    QString id;
    double size = 13;
    QString fallbackSystemName;

    // None when neither the set nor the symbol map has a picture.
    std::optional<ShellIconImage> image() const;
    // Centred in `rect` in a size × size square, filled with `tint`; nothing when there is no picture.
    void draw(QPainter& painter, const QRectF& rect, const QColor& tint) const;
};

} // namespace Shell
