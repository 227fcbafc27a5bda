#pragma once

#include "Kavrello/Wiring/CommandAgentAlerts.h"
#include "Kavrello/AgentsNavigator/KavrelloAgentsNavigatorInterface.h"
#include "TerminalProcessDomain/AgentEnrichment.h"

#include <memory>

namespace Kavrello {

class KavrelloStore;

// Installs what a window does with its terminals' reports: commands, agent facts and removed
// panes reach the process store and the agents navigator, and the six alerts go to the user.
// Installing again replaces the closures installed before. Every closure holds the store weakly.
class TerminalReportWiring {
public:
    TerminalReportWiring() = delete;

    static void install(KavrelloStore& store, CommandAgentAlerts::Delivery delivery = {});
    // A session's stored facts merged into a pane's record: only its empty fields are filled.
    static void fillEmpty(TerminalProcessDomain::AgentEnrichment& agent, const KavrelloAgentsNavigatorInterface::RestoredAgentContext& restored);
    // The agent `kind` is seen running in the pane: when the pane was restored to resume a session
    // of that agent, the session is the pane's again, with what its context keeps (its goal names
    // the pane's row), and a question its agent keeps across runs is asked again.
    static void resumeRestoredSession(KavrelloStore& store, const TerminalDomain::TerminalPaneID& pane, const QString& kind);
};

} // namespace Kavrello
