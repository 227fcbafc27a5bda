/*
 * Defines the shell's colours as dark and light pairs, with the lookups that pick one of the pair
 * for a widget or scheme. Each pair is a function-local static, built on first use and returned by
 * reference, so callers can hold on to it. Colours that depend on a scheme argument or the desktop
 * palette are returned by value and worked out on each call.
 */
#include "Shell/ShellTheme.h"

#include "Shell/ShellEnvironment.h"

#include <QGuiApplication>
#include <QPalette>

namespace Shell {

QColor AdaptiveColor::resolved(const QWidget* widget) const
{
    // The scheme is looked up at the time of the call, so a stored result goes stale when the
    // widget's scheme changes.
    return resolved(ShellEnvironment::colorScheme(widget));
}

namespace ShellTheme {

namespace {

QColor fromHex(quint32 rgb)
{
    // Takes one byte per channel from the top down: 0x18191B gives red 24, green 25 and blue 27.
    // Bits above the low 24 are masked off.
    return QColor::fromRgb(static_cast<int>((rgb >> 16) & 0xff), static_cast<int>((rgb >> 8) & 0xff), static_cast<int>(rgb & 0xff));
}

QColor withAlpha(QColor color, float alpha)
{
    // The colour came in by value, so the caller's own copy keeps its alpha.
    color.setAlphaF(alpha);
    return color;
}

} // namespace

AdaptiveColor adaptiveColor(quint32 dark, quint32 light)
{
    return { fromHex(dark), fromHex(light) };
}

const AdaptiveColor& windowBackground()
{
    static const AdaptiveColor color = adaptiveColor(0x18191B, 0xF7F8FA);
    return color;
}

const AdaptiveColor& clear()
{
    static const AdaptiveColor color { QColor(Qt::transparent), QColor(Qt::transparent) };
    return color;
}

const AdaptiveColor& headerTint()
{
    static const AdaptiveColor color = adaptiveColor(0x202124, 0xFFFFFF);
    return color;
}

const AdaptiveColor& pillBackground()
{
    static const AdaptiveColor color = adaptiveColor(0x2A3140, 0xE9EEF8);
    return color;
}

const AdaptiveColor& sidebarTint()
{
    static const AdaptiveColor color = adaptiveColor(0x1F2023, 0xFFFFFF);
    return color;
}

const AdaptiveColor& panelHeaderTint()
{
    static const AdaptiveColor color = adaptiveColor(0x202124, 0xFFFFFF);
    return color;
}

const AdaptiveColor& divider()
{
    static const AdaptiveColor color = adaptiveColor(0x3B3D42, 0xD8DDE6);
    return color;
}

const AdaptiveColor& primaryText()
{
    static const AdaptiveColor color { withAlpha(Qt::white, 0.85f), withAlpha(Qt::black, 0.85f) };
    return color;
}

const AdaptiveColor& secondaryText()
{
    static const AdaptiveColor color { withAlpha(Qt::white, 0.55f), withAlpha(Qt::black, 0.5f) };
    return color;
}

const AdaptiveColor& accent()
{
    static const QColor value = QColor::fromRgbF(0.36f, 0.56f, 0.95f);
    static const AdaptiveColor color { value, value };
    return color;
}

QColor systemAccent()
{
    // Read from the palette on every call rather than kept in a static, so a later palette change
    // shows up.
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

const AdaptiveColor& windowBackground(bool solid)
{
    return solid ? windowBackground() : clear();
}

QColor hairline(ColorScheme scheme)
{
    QColor color = scheme == ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black);
    color.setAlphaF(0.14f);
    return color;
}

QColor hairline(const QWidget* widget) { return hairline(ShellEnvironment::colorScheme(widget)); }

} // namespace ShellTheme
} // namespace Shell
