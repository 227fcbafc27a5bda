#pragma once

#include "WorkspacePanelDomain/WorkspacePanelItem.h"

#include <algorithm>

namespace WorkspacePanelDomain {

// One row of the flattened tree: the item (or a copy showing its draft name, or a draft's
// synthetic item), its nesting level and whether it is an inline draft.
struct WorkspacePanelVisibleItem {
    WorkspacePanelItem item;
    int depth = 0;
    bool isInlineDraft = false;

    WorkspacePanelVisibleItem() = default;
    // A negative depth is stored as 0.
    WorkspacePanelVisibleItem(WorkspacePanelItem item, int depth, bool isInlineDraft = false)
        : item(std::move(item))
        , depth(std::max(depth, 0))
        , isInlineDraft(isInlineDraft)
    {
    }

    const WorkspacePanelItemID& id() const { return item.id; }

    bool operator==(const WorkspacePanelVisibleItem&) const = default;
};

} // namespace WorkspacePanelDomain
