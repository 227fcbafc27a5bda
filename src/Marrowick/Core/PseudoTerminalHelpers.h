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
    // Built before the child starts: it shares this process's memory and must not allocate.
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

    // Starts a child on a new pseudo-terminal with the given window size and runs `executable`
    // with `args` as its complete argv (argv[0] included) and `environment` as its environment.
    // The child changes to `currentDirectory` when given (a failure is ignored), starts with
    // default signal dispositions and an empty signal mask, and ends with status 127 when exec
    // fails. The master is opened close-on-exec, so no other child inherits it, and the child
    // closes every descriptor above 2 before exec.
    // None when a string cannot be converted or the child cannot be started.
    static std::optional<Spawned> spawnOnPseudoTerminal(const std::string& executable,
                                                        const std::vector<std::string>& args,
                                                        const std::vector<std::string>& environment,
                                                        const std::optional<std::string>& currentDirectory,
                                                        const winsize& windowSize);

    // What the child needs between its start and exec, all made before it starts.
    struct ChildSetup {
        const char* path = nullptr;
        char* const* argv = nullptr;
        char* const* envp = nullptr;
        const char* directory = nullptr;
        int slave = -1;
        int descriptorLimit = 0;
    };
    // Starts the child that sets up the terminal described by `setup` and execs; -1 with errno
    // when it cannot be started.
    static pid_t spawnChild(const ChildSetup& setup);

    // TIOCSWINSZ on the descriptor; returns the call's result.
    static int setWindowSize(int fd, const winsize& windowSize);

    // FIONREAD on the descriptor: (the call's result, the number of readable bytes).
    static std::pair<int, int> availableBytes(int fd);
};

} // namespace Marrowick
