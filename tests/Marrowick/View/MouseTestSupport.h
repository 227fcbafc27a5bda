#pragma once

// Synthetic pointer input for the mouse, link and wheel tests: a pointer that sends Qt mouse and
// wheel events to a view with its own event clock, and a client that records the links the view
// asks it to open instead of opening them.

#include "ViewTestSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>

#include <cstdint>
#include <string>
#include <vector>

namespace Marrowick::Testing {

// The cell size of the mouse tests' views, and the centre of a cell in view points.
constexpr double cellWidth = 8;
constexpr double cellHeight = 16;

inline QPointF cell(double col, double row)
{
    return QPointF((col + 0.5) * cellWidth, (row + 0.5) * cellHeight);
}

class LinkRecordingDelegate : public RecordingViewDelegate {
public:
    struct Opened {
        std::string link;
        LinkParameters params;
        friend bool operator==(const Opened&, const Opened&) = default;
    };
    void requestOpenLink(TerminalView&, const std::string& link, const LinkParameters& params) override
    {
        opened.push_back({ link, params });
    }
    std::vector<Opened> opened;
};

// Every event is 1 ms after the previous one unless a test waits longer; `pause` waits past the
// double-click time so the next press starts a new click sequence.
class Pointer {
public:
    explicit Pointer(QWidget& target) : target_(target) { }

    void press(QPointF at, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        held_ |= button;
        send(QEvent::MouseButtonPress, at, button, modifiers);
    }
    void release(QPointF at, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        held_ &= ~Qt::MouseButtons(button);
        send(QEvent::MouseButtonRelease, at, button, modifiers);
    }
    void click(QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        press(at, modifiers);
        release(at, modifiers);
    }
    // Qt's sequence for a double click: the second press arrives as a double-click event.
    void doubleClick(QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        click(at, modifiers);
        held_ |= Qt::LeftButton;
        send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, modifiers);
        release(at, modifiers);
    }
    // Motion: a drag while a button is held, a plain move otherwise.
    void move(QPointF at, Qt::KeyboardModifiers modifiers = {}) { send(QEvent::MouseMove, at, Qt::NoButton, modifiers); }

    void wheel(QPointF at, QPoint pixelDelta, QPoint angleDelta, Qt::KeyboardModifiers modifiers = {},
        Qt::ScrollPhase phase = Qt::NoScrollPhase)
    {
        QWheelEvent event(at, target_.mapToGlobal(at), pixelDelta, angleDelta, held_, modifiers, phase, false);
        event.setTimestamp(tick());
        QCoreApplication::sendEvent(&target_, &event);
    }

    void pause() { nowMs_ += static_cast<std::uint64_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval()) + 1; }

private:
    std::uint64_t tick() { return ++nowMs_; }

    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(type, at, target_.mapToGlobal(at), button, held_, modifiers);
        event.setTimestamp(tick());
        QCoreApplication::sendEvent(&target_, &event);
    }

    QWidget& target_;
    Qt::MouseButtons held_;
    std::uint64_t nowMs_ = 1'000'000;
};

} // namespace Marrowick::Testing
