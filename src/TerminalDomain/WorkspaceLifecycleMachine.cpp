/*
 * Works out the next phase of a window's workspace areas from the current phase and one event.
 * transition visits the state's variant, and overload resolution picks the `next` function for
 * that phase, which tests the events it has rules for and otherwise returns the phase unchanged.
 * None of these functions alters its input; only handle stores the result.
 */
#include "TerminalDomain/WorkspaceLifecycleMachine.h"

namespace TerminalDomain {

namespace {

using State = WorkspaceLifecycleState;
using Event = WorkspaceLifecycleEvent;

State next(const State::Idle& idle, const Event& event)
{
    if (const auto* activate = std::get_if<Event::Activate>(&event.value))
        return State::Active { activate->workspaceID };
    if (std::holds_alternative<Event::Create>(event.value))
        return State::Creating {};
    return idle;
}

// Only Created leads out of this phase; an Activate that arrives meanwhile is dropped.
State next(const State::Creating& creating, const Event& event)
{
    if (const auto* created = std::get_if<Event::Created>(&event.value))
        return State::Active { created->workspaceID };
    return creating;
}

State next(const State::Restoring& restoring, const Event& event)
{
    if (const auto* activate = std::get_if<Event::Activate>(&event.value))
        return State::Active { activate->workspaceID };
    if (std::holds_alternative<Event::RestoreCompleted>(event.value)) {
        // isEmpty is also true when no active id is stored, so the dereference below is reached
        // only with a value. Three stored areas without an active one give Idle.
        if (restoring.from.isEmpty())
            return State::Idle {};
        return State::Active { *restoring.from.activeWorkspaceID };
    }
    return restoring;
}

State next(const State::Active& active, const Event& event)
{
    if (const auto* activate = std::get_if<Event::Activate>(&event.value))
        return State::Active { activate->workspaceID };
    // Switching to the area already active starts nothing, so no SwitchCompleted is awaited.
    if (const auto* switchTo = std::get_if<Event::SwitchTo>(&event.value)) {
        if (switchTo->workspaceID != active.workspaceID)
            return State::Switching { active.workspaceID, switchTo->workspaceID };
        return active;
    }
    // With A active, closing B leaves the phase at Active A; only closing A leads to Closing.
    if (const auto* close = std::get_if<Event::Close>(&event.value)) {
        if (close->workspaceID == active.workspaceID)
            return State::Closing { active.workspaceID };
        return active;
    }
    if (std::holds_alternative<Event::Create>(event.value))
        return State::Creating {};
    return active;
}

// Going from A to B, a SwitchTo C gives A to C, and SwitchCompleted then makes C active.
State next(const State::Switching& switching, const Event& event)
{
    // A second switch keeps where the first began and changes only where it goes.
    if (const auto* switchTo = std::get_if<Event::SwitchTo>(&event.value))
        return State::Switching { switching.from, switchTo->workspaceID };
    if (std::holds_alternative<Event::SwitchCompleted>(event.value))
        return State::Active { switching.to };
    return switching;
}

// A finished close leads to Idle and picks no successor; an Activate has to name the next area.
State next(const State::Closing& closing, const Event& event)
{
    if (std::holds_alternative<Event::CloseCompleted>(event.value))
        return State::Idle {};
    return closing;
}

} // namespace

WorkspaceLifecycleState WorkspaceLifecycleMachine::transition(const WorkspaceLifecycleState& state, const WorkspaceLifecycleEvent& event)
{
    // A phase added to the variant needs its own `next` overload, or this visit does not compile.
    return std::visit([&](const auto& current) { return next(current, event); }, state.value);
}

const WorkspaceLifecycleState& WorkspaceLifecycleMachine::handle(const WorkspaceLifecycleEvent& event)
{
    currentState = transition(currentState, event);
    return currentState;
}

} // namespace TerminalDomain
