/*
 * Derives the palette's colours from white and the accent by changing only their opacity.
 */
#include "CommandPalette/Views/CommandPaletteColors.h"

#include "Shell/ShellTheme.h"

#include <QWidget>

namespace CommandPalette::CommandPaletteColors {

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

QColor border() { return withAlpha(Qt::white, 0.16); }
QColor chipFill() { return withAlpha(Qt::white, 0.08); }
// A widget's own palette decides its highlight; without a widget the shell's system accent stands
// in, also for both selection colours.
QColor accent(const QWidget* widget) { return widget ? widget->palette().color(QPalette::Highlight) : Shell::ShellTheme::systemAccent(); }
QColor selectionFill(const QWidget* widget) { return withAlpha(accent(widget), 0.22); }
QColor selectionStroke(const QWidget* widget) { return withAlpha(accent(widget), 0.42); }

} // namespace CommandPalette::CommandPaletteColors
