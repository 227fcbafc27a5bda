#pragma once

#include <functional>
#include <string_view>

namespace Marrowick {

// Where the engine's diagnostic lines go. Standard output by default; a host routes them
// into its own logging, and tests capture them. Used only on the thread that feeds terminals.
using LogSink = std::function<void(std::string_view line)>;

// Replaces the process-wide sink; an empty function restores standard output.
// Returns the sink that was installed before, so a scope can put it back.
LogSink setLogSink(LogSink sink);

// Writes one line (without its line feed) to the current sink.
void logLine(std::string_view line);

// An internal inconsistency of the screen model. Debug builds stop at once so the fault is
// found; release builds log the line and the caller takes its documented recovery path,
// because one pane's fault must never end every other shell in the process.
void consistencyFailure(std::string_view message);

// Tests exercise the release recovery paths in every build type. Returns the previous setting.
bool setConsistencyFailuresFatal(bool fatal);

} // namespace Marrowick
