#include "Marrowick/Core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Marrowick;

TEST(Log, SinkCapturesLinesAndRestores)
{
    std::vector<std::string> lines;
    auto previous = setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    logLine("one");
    const bool wasFatal = setConsistencyFailuresFatal(false);
    consistencyFailure("ring out of step");
    setConsistencyFailuresFatal(wasFatal);
    setLogSink(previous);
    logLine("to stdout");
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "ring out of step"}));
}
