/*
 * Answers two questions from the arguments alone and keeps no state between calls, so whether a
 * close is already armed has to be remembered by the caller and passed in.
 */
#include "Kavrello/SidebarModel/WorkspaceTabsRules.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace WorkspaceSidebar::WorkspaceTabsRules {

CloseDecision closeDecision(qsizetype workspaceCount, qsizetype paneCount, bool armed)
{
    if (workspaceCount >= 2)
        return CloseDecision::ask;
    // The condition groups as (armed || paneCount < 2). A lone workspace with 3 panes yields arm
    // on the first request and close once armed is true; with 1 pane it closes at once.
    return armed || paneCount < 2 ? CloseDecision::close : CloseDecision::arm;
}

QList<TerminalProcessDomain::TerminalActivityDTO> orderedActivities(
    const TerminalDomain::TerminalLayoutState& layout, QList<TerminalProcessDomain::TerminalActivityDTO> activities)
{
    QHash<QString, qsizetype> position;
    if (layout.root) {
        const QList<TerminalDomain::TerminalPaneID> panes = layout.root->paneIDs();
        for (qsizetype i = 0; i < panes.size(); ++i)
            position.insert(panes[i].rawValue, i);
    }
    // A pane missing from the layout gets the largest position and so sorts behind the listed
    // ones, where equal positions fall through to the id comparison. With layout panes b, a, the
    // activities a, z, c, b come out as b, a, c, z. Without a root, ids alone decide.
    const auto place = [&](const TerminalProcessDomain::TerminalActivityDTO& activity) {
        return position.value(activity.paneID, std::numeric_limits<qsizetype>::max());
    };
    std::stable_sort(activities.begin(), activities.end(), [&](const auto& a, const auto& b) {
        const qsizetype left = place(a);
        const qsizetype right = place(b);
        return left != right ? left < right : a.paneID < b.paneID;
    });
    return activities;
}

} // namespace WorkspaceSidebar::WorkspaceTabsRules
