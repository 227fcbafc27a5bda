/*
 * Writes a rectangle as text and reads it back leniently, by collecting numbers and ignoring
 * braces and commas.
 */
#include "Shell/RectString.h"

#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace Shell::RectString {

namespace {

QString number(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace

QString format(const QRectF& rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(number(rect.x()), number(rect.y()), number(rect.width()), number(rect.height()));
}

QRectF parse(const QString& text)
{
    // Signs, bare fractions such as ".5" and exponents count as part of a number.
    static const QRegularExpression numberPattern(QStringLiteral(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)"));
    std::array<double, 4> values {};
    auto match = numberPattern.globalMatch(text);
    for (double& value : values) {
        if (!match.hasNext())
            break;
        bool ok = false;
        const double parsed = match.next().captured().toDouble(&ok);
        // A number too large for a double, such as "1e999", becomes 0 but still uses up its place,
        // so later values do not shift.
        value = ok && std::isfinite(parsed) ? parsed : 0;
    }
    return { values[0], values[1], values[2], values[3] };
}

} // namespace Shell::RectString
