#pragma once

#include <QColor>

class QWidget;

// The palette's four colours, shared by the panel, its rows and its results list.
namespace CommandPalette::CommandPaletteColors {

// White at 0.16: the panel's border.
QColor border();
// The accent at 0.22 and 0.42: the selected row's fill and border.
QColor selectionFill(const QWidget* widget);
QColor selectionStroke(const QWidget* widget);
// White at 0.08: keycaps, chips and the mode badge.
QColor chipFill();
// The desktop's accent.
QColor accent(const QWidget* widget);

} // namespace CommandPalette::CommandPaletteColors
