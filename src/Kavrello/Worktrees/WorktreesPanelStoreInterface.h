#pragma once

namespace Kavrello {

// The keyboard operations of the branches-and-worktrees panel's store.
class WorktreesPanelStoreInterface {
public:
    virtual ~WorktreesPanelStoreInterface() = default;
    virtual void moveSelection(int delta) = 0;
    virtual void expandOrCollapseSelection(bool expand) = 0;
    virtual void activateSelection() = 0;
};

} // namespace Kavrello
