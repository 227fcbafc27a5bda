#pragma once

#include "CommandPalette/CommandPaletteItemProvider.h"
#include "CommandPalette/StaticCommandPaletteItemProvider.h"
#include "Kavrello/Agents/AgentSession.h"

#include <functional>

namespace Kavrello {

// The palette's rows of the window's live coding agents, under "ACTIVE": picking one brings its
// pane into view. It keeps nothing: the sessions are asked for on the main thread at every
// request, and the palette matches and ranks the rows.
class AgentCommandPaletteProvider final : public CommandPalette::CommandPaletteItemProvider {
public:
    using AgentsProvider = std::function<QList<AgentSession>()>;

    explicit AgentCommandPaletteProvider(AgentsProvider agentsProvider);

    // One row per session in the modes all and agents, none in the others.
    QFuture<QList<CommandPaletteDomain::CommandPaletteItem>> items(const CommandPaletteDomain::CommandPaletteQuery& query) override;

    static CommandPaletteDomain::CommandPaletteItem item(const AgentSession& session);
    // "needs-approval", "your-turn", "idle", "working", "done" or "error".
    static QString stateTag(const AgentLifecycleDomain::AgentRunState& state);

private:
    CommandPalette::StaticCommandPaletteItemProvider rows_;
};

} // namespace Kavrello
