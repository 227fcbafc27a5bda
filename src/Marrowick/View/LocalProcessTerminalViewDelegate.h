#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Marrowick {

class LocalProcessTerminalView;

// The application side of a process-backed terminal view. Held without ownership; called on
// the GUI thread.
class LocalProcessTerminalViewDelegate {
public:
    virtual ~LocalProcessTerminalViewDelegate() = default;

    // The child's terminal took a new size; its window size is already set.
    virtual void sizeChanged(LocalProcessTerminalView& source, std::int64_t newCols, std::int64_t newRows) = 0;
    virtual void setTerminalTitle(LocalProcessTerminalView& source, const std::string& title) = 0;
    virtual void hostCurrentDirectoryUpdate(LocalProcessTerminalView& source, const std::optional<std::string>& directory) = 0;
    // The child ended; the status word exactly as waitpid stored it (decode it with WIFEXITED and
    // friends), or none when it could not be collected.
    virtual void processTerminated(LocalProcessTerminalView& source, std::optional<std::int32_t> exitCode) = 0;
};

} // namespace Marrowick
