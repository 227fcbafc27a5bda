/*
 * Wraps the events of workspace operations in one variant, each case carrying just its own data.
 * The completions of a switch, a close and a restore name no area, so the receiver has to know
 * from its own state which one they concern.
 */
#pragma once

#include <QUuid>

#include <variant>

namespace TerminalDomain {

// What the workspace store tells the lifecycle machine about its own operations.
struct WorkspaceLifecycleEvent {
    struct Activate {
        QUuid workspaceID;
        bool operator==(const Activate&) const = default;
    };
    struct SwitchTo {
        QUuid workspaceID;
        bool operator==(const SwitchTo&) const = default;
    };
    struct SwitchCompleted {
        bool operator==(const SwitchCompleted&) const = default;
    };
    // Carries no id, because the new area's id arrives later with Created.
    struct Create {
        bool operator==(const Create&) const = default;
    };
    struct Created {
        QUuid workspaceID;
        bool operator==(const Created&) const = default;
    };
    struct Close {
        QUuid workspaceID;
        bool operator==(const Close&) const = default;
    };
    struct CloseCompleted {
        bool operator==(const CloseCompleted&) const = default;
    };
    struct RestoreCompleted {
        bool operator==(const RestoreCompleted&) const = default;
    };

    using Value = std::variant<Activate, SwitchTo, SwitchCompleted, Create, Created, Close, CloseCompleted, RestoreCompleted>;

    Value value;

    // Lets a bare case such as Create {} stand for an event. Declaring this constructor also
    // removes the default one, so an event cannot be made without choosing a case.
    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    WorkspaceLifecycleEvent(Case event)
        : value(std::move(event))
    {
    }

    bool operator==(const WorkspaceLifecycleEvent&) const = default;
};

} // namespace TerminalDomain
