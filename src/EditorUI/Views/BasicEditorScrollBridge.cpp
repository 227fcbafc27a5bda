/*
 * Remembers the last scroll offset, held at 0 or more, and passes each change to a single
 * observer, which also gets the current offset when installed.
 */
#include "EditorUI/Views/BasicEditorScrollBridge.h"

#include <algorithm>

namespace EditorUI {

void BasicEditorScrollBridge::installOffsetObserver(Observer observer)
{
    observer_ = std::move(observer);
    if (observer_)
        observer_(verticalOffset_);
}

bool BasicEditorScrollBridge::report(double verticalOffset)
{
    const double y = std::max(verticalOffset, 0.0);
    if (y == verticalOffset_)
        return false;
    // Stored before the call, so an observer that reads verticalOffset() sees the new value.
    verticalOffset_ = y;
    if (observer_)
        observer_(y);
    return true;
}

} // namespace EditorUI
