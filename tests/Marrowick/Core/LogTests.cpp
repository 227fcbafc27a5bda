/*
 * Checks that an installed log sink receives lines with their levels, and that without a sink
 * debug lines stay off standard output.
 */
#include "Marrowick/Core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Marrowick;

TEST(Log, SinkCapturesLinesWithTheirLevelsAndRestores)
{
    std::vector<std::pair<std::string, LogLevel>> lines;
    // The sink captures `lines` by reference, so the old sink must be back before this test
    // returns and `lines` is destroyed.
    auto previous = setLogSink([&](std::string_view line, LogLevel level) { lines.emplace_back(line, level); });
    logLine("one");
    logLine("noise", LogLevel::debug);
    const bool wasFatal = setConsistencyFailuresFatal(false);
    consistencyFailure("ring out of step");
    setConsistencyFailuresFatal(wasFatal);
    setLogSink(previous);
    EXPECT_EQ(lines, (std::vector<std::pair<std::string, LogLevel>> {
                         { "one", LogLevel::info }, { "noise", LogLevel::debug }, { "ring out of step", LogLevel::info } }));

    // Without a sink, what a program can cause at will stays out of standard output.
    testing::internal::CaptureStdout();
    logLine("to stdout");
    logLine("Unknown SGR attribute: 53 [53]", LogLevel::debug);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to stdout\n");
}
