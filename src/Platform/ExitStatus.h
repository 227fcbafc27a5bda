#pragma once

#include <QMetaType>

namespace Platform {

// How a child ended: by exiting with a code, or by a signal. Code -1 with signal 0 means the status
// was lost (the child was reaped by someone else).
struct ExitStatus {
    // The exit code when it exited; -1 when a signal ended it.
    int code = -1;
    // The signal that ended it; 0 when it exited.
    int signal = 0;

    static ExitStatus exited(int code) { return {code, 0}; }
    static ExitStatus signalled(int signal) { return {-1, signal}; }
    static ExitStatus unknown() { return {-1, 0}; }
    bool wasSignalled() const { return signal != 0; }
    bool succeeded() const { return signal == 0 && code == 0; }

    bool operator==(const ExitStatus&) const = default;
};

} // namespace Platform

Q_DECLARE_METATYPE(Platform::ExitStatus)
