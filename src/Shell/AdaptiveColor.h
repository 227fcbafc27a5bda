#pragma once

#include "Shell/ColorScheme.h"

#include <QColor>

class QWidget;

namespace Shell {

// A colour with a value for each scheme, chosen each time it is drawn.
struct AdaptiveColor {
    QColor dark;
    QColor light;

    QColor resolved(ColorScheme scheme) const { return scheme == ColorScheme::dark ? dark : light; }
    // The value for the scheme the widget is drawn in (ShellEnvironment).
    QColor resolved(const QWidget* widget) const;

    bool operator==(const AdaptiveColor&) const = default;
};

} // namespace Shell
