/*
 * Models a diagnostics event as a variant over plain structs, one per kind, so recorders build a
 * struct and pass it straight on. Readers either ask for one kind with as, or export the event
 * without knowing which kind it holds. A new kind needs a struct, a place in Value, a describe
 * overload for the export and a LogLine overload for the log text; the last two are enforced by
 * the compiler, because both visits must cover every alternative.
 */
#pragma once

#include "TerminalDomain/TerminalPaneID.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace DomainCoding {
// Declared only: the header uses the writer by reference, so files that include it need not see
// the class.
class JsonWriter;
}

namespace Kavrello {

// One event of the diagnostics log: what the stores, the terminals and the sampler record. Its
// export form (kind and data) is the contract with every reader of an exported log.
struct KavrelloDiagEvent {
    struct FocusRequest {
        // The focus target's description.
        QString target;
        QString reason;
        bool granted = false;
        // Each struct needs its own comparison, because the variant's and the event's comparisons
        // are built on it. Floating-point fields compare exactly.
        bool operator==(const FocusRequest&) const = default;
    };

    struct ReconcileBegan {
        // Without a value, the export writes null and the log line "nil".
        std::optional<QUuid> workspaceID;
        QString callsite;
        bool operator==(const ReconcileBegan&) const = default;
    };
    struct ReconcileEnded {
        std::optional<QUuid> workspaceID;
        double durationMs = 0;
        // Exported as "pane", null when the reconcile ended without a target.
        std::optional<QString> resolvedTarget;
        bool operator==(const ReconcileEnded&) const = default;
    };
    struct PtyRelease {
        TerminalDomain::TerminalPaneID paneID;
        QString reason;
        // Exported as "live", the same key that PtyRegister uses for totalLive.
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

    struct WorkspaceAreaCreated {
        QUuid id;
        // Exported as "root"; left empty when the event is mirrored from the internal bus.
        QString rootURL;
        bool operator==(const WorkspaceAreaCreated&) const = default;
    };
    struct WorkspaceAreaClosed {
        QUuid id;
        // Free text; for a mirrored close it holds the number of workspaces left, such as
        // "remaining=2".
        QString reason;
        bool operator==(const WorkspaceAreaClosed&) const = default;
    };
    struct PtyRegister {
        TerminalDomain::TerminalPaneID paneID;
        std::optional<QUuid> workspaceID;
        int totalLive = 0;
        bool operator==(const PtyRegister&) const = default;
    };
    struct PtyContainerCacheHit {
        TerminalDomain::TerminalPaneID paneID;
        bool operator==(const PtyContainerCacheHit&) const = default;
    };
    struct PtyContainerCacheMiss {
        TerminalDomain::TerminalPaneID paneID;
        int totalCached = 0;
        bool operator==(const PtyContainerCacheMiss&) const = default;
    };
    struct PtyOutputChunk {
        TerminalDomain::TerminalPaneID paneID;
        qint64 bytes = 0;
        qint64 queuedBytes = 0;
        bool operator==(const PtyOutputChunk&) const = default;
    };
    struct PtyFlushScheduled {
        TerminalDomain::TerminalPaneID paneID;
        double scheduledMsAhead = 0;
        bool operator==(const PtyFlushScheduled&) const = default;
    };
    struct PtyFlushExecuted {
        TerminalDomain::TerminalPaneID paneID;
        qint64 bytesFlushed = 0;
        double durationMs = 0;
        bool operator==(const PtyFlushExecuted&) const = default;
    };
    // Renders per view over the past second.
    struct RenderTick {
        // View name to count. The map's ordering by key is what gives the export its ascending
        // keys.
        QMap<QString, qint64> samples;
        bool operator==(const RenderTick&) const = default;
    };
    struct ProcessSample {
        // Relative to one core: two cores busy for the whole interval give 200.
        double cpuPercent = 0;
        // In bytes here and in the export; the log line divides it down to megabytes.
        quint64 residentBytes = 0;
        int totalLiveTasks = 0;
        bool operator==(const ProcessSample&) const = default;
    };
    struct Note {
        // Notes mirrored from the internal bus begin with "bus.".
        QString text;
        bool operator==(const Note&) const = default;
    };

    using Value = std::variant<WorkspaceSwitchBegan, WorkspaceSwitchEnded, WorkspaceAreaCreated, WorkspaceAreaClosed, ReconcileBegan,
        ReconcileEnded, FocusRequest, FocusApplyAfterLayoutChange, PtyRegister, PtyRelease, PtyContainerCacheHit, PtyContainerCacheMiss,
        PtyOutputChunk, PtyFlushScheduled, PtyFlushExecuted, RenderTick, ProcessSample, Note>;

    struct ExportRepresentation {
        QString kind;
        QJsonObject data;
    };

    // There is no empty event: the constructor below removes the default one, so an entry cannot
    // be made without a kind.
    Value value;

    // Deliberately not explicit, so a case struct can be passed where an event is expected, as
    // takeSample does with record. The constraint turns away types that the variant cannot hold.
    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    KavrelloDiagEvent(Case event)
        : value(std::move(event))
    {
    }

    // Null when another kind is held. The pointer leads into this event and is valid only as long
    // as the event lives unchanged.
    template <typename Case>
    const Case* as() const
    {
        return std::get_if<Case>(&value);
    }

    // Equal when both hold the same kind with equal fields.
    bool operator==(const KavrelloDiagEvent&) const = default;

    // The export's kind text and data object: ids whole (upper case), absent values null.
    ExportRepresentation exportRepresentation() const;
    // The same data object written as JSON; the kind text.
    const char* writeExportData(DomainCoding::JsonWriter& writer) const;
};

} // namespace Kavrello
