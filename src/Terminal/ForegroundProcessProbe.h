#pragma once

#include "Terminal/ForegroundPollPane.h"

#include <QString>

#include <sys/types.h>

#include <optional>

namespace Terminal {

// The system calls behind a pane's foreground reading: the pseudo-terminal's foreground process
// group against the shell's own, and the executable of that group's leader. Cheap and
// allocation-free except for the executable path.
struct ForegroundProcessProbe {
    ForegroundProcessProbe() = delete;

    // `masterDescriptor` is the pseudo-terminal's master side, `shellPid` the shell it runs.
    static ForegroundProbe probe(int masterDescriptor, pid_t shellPid);
    // /proc/<group>/exe, decoded from the file-name encoding; none when the process is gone or
    // not readable.
    static std::optional<QString> executablePath(int processGroup);
};

} // namespace Terminal
