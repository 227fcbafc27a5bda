#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Marrowick {

// How the kitty graphics protocol reaches the files and shared-memory objects a command names.
// The terminal uses the system's; tests and the fuzzer give their own, so program output can
// never reach the real file system from there.
class KittyMediaAccess {
public:
    virtual ~KittyMediaAccess() = default;

    // The absolute path without symbolic links, "." or ".." (none when it does not resolve).
    virtual std::optional<std::string> resolvePath(const std::string& path) = 0;
    // Reads a regular file from `offset`, at most `size` bytes (0: to the end). The file is
    // opened without following a link and without blocking (a FIFO never stalls the terminal)
    // and checked on the descriptor. With `deleteAfter` it is removed once it was opened as a
    // regular file, also when the read then fails.
    virtual std::optional<std::vector<std::uint8_t>> readFile(
        const std::string& path, std::int64_t offset, std::int64_t size, bool deleteAfter) = 0;
    // Reads a POSIX shared-memory object: `expected` bytes from `offset` when given, else to its
    // end, lowered to `offset + size` when `size` is not 0. The name is unlinked only after a read
    // that got its data, so a failed request cannot remove another program's object.
    virtual std::optional<std::vector<std::uint8_t>> readSharedMemory(
        const std::string& name, std::optional<std::int64_t> expected, std::int64_t offset, std::int64_t size) = 0;
    // The user's temporary directory as given and as resolved (either may be absent).
    virtual std::vector<std::string> temporaryDirectories() = 0;

    // The real file system; one shared instance.
    static KittyMediaAccess& system();
};

} // namespace Marrowick
