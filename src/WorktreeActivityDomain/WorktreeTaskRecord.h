#pragma once

#include "WorktreeActivityDomain/WorktreeTaskState.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace WorktreeActivityDomain {

// One entry of the activity file: a normalised folder path and its state.
struct WorktreeTaskRecord {
    QString path;
    WorktreeTaskState task;

    bool operator==(const WorktreeTaskRecord&) const = default;

    // A pretty-printed JSON array of {"path", "task"} objects, keys sorted.
    static QByteArray encode(const QList<WorktreeTaskRecord>& records);
    // The whole array or nothing: one bad record rejects the file.
    static std::optional<QList<WorktreeTaskRecord>> decode(const QByteArray& json);
};

} // namespace WorktreeActivityDomain
