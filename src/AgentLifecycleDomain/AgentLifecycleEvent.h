#pragma once

namespace AgentLifecycleDomain {

// What the lifecycle machine is told: signals from the agent's own hooks (the first eleven), then
// observations of the terminal.
enum class AgentLifecycleEvent {
    promptSubmitted,
    toolBoundary,
    permissionRequested,
    permissionResolved,
    turnEnded,
    turnFailed,
    idlePrompt,
    sessionReset,
    subagentStarted,
    subagentStopped,
    preCompact,
    outputActivity,
    outputSilent,
    userInput,
    bell,
    processExited,
    tick,
};

// Only an agent's hooks send these.
constexpr bool isHookEvent(AgentLifecycleEvent event)
{
    return event <= AgentLifecycleEvent::preCompact;
}

// The events that prove the agent alive.
constexpr bool isLivenessSignal(AgentLifecycleEvent event)
{
    using E = AgentLifecycleEvent;
    switch (event) {
    case E::promptSubmitted:
    case E::toolBoundary:
    case E::permissionRequested:
    case E::permissionResolved:
    case E::subagentStarted:
    case E::preCompact:
    case E::outputActivity:
        return true;
    default:
        return false;
    }
}

} // namespace AgentLifecycleDomain
