#pragma once

namespace Kavrello {

// The keyboard operations of the search panel's store.
class SearchPanelStoreInterface {
public:
    virtual ~SearchPanelStoreInterface() = default;
    // Clamped to the first and last result.
    virtual void moveSelection(int delta) = 0;
    virtual void openSelectedResult() = 0;
};

} // namespace Kavrello
