#pragma once

#include <functional>
#include <string_view>

namespace Marrowick {

// How much a diagnostic line matters. `debug` is for lines a program can cause at will (an
// unknown attribute in its output): a host keeps them out of its log unless asked for.
enum class LogLevel { debug, info };

// Where the engine's diagnostic lines go. Without a sink, `info` lines go to standard output and
// `debug` lines nowhere; a host routes both into its own logging, and tests capture them. Used
// only on the thread that feeds terminals.
using LogSink = std::function<void(std::string_view line, LogLevel level)>;

// Replaces the process-wide sink; an empty function restores the default.
// Returns the sink that was installed before, so a scope can put it back.
LogSink setLogSink(LogSink sink);

// Writes one line (without its line feed) to the current sink.
void logLine(std::string_view line, LogLevel level = LogLevel::info);

// An internal inconsistency of the screen model. Debug builds stop at once so the fault is
// found; release builds log the line and the caller takes its documented recovery path,
// because one pane's fault must never end every other shell in the process.
void consistencyFailure(std::string_view message);

// Tests exercise the release recovery paths in every build type. Returns the previous setting.
bool setConsistencyFailuresFatal(bool fatal);

} // namespace Marrowick
