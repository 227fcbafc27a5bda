/*
 * Works out the order after a drag on a copy, taking the moved id out first: [A, B, C] with A
 * before C gives [B, A, C].
 */
#include "Kavrello/Workspace/WorkspaceDropTarget.h"

namespace Kavrello {

std::optional<QList<QUuid>> reorderedWorkspaceIDs(const QList<QUuid>& ids, const QUuid& moving, const std::optional<QUuid>& before)
{
    if (before == moving || !ids.contains(moving))
        return std::nullopt;
    QList<QUuid> order = ids;
    order.removeOne(moving);
    const qsizetype target = before ? order.indexOf(*before) : -1;
    if (target < 0)
        order.append(moving);
    else
        order.insert(target, moving);
    if (order == ids)
        return std::nullopt;
    return order;
}

} // namespace Kavrello
