#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace PlatformTesting {

// Runs the event loop until the condition holds; false when it still did not after `limitMs`
// (a safety net for a broken build, not a timing the test relies on).
inline bool processEventsUntil(const std::function<bool()>& condition, int limitMs = 10000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace PlatformTesting
