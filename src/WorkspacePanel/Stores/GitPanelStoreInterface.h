#pragma once

namespace Kavrello {

// The keyboard operations of the source-control panel's store.
class GitPanelStoreInterface {
public:
    virtual ~GitPanelStoreInterface() = default;
    // Over the visible resources, clamped, without wrapping.
    virtual void moveSelection(int delta) = 0;
    virtual void setSelectedGroupExpanded(bool expanded) = 0;
    virtual void openSelectedResourceDiff() = 0;
};

} // namespace Kavrello
