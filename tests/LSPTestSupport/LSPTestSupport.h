#pragma once

#include "EventLoopTestSupport.h"
#include "LSPInfrastructure/LSPJSONCodec.h"

#include <QFuture>

#include <gtest/gtest.h>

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

// The JSON value of a literal; a literal that does not parse fails the test.
inline LSPDomain::LSPJSONValue json(const char* text)
{
    auto value = LSPInfrastructure::parseJSON(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(LSPDomain::LSPJSONValue());
}

} // namespace LSPTesting
