#pragma once

#include <QHash>

namespace TerminalProcessDomain {

// The status a pane shows.
enum class ActivityStatus {
    idle,
    running,
    needsAttention,
    succeeded,
    failed,
    interrupted,
};

inline size_t qHash(ActivityStatus status, size_t seed = 0) noexcept
{
    return ::qHash(int(status), seed);
}

} // namespace TerminalProcessDomain
