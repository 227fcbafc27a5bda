#pragma once

#include "AgentLifecycleDomain/AgentToolKind.h"

#include <optional>

namespace AgentLifecycleDomain {

// The tool an agent runs or ran last, and when it began (seconds on the host's monotonic clock,
// the one the lifecycle machine is driven with).
struct AgentToolActivity {
    AgentToolKind kind = AgentToolKind::Other {};
    std::optional<QString> target;
    double startedAt = 0;

    // The kind's verb, then a blank and the target as reported when there is a non-empty one.
    QString summary() const;

    bool operator==(const AgentToolActivity&) const = default;
};

} // namespace AgentLifecycleDomain
