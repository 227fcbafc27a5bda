/*
 * Wraps one of a fixed set of plain structs in a variant, so that a single type can be queued,
 * copied and compared whatever it reports. A sender builds the wrapper straight from a case
 * struct, and a receiver asks `as` for each case it handles. A new case has to be listed in
 * `Value` as well as declared, or the constructor rejects it.
 */
#pragma once

#include "TerminalDomain/TerminalPaneID.h"

#include <QList>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <variant>

namespace Kavrello {

// What a window's stores tell each other on the internal event bus.
struct KavrelloInternalEvent {
    struct WorkspaceCreated {
        QUuid id;
        bool operator==(const WorkspaceCreated&) const = default;
    };
    struct WorkspaceActivated {
        QUuid id;
        std::optional<QUuid> previousID;
        bool operator==(const WorkspaceActivated&) const = default;
    };
    struct WorkspaceClosed {
        QUuid id;
        // In the window's area order.
        QList<QUuid> remainingIDs;
        // The list is compared in order, so the same remaining ids in another order make a
        // different event.
        bool operator==(const WorkspaceClosed&) const = default;
    };
    struct WorkspaceTerminalLayoutChanged {
        QUuid id;
        bool operator==(const WorkspaceTerminalLayoutChanged&) const = default;
    };
    struct WorkspaceEditorVisibilityChanged {
        QUuid id;
        bool visible = false;
        bool operator==(const WorkspaceEditorVisibilityChanged&) const = default;
    };
    struct WorkspaceRootsChanged {
        QUuid id;
        QList<QUrl> roots;
        bool operator==(const WorkspaceRootsChanged&) const = default;
    };
    struct TerminalPaneClosed {
        TerminalDomain::TerminalPaneID paneID;
        QUuid areaID;
        bool operator==(const TerminalPaneClosed&) const = default;
    };
    // Known to the diagnostics log; nothing publishes it.
    struct TerminalPaneFocusRequested {
        TerminalDomain::TerminalPaneID paneID;
        bool operator==(const TerminalPaneFocusRequested&) const = default;
    };
    struct SessionRestoreCompleted {
        std::optional<QUuid> activeWorkspaceID;
        bool operator==(const SessionRestoreCompleted&) const = default;
    };
    // Asks for a debounced save of the window session.
    struct SessionPersistenceTickleRequested {
        // With no fields, any two of these compare equal.
        bool operator==(const SessionPersistenceTickleRequested&) const = default;
    };
    // The window's focus target may have changed.
    struct FocusTargetChanged {
        bool operator==(const FocusTargetChanged&) const = default;
    };

    using Value = std::variant<WorkspaceCreated, WorkspaceActivated, WorkspaceClosed, WorkspaceTerminalLayoutChanged,
        WorkspaceEditorVisibilityChanged, WorkspaceRootsChanged, TerminalPaneClosed, TerminalPaneFocusRequested,
        SessionRestoreCompleted, SessionPersistenceTickleRequested, FocusTargetChanged>;

    Value value;

    // Not explicit, so a bare case struct can be passed where an event is expected and wraps
    // itself. The constraint turns away types that `Value` cannot be built from.
    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    KavrelloInternalEvent(Case event)
        : value(std::move(event))
    {
    }

    // Gives a pointer into `value`, or null when another case is held. It is valid only while this
    // event lives and keeps its case, so do not keep one taken from a temporary.
    template <typename Case>
    const Case* as() const
    {
        return std::get_if<Case>(&value);
    }

    bool operator==(const KavrelloInternalEvent&) const = default;
};

} // namespace Kavrello
