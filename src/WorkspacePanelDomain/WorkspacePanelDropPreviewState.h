#pragma once

#include "WorkspacePanelDomain/WorkspacePanelItemID.h"

#include <optional>

namespace WorkspacePanelDomain {

// The verdict on the row under the pointer during a drag inside the tree.
struct WorkspacePanelDropPreviewState {
    WorkspacePanelItemIDSet draggedIDs;
    WorkspacePanelItemID destinationID;
    bool isValid = false;
    std::optional<QString> reason; // why an invalid drop would not be carried out

    bool operator==(const WorkspacePanelDropPreviewState&) const = default;
};

} // namespace WorkspacePanelDomain
