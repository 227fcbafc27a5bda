/*
 * Proposes workspace titles from what the agent sessions in a workspace share, and decides when a
 * proposal may replace the title shown. applyAutoTitles groups panes and sessions by workspace
 * area, asks autoTitle for one string per group and weighs it against three member records: areas
 * restored at the start, areas titled by hand, and the last proposal made. newWorkIn ends the hold
 * on a restored area, so the next applyAutoTitles treats it like the rest.
 */
#include "Kavrello/AgentsNavigator/WorkspaceNavigatorStore.h"

#include "Unicode/Graphemes.h"

#include <map>

namespace Kavrello {

namespace {

// The first words (runs between U+0020 spaces), joined by one space, cut to 30 characters as a
// user counts them.
QString shortWords(const QString& text, qsizetype words)
{
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    const QString joined = parts.mid(0, words).join(u' ');
    // The view borrows joined's buffer, and the length that comes back is used as a count of
    // UTF-16 units, which is what left() expects.
    const std::u16string_view view(reinterpret_cast<const char16_t*>(joined.utf16()), size_t(joined.size()));
    return joined.left(Unicode::Graphemes::prefixLength(view, 30));
}


} // namespace

// Tries one shared branch, then a pull request held by at least half the sessions, then one shared
// folder, then the goal of the only busy agent; the first that fits wins. nullopt means nothing to
// propose, as for an empty list or one of idle plain terminals.
std::optional<QString> WorkspaceNavigatorStore::autoTitle(const QList<AgentSession>& sessions)
{
    if (sessions.isEmpty())
        return std::nullopt;
    if (std::all_of(sessions.cbegin(), sessions.cend(),
            [](const AgentSession& each) { return each.kind == AgentKind::plainTerminal && each.state == AgentLifecycleDomain::AgentRunState {}; }))
        return std::nullopt;

    QSet<QString> branches;
    for (const AgentSession& each : sessions) {
        // Sessions without a branch add nothing, so a single branch found in one of three sessions
        // still gives the title.
        if (const auto branch = each.branchName())
            branches.insert(*branch);
    }
    if (branches.size() == 1)
        return *branches.cbegin();

    std::map<qint64, int> prCounts;
    for (const AgentSession& each : sessions) {
        if (each.activePR)
            ++prCounts[each.activePR->number];
    }
    if (!prCounts.empty()) {
        // The map is ordered by number and max_element keeps the first maximum, so a tie goes to
        // the lower number. With 4 sessions, two on #12 and two on #15, 2 >= 0.5 * 4 holds and #12
        // is chosen.
        const auto best = std::max_element(prCounts.cbegin(), prCounts.cend(), [](const auto& a, const auto& b) { return a.second < b.second; });
        if (double(best->second) >= 0.5 * double(sessions.size())) {
            for (const AgentSession& each : sessions) {
                if (each.activePR && each.activePR->number == best->first)
                    return u'#' + QString::number(best->first) + u' ' + shortWords(each.activePR->title, 3);
            }
        }
    }

    QSet<QString> folders;
    // Unlike a missing branch, an empty folder name counts as an entry here, so one session
    // without a folder name prevents a shared title.
    for (const AgentSession& each : sessions)
        folders.insert(each.folderName());
    if (folders.size() == 1 && !folders.cbegin()->isEmpty())
        return *folders.cbegin();

    const AgentSession* busy = nullptr;
    int busyCount = 0;
    for (const AgentSession& each : sessions) {
        if (each.kind != AgentKind::plainTerminal && !(each.state == AgentLifecycleDomain::AgentRunState {})) {
            busy = &each;
            ++busyCount;
        }
    }
    if (busyCount == 1 && busy->goal) {
        const QString goal = WorkspaceNavigatorStore::trimmedBlanks(*busy->goal);
        if (!goal.isEmpty())
            return shortWords(goal, 4);
    }
    return std::nullopt;
}

void WorkspaceNavigatorStore::newWorkIn(const QString& pane)
{
    if (restoredTitleAreas_.isEmpty())
        return;
    for (const AgentSession& session : agents_) {
        if (session.id == pane)
            restoredTitleAreas_.remove(session.workspaceAreaID);
    }
}

void WorkspaceNavigatorStore::applyAutoTitles(const QList<NavigatorPaneSnapshot>& panes, const QList<AgentSession>& sessions)
{
    QList<QUuid> order;
    QHash<QUuid, QString> currentTitles;
    QHash<QUuid, int> paneCounts;
    QHash<QUuid, QSet<QString>> paneIDs;
    for (const NavigatorPaneSnapshot& pane : panes) {
        if (!currentTitles.contains(pane.workspaceAreaID)) {
            currentTitles.insert(pane.workspaceAreaID, pane.workspaceTitle);
            order.append(pane.workspaceAreaID);
        }
        ++paneCounts[pane.workspaceAreaID];
        paneIDs[pane.workspaceAreaID].insert(pane.paneID.rawValue);
    }
    QHash<QUuid, QList<AgentSession>> byArea;
    for (const AgentSession& session : sessions)
        byArea[session.workspaceAreaID].append(session);

    bool manualChanged = false;
    for (auto it = manualTitleAreas_.begin(); it != manualTitleAreas_.end();) {
        if (currentTitles.contains(*it)) {
            ++it;
        } else {
            it = manualTitleAreas_.erase(it);
            manualChanged = true;
        }
    }
    for (auto it = restoredTitleAreas_.begin(); it != restoredTitleAreas_.end();)
        it = currentTitles.contains(it.key()) ? std::next(it) : restoredTitleAreas_.erase(it);

    for (const QUuid& area : order) {
        // A restored workspace's work comes back over the first rebuilds after the start (the
        // agents' sessions, git's answers): the title it had stays through them, over what they
        // propose, until new work starts in it.
        if (const auto restored = restoredTitleAreas_.find(area); restored != restoredTitleAreas_.end()) {
            const QSet<QString>& now = paneIDs.value(area);
            // No value until the first rebuild, which records the panes present then. A pane
            // opened or closed later makes the sets differ and ends the hold.
            if (!restored->has_value())
                *restored = now;
            if (**restored == now) {
                // The proposal is only remembered, not shown, so that after the hold the same
                // proposal does not count as new against a title set by hand.
                if (const auto proposal = paneCounts.value(area) < 2 ? std::nullopt : autoTitle(byArea.value(area)))
                    lastAutoTitleByArea_.insert(area, *proposal);
                continue;
            }
            restoredTitleAreas_.erase(restored);
        }
        if (paneCounts.value(area) < 2)
            continue;
        const std::optional<QString> proposal = autoTitle(byArea.value(area));
        if (!proposal)
            continue;
        const std::optional<QString> previous = optionalValue(lastAutoTitleByArea_, area);
        lastAutoTitleByArea_.insert(area, *proposal);
        if (manualTitleAreas_.contains(area)) {
            // A title set by hand gives way only to a changed proposal: with "main" before and
            // "main" now it stays; with "login" now the mark is dropped and "login" is applied. No
            // earlier proposal counts as a change too.
            if (previous == proposal)
                continue;
            manualTitleAreas_.remove(area);
            manualChanged = true;
        }
        if (*proposal == currentTitles.value(area))
            continue;
        if (onAutoTitle)
            onAutoTitle(area, *proposal);
    }
    if (manualChanged)
        Q_EMIT factsChanged();
}

} // namespace Kavrello
