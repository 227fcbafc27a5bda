/*
 * Moves a pane within its window or out of it by keeping three holders in step: the workspace
 * layout, the terminal registry and the process records. A move to a new tab changes the layout
 * and the record's area. A move to a new window detaches all three parts, parks them under a
 * ticket and hands that ticket to the opener, putting them back if a step fails.
 */
#include "Kavrello/Panes/TerminalPaneRelocator.h"

namespace Kavrello {

using TerminalDomain::TerminalPaneID;

TerminalPaneRelocator::TerminalPaneRelocator(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{
}

TerminalPaneRelocationCoordinator& TerminalPaneRelocator::coordinator() const
{
    return dependencies_.coordinator ? *dependencies_.coordinator : TerminalPaneRelocationCoordinator::shared();
}

void TerminalPaneRelocator::relocate(const TerminalPaneID& pane, TerminalRelocation destination)
{
    if (!dependencies_.workspaceStore || !dependencies_.terminalProcesses)
        return;
    if (destination == TerminalRelocation::newTab)
        toNewTab(pane);
    else
        toNewWindow(pane);
}

void TerminalPaneRelocator::toNewTab(const TerminalPaneID& pane)
{
    const std::optional<QUuid> area = dependencies_.workspaceStore->moveTerminalPaneToNewWorkspace(pane);
    if (!area)
        return;
    // The terminal is not touched on this path: it stays registered under the same pane ID.
    // Process records are optional, so a missing store just skips this step.
    if (dependencies_.terminalProcessStore)
        dependencies_.terminalProcessStore->moveProcess(pane, *area);
    if (dependencies_.onSourceChanged)
        dependencies_.onSourceChanged();
}

void TerminalPaneRelocator::toNewWindow(const TerminalPaneID& pane)
{
    Terminal::TerminalProcesses& terminals = *dependencies_.terminalProcesses;
    // Detached first, so a pane without a terminal returns before its record or the layout has
    // changed.
    std::optional<Terminal::TerminalProcesses::DetachedTerminal> bundle = terminals.detach(pane);
    if (!bundle)
        return;
    std::optional<TerminalProcessStore::DetachedProcess> process;
    if (dependencies_.terminalProcessStore)
        process = dependencies_.terminalProcessStore->detach(pane);

    const std::optional<TerminalDomain::TerminalPane> removed = dependencies_.workspaceStore->detachTerminalPane(pane);
    // The layout did not give up the pane, so the two parts already taken go back, the record with
    // the area it had before.
    if (!removed) {
        terminals.adopt(std::move(*bundle));
        if (process && dependencies_.terminalProcessStore)
            dependencies_.terminalProcessStore->attach(*process, pane, process->process.workspaceAreaID);
        return;
    }
    // Parked before the opener runs, because the opener receives only the ticket and the new
    // window needs the hand-off to be there.
    const quint64 ticket = coordinator().park({ *removed, std::move(*bundle), std::move(process) });
    if (dependencies_.onSourceChanged)
        dependencies_.onSourceChanged();
    if (dependencies_.windowOpener && dependencies_.windowOpener(ticket))
        return;
    // No window to go to: the pane stays here in a workspace of its own, its shell still running.
    // The terminal is back in the registry before any view of the new workspace asks for it.
    if (auto handoff = coordinator().take(ticket)) {
        terminals.adopt(std::move(handoff->bundle));
        // Checked again because the callbacks above may have destroyed the store, in which case
        // the QPointer reads null.
        if (!dependencies_.workspaceStore)
            return;
        const QUuid area = dependencies_.workspaceStore->createWorkspace(handoff->pane);
        if (handoff->process && dependencies_.terminalProcessStore)
            dependencies_.terminalProcessStore->attach(*handoff->process, pane, area);
    }
}

} // namespace Kavrello
