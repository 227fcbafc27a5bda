#pragma once

#include <QList>
#include <QUuid>

#include <optional>

namespace Kavrello {

// Where a dragged workspace lands: in front of a workspace, or after the last one.
struct WorkspaceDropTarget {
    // None for the end of the list.
    std::optional<QUuid> beforeID;

    static WorkspaceDropTarget before(const QUuid& id) { return { id }; }
    static WorkspaceDropTarget end() { return {}; }
    bool isEnd() const { return !beforeID.has_value(); }

    bool operator==(const WorkspaceDropTarget&) const = default;
};

// The window's workspace order after moving `moving` in front of `before` (to the end when there
// is none or it is not in the list); none when the order would not change or `moving` is unknown.
std::optional<QList<QUuid>> reorderedWorkspaceIDs(const QList<QUuid>& ids, const QUuid& moving, const std::optional<QUuid>& before);

} // namespace Kavrello
