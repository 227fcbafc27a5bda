#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

#include <sys/types.h>

#include <optional>

namespace Platform {

// The environment another process of the user's runs with, as /proc/<pid>/environ holds it: what
// it was started with, which is where a program reads the variables that move its own files.
struct ProcessEnvironment {
    ProcessEnvironment() = delete;

    // None when the process is gone or its environment cannot be read (another user's).
    static std::optional<QProcessEnvironment> read(pid_t pid);
    // NUL-separated "NAME=value" entries; an entry without "=" is skipped.
    static QProcessEnvironment parse(const QByteArray& bytes);
};

} // namespace Platform
