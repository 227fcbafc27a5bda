#pragma once

#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace Marrowick {

// Static operations around the platform's pseudo-terminal calls.
class PseudoTerminalHelpers {
public:
    // NUL-terminated copies of strings with the null-terminated pointer array that exec takes.
    // Built before fork, because the child of a threaded process must not allocate.
    class CStringArray {
    public:
        char* const* data() const { return pointers_.data(); }
        std::size_t count() const { return strings_.size(); }

    private:
        friend class PseudoTerminalHelpers;
        std::vector<std::string> strings_;
        std::vector<char*> pointers_;
    };

    struct Spawned {
        pid_t pid = 0;
        int masterFd = -1;
    };

    PseudoTerminalHelpers() = delete;

    // None when memory runs out or a string holds a NUL byte (exec would cut it short and run
    // something other than what was asked).
    static std::optional<CStringArray> makeCStringArray(const std::vector<std::string>& strings);

    // Forks a child on a new pseudo-terminal with the given window size and runs `executable`
    // with `args` as its complete argv (argv[0] included) and `environment` as its environment.
    // The child changes to `currentDirectory` when given (a failure is ignored), starts with
    // default signal dispositions and an empty signal mask, and ends with status 127 when exec
    // fails. The master is opened close-on-exec, so no other child inherits it, and the child
    // closes every descriptor above 2 before exec.
    // None when a string cannot be converted or the fork fails.
    static std::optional<Spawned> spawnOnPseudoTerminal(const std::string& executable,
                                                        const std::vector<std::string>& args,
                                                        const std::vector<std::string>& environment,
                                                        const std::optional<std::string>& currentDirectory,
                                                        const winsize& windowSize);

    // TIOCSWINSZ on the descriptor; returns the call's result.
    static int setWindowSize(int fd, const winsize& windowSize);

    // FIONREAD on the descriptor: (the call's result, the number of readable bytes).
    static std::pair<int, int> availableBytes(int fd);
};

} // namespace Marrowick
