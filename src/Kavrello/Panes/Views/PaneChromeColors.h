#pragma once

#include "Shell/AdaptiveColor.h"

namespace Kavrello::PaneChromeColors {

// Behind pane headers and status bars: RGB 9, 9, 11 in dark, white in light.
const Shell::AdaptiveColor& paneChromeBackground();
// The label hierarchy the chrome draws text and icons in.
const Shell::AdaptiveColor& primary();
const Shell::AdaptiveColor& secondary();
const Shell::AdaptiveColor& tertiary();
// The named accents.
const Shell::AdaptiveColor& blue();
const Shell::AdaptiveColor& orange();
const Shell::AdaptiveColor& green();
const Shell::AdaptiveColor& red();

// The colour at a fraction of its own opacity.
QColor withOpacity(QColor color, double opacity);

} // namespace Kavrello::PaneChromeColors
