/*
 * Compares colours by linearising their sRGB channels, weighting them into a luminance and taking
 * ratios; alpha plays no part.
 */
#include "Marrowick/View/ColorContrast.h"

#include <algorithm>
#include <cmath>

namespace Marrowick::ColorContrast {

namespace {

// Undoes the sRGB transfer curve for a channel from 0 to 1: 0.5 becomes about 0.214.
double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// A tie goes to `first`. The result refers to an argument, which must outlive it.
const QColor& moreContrasting(const QColor& background, const QColor& first, const QColor& second)
{
    return contrastRatio(background, second) > contrastRatio(background, first) ? second : first;
}

} // namespace Marrowick::ColorContrast
