/*
 * Describes a request to start, cancel or refresh indexing as a plain value, with one variant
 * holding exactly one of five payloads. Starting carries whole descriptors, while cancelling and
 * refreshing name workspaces by id alone.
 */
#pragma once

#include "WorkspaceIndexingDomain/WorkspaceDescriptor.h"

#include <QList>
#include <QSet>

#include <variant>

namespace WorkspaceIndexingDomain {

// The commands of indexing. The coordinators are driven by direct calls and take none of these.
struct WorkspaceIndexingCommand {
    struct Start {
        WorkspaceDescriptor workspace;
        bool operator==(const Start&) const = default;
    };
    struct StartCollection {
        QList<WorkspaceDescriptor> workspaces;
        bool operator==(const StartCollection&) const = default;
    };
    struct Cancel {
        WorkspaceID workspace;
        bool operator==(const Cancel&) const = default;
    };
    struct CancelMissing {
        QSet<WorkspaceID> workspaces;
        bool operator==(const CancelMissing&) const = default;
    };
    struct Refresh {
        WorkspaceID workspace;
        bool operator==(const Refresh&) const = default;
    };

    // Equality needs the same alternative as well as an equal payload, so a Cancel and a Refresh
    // of one id differ.
    std::variant<Start, StartCollection, Cancel, CancelMissing, Refresh> value;

    bool operator==(const WorkspaceIndexingCommand&) const = default;
};

} // namespace WorkspaceIndexingDomain
