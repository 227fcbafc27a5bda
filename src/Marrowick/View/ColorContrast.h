#pragma once

#include <QColor>

namespace Marrowick::ColorContrast {

// The relative luminance of an sRGB colour (0 black to 1 white), as the WCAG contrast rules
// define it.
double relativeLuminance(const QColor& color);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double contrastRatio(const QColor& a, const QColor& b);
// Of two candidate text colours, the one that stands out more against `background`.
const QColor& moreContrasting(const QColor& background, const QColor& first, const QColor& second);

} // namespace Marrowick::ColorContrast
