/*
 * Holds pane hand-offs in a list between the call that parks one and the call that redeems its
 * ticket, with tickets drawn from a rising counter.
 */
#include "Kavrello/Panes/TerminalPaneRelocationCoordinator.h"

namespace Kavrello {

TerminalPaneRelocationCoordinator& TerminalPaneRelocationCoordinator::shared()
{
    static TerminalPaneRelocationCoordinator coordinator;
    return coordinator;
}

quint64 TerminalPaneRelocationCoordinator::park(PendingPaneHandoff handoff)
{
    const quint64 ticket = nextTicket_++;
    pending_.append({ ticket, std::move(handoff) });
    return ticket;
}

std::optional<TerminalPaneRelocationCoordinator::PendingPaneHandoff> TerminalPaneRelocationCoordinator::take(quint64 ticket)
{
    for (qsizetype i = 0; i < pending_.size(); ++i) {
        if (pending_[i].first == ticket) {
            // Moved out before removeAt destroys the entry; a second take of this ticket then
            // finds nothing.
            PendingPaneHandoff handoff = std::move(pending_[i].second);
            pending_.removeAt(i);
            return handoff;
        }
    }
    return std::nullopt;
}

} // namespace Kavrello
