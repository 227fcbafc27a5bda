#pragma once

#include "Kavrello/Panes/TerminalProcessStore.h"
#include "Terminal/TerminalProcesses.h"
#include "TerminalDomain/TerminalPane.h"

#include <QList>

#include <optional>

namespace Kavrello {

// The process-wide waiting room of panes moving to a new window. Each hand-off is parked under
// a ticket of its own and taken only by the window opened for that ticket, so quick successive
// moves each reach their own window and a window opened for another reason adopts nothing.
// Main thread only.
class TerminalPaneRelocationCoordinator {
public:
    struct PendingPaneHandoff {
        TerminalDomain::TerminalPane pane;
        Terminal::TerminalProcesses::DetachedTerminal bundle;
        std::optional<TerminalProcessStore::DetachedProcess> process;
    };

    static TerminalPaneRelocationCoordinator& shared();

    // Answers the ticket the new window takes the hand-off with.
    quint64 park(PendingPaneHandoff handoff);
    // The hand-off parked under the ticket, once; none for an unknown or taken ticket.
    std::optional<PendingPaneHandoff> take(quint64 ticket);
    int pendingCount() const { return int(pending_.size()); }

private:
    QList<std::pair<quint64, PendingPaneHandoff>> pending_;
    quint64 nextTicket_ = 1;
};

} // namespace Kavrello
