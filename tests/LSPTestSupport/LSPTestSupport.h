#pragma once

#include "EventLoopTestSupport.h"

#include <QFuture>

namespace LSPTesting {

// Runs the event loop until the future has finished; false after the timeout.
template <typename T>
bool waitFor(const QFuture<T>& future, int timeoutMs = 10000)
{
    return Testing::processEventsUntil([&] { return future.isFinished(); }, timeoutMs);
}

template <typename T>
T resultOf(const QFuture<T>& future)
{
    waitFor(future);
    return future.result();
}

} // namespace LSPTesting
