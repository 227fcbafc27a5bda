#pragma once

#include "AppMessaging/KavrelloTimerSource.h"
#include "FocusManagement/FocusRegistry.h"
#include "WorkspacePanel/Views/WorkspacePanelConfirmation.h"

#include <functional>
#include <memory>
#include <optional>

namespace WorkspacePanel {

// How the host ties a panel view into its window's focus: the window's registry and the tab's
// target id (neither for a panel outside a window, as in the preview), and what to do when the
// user clicks into the panel.
struct WorkspacePanelFocus {
    std::weak_ptr<FocusManagement::FocusRegistry> registry;
    std::optional<FocusManagement::FocusTargetID> targetID;
    std::function<void()> onFocus;
};

// What every panel view needs from its window: the timers its focus claims, click timing and
// reinforcer run on, and who asks before an action that cannot be undone.
struct WorkspacePanelViewServices {
    std::shared_ptr<AppMessaging::KavrelloTimerSource> timers;
    std::shared_ptr<WorkspacePanelConfirmation> confirmation;
};

} // namespace WorkspacePanel
