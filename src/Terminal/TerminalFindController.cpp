#include "Terminal/TerminalFindController.h"

namespace Terminal {

TerminalFindController& TerminalFindController::shared()
{
    // Never destroyed: views may still read it while the application winds down.
    static TerminalFindController* controller = new TerminalFindController;
    return *controller;
}

void TerminalFindController::setActivePaneID(const std::optional<QString>& pane)
{
    if (pane == activePaneID_)
        return;
    activePaneID_ = pane;
    Q_EMIT activePaneIDChanged();
}

void TerminalFindController::setLastQuery(const QString& query)
{
    if (query == lastQuery_)
        return;
    lastQuery_ = query;
    Q_EMIT lastQueryChanged();
}

} // namespace Terminal
