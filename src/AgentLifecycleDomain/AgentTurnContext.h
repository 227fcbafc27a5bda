#pragma once

#include "AgentLifecycleDomain/AgentToolActivity.h"
#include "AgentLifecycleDomain/DiffStats.h"
#include "AgentLifecycleDomain/TurnEndKind.h"

#include <optional>

namespace AgentLifecycleDomain {

// The facts of the agent's current turn. The empty context has nothing, no subagent, no changes
// and a completed end.
struct AgentTurnContext {
    std::optional<QString> goal;
    std::optional<AgentToolActivity> lastTool;
    std::optional<QString> branch;
    int subagentCount = 0;
    DiffStats diffStats;
    std::optional<QString> activeTask;
    std::optional<QString> closingSummary;
    TurnEndKind endKind;

    // Back to the empty context; releases the strings, allocates nothing.
    void reset() { *this = AgentTurnContext(); }

    bool operator==(const AgentTurnContext&) const = default;
};

} // namespace AgentLifecycleDomain
