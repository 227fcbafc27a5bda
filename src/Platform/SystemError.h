#pragma once

#include <QString>

namespace Platform {

// A failed system call: its name and errno. The platform library reports every failure of the
// kernel this way so callers can branch on the number and still show a readable text.
struct SystemError {
    // The call that failed, e.g. "inotify_add_watch" or "posix_spawn".
    QString operation;
    int code = 0;

    // The C library's text for `code`, e.g. "No such file or directory".
    QString message() const;
    // True for exhausted per-user or per-process kernel resources (ENOSPC from inotify watches,
    // EMFILE/ENFILE descriptor tables, EAGAIN process limits, ENOMEM): retrying will not help
    // until something else lets go.
    bool isResourceLimit() const;

    bool operator==(const SystemError&) const = default;
};

} // namespace Platform
