#pragma once

#include "CommandPalette/CommandPaletteItemProvider.h"
#include "Kavrello/AgentsNavigator/WorkspaceNavigatorStore.h"

#include <functional>

namespace Kavrello {

// The palette's rows of past agent sessions that can be resumed, each under its agent's name,
// with three actions: resume, fork, resume in a split. It keeps nothing: the history is asked for
// on the main thread at every request, and the palette matches and ranks the rows.
class SessionHistoryCommandPaletteProvider final : public CommandPalette::CommandPaletteItemProvider {
public:
    using EntriesProvider = std::function<QList<WorkspaceNavigatorStore::SessionHistoryEntry>()>;

    // `now`: seconds since 1970; the system clock when empty.
    explicit SessionHistoryCommandPaletteProvider(EntriesProvider entriesProvider, std::function<double()> now = {});

    // Resumable entries in the modes all (live ones left to the agent rows) and history.
    QFuture<QList<CommandPaletteDomain::CommandPaletteItem>> items(const CommandPaletteDomain::CommandPaletteQuery& query) override;

    static CommandPaletteDomain::CommandPaletteItem item(const WorkspaceNavigatorStore::SessionHistoryEntry& entry, double now);
    // "now", "<n>m", "<n>h", "<n>d"; empty for an entry never stamped.
    static QString age(double updatedAt, double now);

private:
    EntriesProvider entriesProvider_;
    std::function<double()> now_;
};

} // namespace Kavrello
