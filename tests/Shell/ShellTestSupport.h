#pragma once

// Fixtures for the shell's widget tests: an opaque backdrop to draw over, pixel reads, colour
// comparison, and a way to run the event loop until something holds.

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace Shell::Testing {

inline bool processEventsUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A plain widget filled with one opaque colour, so what is drawn over it can be read back.
class Backdrop : public QWidget {
public:
    explicit Backdrop(const QColor& color, QWidget* parent = nullptr) : QWidget(parent)
    {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, color);
        setPalette(palette);
    }
};

inline QImage snapshot(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// `color` at `alpha` over the opaque `under`.
inline QColor over(const QColor& color, double alpha, const QColor& under)
{
    const auto mix = [alpha](int top, int bottom) { return static_cast<int>(std::lround(top * alpha + bottom * (1 - alpha))); };
    return QColor(mix(color.red(), under.red()), mix(color.green(), under.green()), mix(color.blue(), under.blue()));
}

inline bool near(const QColor& a, const QColor& b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

inline std::string describe(const QColor& color)
{
    return color.name(QColor::HexArgb).toStdString();
}

} // namespace Shell::Testing
