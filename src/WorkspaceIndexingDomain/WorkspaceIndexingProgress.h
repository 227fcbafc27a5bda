#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QJsonObject>

#include <optional>

namespace WorkspaceIndexingDomain {

// Counts of work done within a phase.
struct WorkspaceIndexingProgress {
    qint64 completedUnitCount = 0;
    std::optional<qint64> totalUnitCount; // absent when no total is known

    WorkspaceIndexingProgress() = default;
    // Counts below 0 become 0; an absent total stays absent.
    WorkspaceIndexingProgress(qint64 completedUnitCount, std::optional<qint64> totalUnitCount = std::nullopt);

    bool operator==(const WorkspaceIndexingProgress&) const = default;

    // Keys "completedUnitCount" and, when known, "totalUnitCount".
    QJsonObject toJson() const;
    static DomainCoding::Decoded<WorkspaceIndexingProgress> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace WorkspaceIndexingDomain
