#pragma once

#include "Shell/AdaptiveColor.h"
#include "Shell/ColorScheme.h"

#include <QColor>

class QWidget;

namespace Kavrello {

// The application's own named colours. The pairs are resolved at every draw against the scheme
// the widget is drawn in, so a light/dark switch recolours everything without rebuilding views.
namespace KavrelloColors {

const Shell::AdaptiveColor& windowBackground();
const Shell::AdaptiveColor& panelBackground();
const Shell::AdaptiveColor& subtleFill();
const Shell::AdaptiveColor& primaryText();
const Shell::AdaptiveColor& secondaryText();
// Laid over a glass backdrop: 0.4 opaque in dark, 0.35 in light.
const Shell::AdaptiveColor& translucentPanelTint();
// The side panels': a selected row's fill, text, and muted text (the same pairs as the subtle
// fill, primary and secondary text).
const Shell::AdaptiveColor& panelSelection();
const Shell::AdaptiveColor& panelText();
const Shell::AdaptiveColor& panelMutedText();

// One-point dividers and borders: the scheme's foreground at 0.14.
QColor hairline(Shell::ColorScheme scheme);
QColor hairline(const QWidget* widget);
// The desktop's keyboard-focus colour (the palette's highlight).
QColor focusRing(const QWidget* widget);
// The same in both schemes.
QColor updateAccent();

} // namespace KavrelloColors

} // namespace Kavrello
