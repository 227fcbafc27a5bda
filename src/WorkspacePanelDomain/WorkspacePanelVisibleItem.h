#pragma once

#include "WorkspacePanelDomain/WorkspacePanelItem.h"

#include <algorithm>
#include <memory>

namespace WorkspacePanelDomain {

// One row of the flattened tree: the item (or a copy showing its draft name, or a draft's
// synthetic item), its nesting level and whether it is an inline draft. A row listed from a tree
// shares that tree instead of copying the item: listing 100,000 rows copies no names.
class WorkspacePanelVisibleItem {
public:
    WorkspacePanelVisibleItem() = default;
    // A row of its own item. A negative depth is stored as 0.
    WorkspacePanelVisibleItem(WorkspacePanelItem item, int depth, bool isInlineDraft = false)
        : WorkspacePanelVisibleItem(std::make_shared<const WorkspacePanelItem>(std::move(item)), depth, isInlineDraft)
    {
    }
    // A row of an item that `item` keeps alive (an aliasing pointer into a shared tree).
    WorkspacePanelVisibleItem(std::shared_ptr<const WorkspacePanelItem> item, int depth, bool isInlineDraft = false)
        : item_(std::move(item))
        , depth_(std::max(depth, 0))
        , isInlineDraft_(isInlineDraft)
    {
    }

    const WorkspacePanelItem& item() const { return item_ ? *item_ : empty(); }
    const WorkspacePanelItemID& id() const { return item().id; }
    int depth() const { return depth_; }
    bool isInlineDraft() const { return isInlineDraft_; }
    // Whether the row shows that very item, without reading it.
    bool points(const WorkspacePanelItem* item) const { return item_.get() == item; }

    bool operator==(const WorkspacePanelVisibleItem& other) const
    {
        return depth_ == other.depth_ && isInlineDraft_ == other.isInlineDraft_ && (item_ == other.item_ || item() == other.item());
    }

private:
    static const WorkspacePanelItem& empty()
    {
        static const WorkspacePanelItem none;
        return none;
    }

    std::shared_ptr<const WorkspacePanelItem> item_;
    int depth_ = 0;
    bool isInlineDraft_ = false;
};

} // namespace WorkspacePanelDomain
