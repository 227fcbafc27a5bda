/*
 * Sends diagnostic lines to one replaceable sink or to standard output; a consistency failure logs
 * through the same path before it may abort.
 */
#include "Marrowick/Core/Log.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace Marrowick {

namespace {

LogSink& currentSink()
{
    // Built on first use, so static initializers elsewhere can already log.
    static LogSink sink;
    return sink;
}

#ifdef NDEBUG
bool failuresFatal = false;
#else
bool failuresFatal = true;
#endif

} // namespace

LogSink setLogSink(LogSink sink)
{
    return std::exchange(currentSink(), std::move(sink));
}

void logLine(std::string_view line, LogLevel level)
{
    if (auto& sink = currentSink()) {
        sink(line, level);
        return;
    }
    if (level == LogLevel::debug)
        return;
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void consistencyFailure(std::string_view message)
{
    logLine(message);
    if (failuresFatal) {
        // abort() need not flush stdio, so without this the buffered message could be lost.
        std::fflush(stdout);
        std::abort();
    }
}

bool setConsistencyFailuresFatal(bool fatal)
{
    return std::exchange(failuresFatal, fatal);
}

} // namespace Marrowick
