#pragma once

#include "EditorDomain/EditorGroup.h"
#include "EditorDomain/EditorGroupCommand.h"

#include <optional>
#include <vector>

namespace EditorDomain {

// The rules that change one group. Stateless: every operation takes the group in and out; an id
// that names no tab leaves the group as it was. Ids and tabs are taken by value, since callers
// often name them through the very group being changed (group.tabs.front().id).
struct EditorGroupService {
    // Open yields the opened or re-activated tab, close the closed tab; the rest yield nothing.
    std::optional<EditorTab> apply(const EditorGroupCommand& command, EditorGroup& group) const;

    // A tab already showing the same buffer is selected and returned instead of the new one; a
    // new tab goes to the end of the strip and is selected.
    EditorTab open(EditorTab tab, EditorGroup& group) const;
    // None unsets the active tab; an unknown id changes nothing.
    void select(std::optional<QUuid> tabID, EditorGroup& group) const;
    // Closing the active tab selects the most recent remaining tab, else the one that slid into
    // its place, else the last one.
    std::optional<EditorTab> close(QUuid tabID, EditorGroup& group) const;
    // The destination is clamped into the strip; the selection and the order of use stay.
    void move(QUuid tabID, qint64 to, EditorGroup& group) const;
    // Both return the removed tabs in strip order; pinned tabs go like any other.
    std::vector<EditorTab> closeOthers(QUuid tabID, EditorGroup& group) const;
    std::vector<EditorTab> closeToRight(QUuid tabID, EditorGroup& group) const;
};

// Where a tab dragged sideways lands.
struct EditorTabDragModel {
    // The drag distance in tab widths (a width below 1 counts as 1), rounded half away from zero,
    // added to the current index and clamped into the strip; 0 for an empty strip.
    static qint64 targetIndex(qint64 currentIndex, qint64 tabCount, double translation, double tabWidth);
};

} // namespace EditorDomain
