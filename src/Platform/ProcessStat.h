#pragma once

#include <sys/types.h>

#include <optional>

namespace Platform {

// The fields of /proc/<pid>/stat that process trees and terminals are read by. The command name
// (field 2) is in parentheses and may itself hold blanks and parentheses, so the fields are
// counted from its last closing parenthesis.
struct ProcessStat {
    pid_t parent = 0;
    pid_t processGroup = 0;
    pid_t session = 0;
    // The foreground process group of the process's controlling terminal; -1 without one.
    pid_t terminalProcessGroup = -1;
    // When the process started, in clock ticks since boot: with the pid, what tells it apart
    // from a later process given the same pid.
    unsigned long long startTime = 0;

    // None when the process is gone or its line cannot be read. Plain reads: the file can vanish
    // mid-read.
    static std::optional<ProcessStat> read(pid_t pid);
    // The fields of one stat line; none when it is malformed.
    static std::optional<ProcessStat> parse(const char* line, std::size_t length);
};

} // namespace Platform
