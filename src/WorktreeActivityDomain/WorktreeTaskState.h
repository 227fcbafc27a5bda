#pragma once

#include "WorktreeActivityDomain/WorktreeTaskPhase.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace WorktreeActivityDomain {

// The last reported state of the agent working in one worktree folder.
struct WorktreeTaskState {
    WorktreeTaskPhase phase = WorktreeTaskPhase::idle;
    std::optional<QString> goal;
    std::optional<QString> agentKind;
    std::optional<QString> detail;
    // When the store last accepted a change of this entry, whole seconds in UTC.
    QDateTime lastUpdated;

    bool operator==(const WorktreeTaskState&) const = default;
    // Whether anything but the time differs.
    bool differsIgnoringTimestamp(const WorktreeTaskState& other) const;

    // Keys sorted by QJsonObject itself; absent strings left out; the date as YYYY-MM-DDThh:mm:ssZ.
    QJsonObject toJson() const;
    // Strict: "phase" one of the six names and "lastUpdated" in that date form, or nothing.
    static std::optional<WorktreeTaskState> fromJson(const QJsonValue& value);
};

} // namespace WorktreeActivityDomain
