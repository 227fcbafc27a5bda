#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <sys/ioctl.h>

namespace Marrowick {

class LocalProcess;

// The owner of a LocalProcess. Every call arrives through the process's executor, on the
// owner's thread.
class LocalProcessDelegate {
public:
    virtual ~LocalProcessDelegate() = default;

    // The child has ended. `exitCode` is the status word exactly as waitpid stored it (not
    // decoded: use WIFEXITED/WEXITSTATUS/WIFSIGNALED/WTERMSIG), so exit(3) arrives as 0x300 and
    // a death by SIGKILL as 9. None when the status could not be collected (the child was
    // reaped by someone else, for instance a host that ignores SIGCHLD).
    virtual void processTerminated(LocalProcess& source, std::optional<int32_t> exitCode) = 0;

    // One chunk of the child's output, in the order it was read.
    virtual void dataReceived(std::span<const uint8_t> slice) = 0;

    // The window size the child's terminal starts with (rows, columns, pixel width, height).
    virtual winsize getWindowSize() = 0;
};

} // namespace Marrowick
