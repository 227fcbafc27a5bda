/*
 * Ties the panes to the process records and the relocator, both made on first use, and takes in a
 * terminal handed over from elsewhere. The relocator holds a pointer to the records, so asking for
 * it creates them too. Callbacks hold the store weakly and answer with nothing once it is gone.
 */
#include "Kavrello/Store/KavrelloStore.h"

#include "TerminalDomain/TerminalGrid.h"

#include <QPointer>

namespace Kavrello {

using TerminalDomain::TerminalPaneID;

TerminalProcessStore& KavrelloStore::terminalProcessStore()
{
    if (terminalProcessStore_)
        return *terminalProcessStore_;
    // The terminal integration's clock: the same in every window, so a moved record keeps its times.
    terminalProcessStore_ = std::make_unique<TerminalProcessStore>([this] { return terminalProcesses_->clock(); });
    const QPointer<KavrelloStore> self(this);
    terminalProcessStore_->paneInfo = [self](const TerminalPaneID& pane) -> std::optional<TerminalProcessStore::PaneInfo> {
        if (!self)
            return std::nullopt;
        // The areas are searched at every call, so a pane that has changed its area is reported
        // with the present one.
        for (const KavrelloWorkspaceArea& area : self->workspaceStore_->workspaceAreas()) {
            const auto found = area.terminalLayout.panes.constFind(pane);
            if (found != area.terminalLayout.panes.constEnd())
                return TerminalProcessStore::PaneInfo { area.id, found->cwdURL };
        }
        return std::nullopt;
    };
    terminalProcessStore_->branchResolver = [self](const TerminalPaneID& pane) -> std::optional<QString> {
        if (!self)
            return std::nullopt;
        return self->workspaceNavigator().worktreeBranch(pane);
    };
    return *terminalProcessStore_;
}

TerminalPaneRelocator& KavrelloStore::paneRelocator()
{
    if (paneRelocator_)
        return *paneRelocator_;
    const QPointer<KavrelloStore> self(this);
    TerminalPaneRelocator::Dependencies dependencies;
    // These are plain pointers, so what they point to has to outlive the relocator.
    dependencies.workspaceStore = workspaceStore_.get();
    dependencies.terminalProcesses = terminalProcesses_.get();
    dependencies.terminalProcessStore = &terminalProcessStore();
    dependencies.windowOpener = [self](quint64 ticket) { return self && self->handoffWindowOpener && self->handoffWindowOpener(ticket); };
    dependencies.onSourceChanged = [self] {
        if (self)
            self->workspaceNavigator().scheduleRefresh();
    };
    paneRelocator_ = std::make_unique<TerminalPaneRelocator>(std::move(dependencies));
    return *paneRelocator_;
}

// Takes over a running terminal as this window's workspace; the steps build on each other.
void KavrelloStore::adoptHandoff(TerminalPaneRelocationCoordinator::PendingPaneHandoff handoff)
{
    // The terminal joins the registry first, so the new workspace's view finds it running.
    terminalProcesses_->adopt(std::move(handoff.bundle));
    const QUuid area = workspaceStore_->replaceWorkspacesAdopting(handoff.pane);
    // The record is filed under the area made just above, so this cannot come earlier. A handoff
    // without a process record skips it.
    if (handoff.process)
        terminalProcessStore().attach(*handoff.process, handoff.pane.id, area);
    editorSync();
    requestTerminalFocus(handoff.pane.id);
    workspaceNavigator().scheduleRefresh();
}

std::set<TerminalDomain::TerminalMoveDirection> KavrelloStore::availableMoves(const TerminalPaneID& pane) const
{
    // The first area that holds the pane and has a layout root answers. A pane found in none has
    // no moves.
    for (const KavrelloWorkspaceArea& area : workspaceStore_->workspaceAreas()) {
        if (area.terminalLayout.panes.contains(pane) && area.terminalLayout.root)
            return TerminalDomain::TerminalGrid::availableMoves(pane, *area.terminalLayout.root);
    }
    return {};
}

} // namespace Kavrello
