#pragma once

#include <QString>

#include <sys/types.h>

#include <optional>

namespace Platform {

// A process as files name it across starts: its id and the moment it started (in clock ticks
// since boot, /proc/<pid>/stat field 22), so that a reused id is not taken for the process that
// wrote the file.
struct ProcessIdentity {
    pid_t pid = 0;
    unsigned long long startTime = 0;

    // This process.
    static const ProcessIdentity& current();
    // The identity of a running process; none when it is gone.
    static std::optional<ProcessIdentity> of(pid_t pid);
    // Whether the process still runs: same id, same start.
    bool isRunning() const;

    // "<pid>-<start>", and back; none for any other text.
    QString text() const;
    static std::optional<ProcessIdentity> fromText(QStringView text);

    bool operator==(const ProcessIdentity&) const = default;
};

} // namespace Platform
