#pragma once

#include "Kavrello/Panes/TerminalPaneRelocationCoordinator.h"
#include "Kavrello/Panes/TerminalRelocation.h"
#include "Kavrello/Workspace/KavrelloWorkspaceStore.h"

#include <QPointer>

#include <functional>

namespace Kavrello {

// Moves a live pane out of its workspace without restarting its shell: into a new workspace of
// the same window (the same view is hosted again) or into a new window (the view and its record
// are detached, parked with the coordinator, and adopted by the window opened for them).
// Main thread only.
class TerminalPaneRelocator {
public:
    struct Dependencies {
        QPointer<KavrelloWorkspaceStore> workspaceStore;
        QPointer<Terminal::TerminalProcesses> terminalProcesses;
        QPointer<TerminalProcessStore> terminalProcessStore;
        // Opens a window that adopts the hand-off parked under the ticket; false when no window
        // can be opened (the pane then stays in this window, in a workspace of its own).
        std::function<bool(quint64 ticket)> windowOpener;
        // This window's panes changed.
        std::function<void()> onSourceChanged;
        TerminalPaneRelocationCoordinator* coordinator = nullptr;
    };

    explicit TerminalPaneRelocator(Dependencies dependencies);

    void relocate(const TerminalDomain::TerminalPaneID& pane, TerminalRelocation destination);

private:
    void toNewTab(const TerminalDomain::TerminalPaneID& pane);
    void toNewWindow(const TerminalDomain::TerminalPaneID& pane);
    TerminalPaneRelocationCoordinator& coordinator() const;

    Dependencies dependencies_;
};

} // namespace Kavrello
