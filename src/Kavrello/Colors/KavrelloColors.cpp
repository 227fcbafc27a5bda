/*
 * Supplies the named colours, mostly as dark and light pairs that the caller resolves for a
 * scheme. A pair is built by pair() on the first call and kept in a function-local static, so the
 * returned reference stays valid while the program runs. The panel names return the very same
 * objects as the general ones, and the hairlines are passed on to the shell's theme.
 */
#include "Kavrello/Colors/KavrelloColors.h"

#include "Shell/ShellEnvironment.h"
#include "Shell/ShellTheme.h"

#include <QWidget>

namespace Kavrello::KavrelloColors {

namespace {

// Dark channels come first, then light, from 0 to 255; dividing by 255.0 turns 20 into about
// 0.078. Alphas are already fractions and default to opaque.
Shell::AdaptiveColor pair(int darkRed, int darkGreen, int darkBlue, int lightRed, int lightGreen, int lightBlue,
    double darkAlpha = 1.0, double lightAlpha = 1.0)
{
    return { QColor::fromRgbF(float(darkRed / 255.0), float(darkGreen / 255.0), float(darkBlue / 255.0), float(darkAlpha)),
        QColor::fromRgbF(float(lightRed / 255.0), float(lightGreen / 255.0), float(lightBlue / 255.0), float(lightAlpha)) };
}

} // namespace

const Shell::AdaptiveColor& windowBackground()
{
    static const Shell::AdaptiveColor color = pair(9, 9, 11, 255, 255, 255);
    return color;
}

const Shell::AdaptiveColor& panelBackground()
{
    static const Shell::AdaptiveColor color = pair(20, 20, 23, 249, 249, 250);
    return color;
}

const Shell::AdaptiveColor& subtleFill()
{
    static const Shell::AdaptiveColor color = pair(34, 34, 37, 244, 244, 245);
    return color;
}

const Shell::AdaptiveColor& primaryText()
{
    static const Shell::AdaptiveColor color = pair(250, 250, 250, 9, 9, 11);
    return color;
}

const Shell::AdaptiveColor& secondaryText()
{
    static const Shell::AdaptiveColor color = pair(161, 161, 170, 113, 113, 122);
    return color;
}

const Shell::AdaptiveColor& translucentPanelTint()
{
    static const Shell::AdaptiveColor color = pair(24, 24, 30, 250, 250, 252, 0.4, 0.35);
    return color;
}

// Changing subtleFill() changes this too; give it a pair of its own to part them.
const Shell::AdaptiveColor& panelSelection() { return subtleFill(); }
const Shell::AdaptiveColor& panelText() { return primaryText(); }
const Shell::AdaptiveColor& panelMutedText() { return secondaryText(); }

QColor hairline(Shell::ColorScheme scheme) { return Shell::ShellTheme::hairline(scheme); }
QColor hairline(const QWidget* widget) { return Shell::ShellTheme::hairline(widget); }

QColor focusRing(const QWidget* widget)
{
    // Without a widget, the highlight comes from a default-constructed QPalette.
    return widget ? widget->palette().color(QPalette::Highlight) : QPalette().color(QPalette::Highlight);
}

QColor updateAccent()
{
    // Fractions, not 0 to 255: roughly 245, 148, 64.
    return QColor::fromRgbF(0.96f, 0.58f, 0.25f, 1.0f);
}

} // namespace Kavrello::KavrelloColors
