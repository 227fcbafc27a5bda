#pragma once

#include <QRectF>
#include <QString>

// The text form of a rectangle: "{{x, y}, {w, h}}", numbers in their shortest exact form.
namespace Shell::RectString {

QString format(const QRectF& rect);
// Reads the first four numbers of the text in the order x, y, w, h, whatever stands between
// them; missing numbers are 0, so an unreadable text is the empty rectangle.
QRectF parse(const QString& text);

} // namespace Shell::RectString
