#pragma once

#include "AppMessaging/KavrelloTimerSource.h"

#include <functional>
#include <memory>

namespace WorktreeActivity {
class WorktreeActivityStore;
}

namespace Kavrello {

class KavrelloAgentsNavigatorInterface;
class KavrelloStore;

// The window's agents navigator, made by the application store on first use: its panes are the
// store's workspaces' terminal panes, its reveal brings a pane into view, and its facts about a
// pane come from the store's live terminals. Everything it holds of the store it holds weakly.
std::function<std::shared_ptr<KavrelloAgentsNavigatorInterface>(KavrelloStore&)> workspaceNavigatorFactory(
    std::shared_ptr<AppMessaging::KavrelloTimerSource> timers, std::shared_ptr<WorktreeActivity::WorktreeActivityStore> activityStore = nullptr);

} // namespace Kavrello
