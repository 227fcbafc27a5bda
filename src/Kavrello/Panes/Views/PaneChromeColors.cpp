/*
 * Holds the palette of the pane chrome as pairs of colours, the dark one first and the light one
 * second. Each pair is built on first use and returned by reference, and callers resolve it for a
 * widget before painting. The label colours differ mainly in alpha: 217, 153 and 77 of 255, or
 * about 85, 60 and 30 percent.
 */
#include "Kavrello/Panes/Views/PaneChromeColors.h"

namespace Kavrello::PaneChromeColors {

const Shell::AdaptiveColor& paneChromeBackground()
{
    static const Shell::AdaptiveColor color { QColor(9, 9, 11), QColor(255, 255, 255) };
    return color;
}

const Shell::AdaptiveColor& primary()
{
    static const Shell::AdaptiveColor color { QColor(255, 255, 255, 217), QColor(0, 0, 0, 217) };
    return color;
}

const Shell::AdaptiveColor& secondary()
{
    static const Shell::AdaptiveColor color { QColor(235, 235, 245, 153), QColor(60, 60, 67, 153) };
    return color;
}

const Shell::AdaptiveColor& tertiary()
{
    static const Shell::AdaptiveColor color { QColor(235, 235, 245, 77), QColor(60, 60, 67, 77) };
    return color;
}

const Shell::AdaptiveColor& blue()
{
    static const Shell::AdaptiveColor color { QColor(10, 132, 255), QColor(0, 122, 255) };
    return color;
}

const Shell::AdaptiveColor& orange()
{
    static const Shell::AdaptiveColor color { QColor(255, 159, 10), QColor(255, 149, 0) };
    return color;
}

const Shell::AdaptiveColor& green()
{
    static const Shell::AdaptiveColor color { QColor(48, 209, 88), QColor(52, 199, 89) };
    return color;
}

const Shell::AdaptiveColor& red()
{
    static const Shell::AdaptiveColor color { QColor(255, 69, 58), QColor(255, 59, 48) };
    return color;
}

// Multiplies and does not replace the alpha: a colour at 0.6 with opacity 0.5 ends at 0.3.
QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace Kavrello::PaneChromeColors
