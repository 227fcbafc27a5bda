#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace Testing {

// Runs the event loop until the condition holds; false when it still does not after the
// timeout. Never sleeps: it waits for events only.
inline bool processEventsUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Delivers everything already posted (and what that posts in turn, a few rounds deep).
inline void drainPostedEvents()
{
    for (int round = 0; round < 8; ++round)
        QCoreApplication::sendPostedEvents();
}

} // namespace Testing
