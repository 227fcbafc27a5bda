#pragma once

#include "Shell/AdaptiveColor.h"

#include <QtGlobal>

class QWidget;

// The shell's palette: adaptive colours that follow the scheme they are drawn in, the label
// colours, the accent and the toolbar height. Each colour is made once and shared.
namespace Shell::ShellTheme {

inline constexpr double toolbarHeight = 44;

const AdaptiveColor& windowBackground();
const AdaptiveColor& clear();
const AdaptiveColor& headerTint();
const AdaptiveColor& pillBackground();
const AdaptiveColor& sidebarTint();
const AdaptiveColor& panelHeaderTint();
const AdaptiveColor& divider();
// The label colours: black or white at 85 % (primary) and 50 % or 55 % (secondary).
const AdaptiveColor& primaryText();
const AdaptiveColor& secondaryText();
// sRGB (0.36, 0.56, 0.95) in both schemes.
const AdaptiveColor& accent();
// The desktop's accent: the application palette's highlight colour.
QColor systemAccent();

// 0xRRGGBB values, opaque.
AdaptiveColor adaptiveColor(quint32 dark, quint32 light);
// One-point dividers and borders: the scheme's foreground at 0.14.
QColor hairline(ColorScheme scheme);
QColor hairline(const QWidget* widget);
// The window background when solid, clear otherwise.
const AdaptiveColor& windowBackground(bool solid);

} // namespace Shell::ShellTheme
