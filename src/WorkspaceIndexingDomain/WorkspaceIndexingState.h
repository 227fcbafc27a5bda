/*
 * Holds what is known about the indexing of one root as a plain value that can be compared and
 * turned into JSON and back. The static functions build a state for each phase and fill only the
 * optionals that belong to it. The fields stay public, so these combinations hold for states built
 * through the functions and are not enforced on others.
 */
#pragma once

#include "WorkspaceIndexingDomain/WorkspaceIndexSnapshot.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexingPhase.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexingProgress.h"

#include <optional>

namespace WorkspaceIndexingDomain {

// The state of one root: its phase, with the progress, snapshot and message that go with it.
struct WorkspaceIndexingState {
    WorkspaceIndexingPhase phase = WorkspaceIndexingPhase::idle;
    // The factories below initialise the struct by position, so the order of these four fields
    // must match their braces.
    std::optional<WorkspaceIndexingProgress> progress;
    std::optional<WorkspaceIndexSnapshot> snapshot;
    std::optional<QString> message; // of a failure or a degradation

    // Empty braces take the defaults: phase idle and all three optionals absent.
    static WorkspaceIndexingState idle() { return {}; }
    static WorkspaceIndexingState scanningFiles(std::optional<WorkspaceIndexingProgress> progress = std::nullopt)
    {
        return { WorkspaceIndexingPhase::scanningFiles, std::move(progress), std::nullopt, std::nullopt };
    }
    static WorkspaceIndexingState startingLanguageServices(WorkspaceIndexSnapshot snapshot)
    {
        return { WorkspaceIndexingPhase::startingLanguageServices, std::nullopt, std::move(snapshot), std::nullopt };
    }
    static WorkspaceIndexingState indexing(WorkspaceIndexSnapshot snapshot, std::optional<WorkspaceIndexingProgress> progress = std::nullopt)
    {
        // The only phase here that can carry progress and a snapshot together.
        return { WorkspaceIndexingPhase::indexing, std::move(progress), std::move(snapshot), std::nullopt };
    }
    static WorkspaceIndexingState ready(WorkspaceIndexSnapshot snapshot)
    {
        return { WorkspaceIndexingPhase::ready, std::nullopt, std::move(snapshot), std::nullopt };
    }
    static WorkspaceIndexingState degraded(WorkspaceIndexSnapshot snapshot, QString message)
    {
        return { WorkspaceIndexingPhase::degraded, std::nullopt, std::move(snapshot), std::move(message) };
    }
    static WorkspaceIndexingState failed(QString message)
    {
        // A failure keeps no snapshot, unlike degraded, which pairs its message with one.
        return { WorkspaceIndexingPhase::failed, std::nullopt, std::nullopt, std::move(message) };
    }

    bool operator==(const WorkspaceIndexingState&) const = default;

    // Keys "phase" and, when present, "progress", "snapshot" and "message".
    QJsonObject toJson() const;
    static DomainCoding::Decoded<WorkspaceIndexingState> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace WorkspaceIndexingDomain
