/*
 * Holds the phase as a variant, so only the current phase's data exists: an idle state, for
 * example, has no area id left to go stale.
 */
#pragma once

#include "TerminalDomain/WorkspaceLifecycleSnapshot.h"

#include <variant>

namespace TerminalDomain {

// The phase of a window's set of workspace areas.
struct WorkspaceLifecycleState {
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct Creating {
        bool operator==(const Creating&) const = default;
    };
    // Keeps the snapshot until RestoreCompleted, when it decides between Idle and Active.
    struct Restoring {
        WorkspaceLifecycleSnapshot from;
        bool operator==(const Restoring&) const = default;
    };
    struct Active {
        QUuid workspaceID;
        bool operator==(const Active&) const = default;
    };
    struct Switching {
        QUuid from;
        QUuid to;
        bool operator==(const Switching&) const = default;
    };
    struct Closing {
        QUuid workspaceID;
        bool operator==(const Closing&) const = default;
    };

    using Value = std::variant<Idle, Creating, Restoring, Active, Switching, Closing>;

    Value value;

    // Starts as Idle, because a default variant holds its first alternative; reordering the list
    // in Value would change that.
    WorkspaceLifecycleState() = default;
    // Lets the machine's rules return a bare phase, such as State::Idle {}, as a whole state.
    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    WorkspaceLifecycleState(Case state)
        : value(std::move(state))
    {
    }

    bool operator==(const WorkspaceLifecycleState&) const = default;
};

} // namespace TerminalDomain
