/*
 * Builds the chrome's fonts from the application font and the system's fixed-width font, replacing
 * only size and weight. A size of 11.5 pixels becomes 8.625 points, which setPixelSize, taking
 * whole numbers, could not express.
 */
#include "Kavrello/Panes/Views/PaneChromeFonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace Kavrello::PaneChromeFonts {

namespace {

QFont sized(QFont font, double pixels, QFont::Weight weight)
{
    // Points at 96 dpi, so a fractional pixel size survives.
    font.setPointSizeF(pixels * 0.75);
    font.setWeight(weight);
    return font;
}

} // namespace

QFont system(double pixels, QFont::Weight weight)
{
    return sized(QGuiApplication::font(), pixels, weight);
}

QFont monospaced(double pixels, QFont::Weight weight)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), pixels, weight);
}

} // namespace Kavrello::PaneChromeFonts
