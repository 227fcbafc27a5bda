#pragma once

#include "TerminalDomain/WorkspaceLifecycleEvent.h"
#include "TerminalDomain/WorkspaceLifecycleState.h"

namespace TerminalDomain {

// Follows a window's set of workspace areas through creating, restoring, switching and closing.
// Total: an event without a rule in the current state leaves the state as it is.
struct WorkspaceLifecycleMachine {
    WorkspaceLifecycleState currentState;

    bool operator==(const WorkspaceLifecycleMachine&) const = default;

    static WorkspaceLifecycleState transition(const WorkspaceLifecycleState& state, const WorkspaceLifecycleEvent& event);

    // Moves to the transition of the current state on the event and returns it.
    const WorkspaceLifecycleState& handle(const WorkspaceLifecycleEvent& event);
};

} // namespace TerminalDomain
