/*
 * Carries one diagnostics event as a variant of plain structs, so that a log can take them all
 * through one type. Code that reports builds it from a case struct, and readers get the case back
 * through `as` or by visiting `value`.
 */
#pragma once

#include "TerminalDomain/TerminalPaneID.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace Kavrello {

// A diagnostics event. The diagnostics log adds its other cases.
struct KavrelloDiagEvent {
    struct FocusRequest {
        // The focus target's description.
        QString target;
        QString reason;
        bool granted = false;
        bool operator==(const FocusRequest&) const = default;
    };

    struct ReconcileBegan {
        std::optional<QUuid> workspaceID;
        QString callsite;
        bool operator==(const ReconcileBegan&) const = default;
    };
    struct ReconcileEnded {
        std::optional<QUuid> workspaceID;
        double durationMs = 0;
        std::optional<QString> resolvedTarget;
        // Durations are compared exactly, so two measured events that are otherwise alike seldom
        // match.
        bool operator==(const ReconcileEnded&) const = default;
    };
    struct PtyRelease {
        TerminalDomain::TerminalPaneID paneID;
        QString reason;
        int liveCount = 0;
        bool operator==(const PtyRelease&) const = default;
    };
    struct WorkspaceSwitchBegan {
        std::optional<QUuid> from;
        QUuid to;
        QString source;
        bool operator==(const WorkspaceSwitchBegan&) const = default;
    };
    struct WorkspaceSwitchEnded {
        QUuid to;
        double durationMs = 0;
        int reconcileCount = 0;
        bool operator==(const WorkspaceSwitchEnded&) const = default;
    };
    struct FocusApplyAfterLayoutChange {
        std::optional<QUuid> workspaceID;
        double durationMs = 0;
        bool operator==(const FocusApplyAfterLayoutChange&) const = default;
    };

    using Value = std::variant<FocusRequest, ReconcileBegan, ReconcileEnded, PtyRelease, WorkspaceSwitchBegan, WorkspaceSwitchEnded,
        FocusApplyAfterLayoutChange>;

    Value value;

    // Not explicit, so a case struct converts by itself; a type that `Value` cannot be built from
    // is turned away at compile time.
    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    KavrelloDiagEvent(Case event)
        : value(std::move(event))
    {
    }

    // Null when another case is held. The pointer leads into this event and must not outlive it.
    template <typename Case>
    const Case* as() const
    {
        return std::get_if<Case>(&value);
    }

    bool operator==(const KavrelloDiagEvent&) const = default;
};

} // namespace Kavrello
