/*
 * Keeps the facts agents report about their terminal panes in tables keyed by the pane's raw id,
 * and asks for the session list to be rebuilt when they change. The setters write a table and
 * usually end in scheduleRefresh, whose timer joins requests into one rebuildAgents call, while
 * start and pollTick rebuild directly. Queries such as branchName and paneRunsAgent read agents_,
 * so a fresh report may not show there yet, whereas closingSummary reads its table at once.
 * setSessionId swaps a pane's facts for those stored with the session, and noteCommandFinished,
 * resetAgentContext and forgetPanes clear them to different depths.
 */
#include "Kavrello/AgentsNavigator/WorkspaceNavigatorStore.h"

#include "AgentLifecycleDomain/AgentToolKind.h"
#include "Kavrello/Agents/AgentSessionPersistenceStore.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"
#include "Settings/Telemetry.h"

#include <algorithm>
#include <QDir>

namespace Kavrello {

using AgentLifecycleDomain::AgentRunState;
using AgentLifecycleDomain::AgentToolActivity;
using AgentLifecycleDomain::AgentToolKind;
using TerminalDomain::TerminalPaneID;

namespace {


} // namespace

// The initializers read the member dependencies_, not the moved-from parameter. This works because
// dependencies_ is declared before persistence_, settings_ and homePath_ in the class, so keep
// that order.
WorkspaceNavigatorStore::WorkspaceNavigatorStore(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
    , persistence_(dependencies_.persistence ? dependencies_.persistence : &AgentSessionPersistenceStore::shared())
    , settings_(dependencies_.settings ? dependencies_.settings : &Settings::SettingsStore::standard())
    , homePath_(dependencies_.homePath.isEmpty() ? QDir::homePath() : dependencies_.homePath)
{
    // The defaults are filled in before any use: the timer source is needed at the end of this
    // constructor and again in start.
    if (!dependencies_.timers)
        dependencies_.timers = AppMessaging::KavrelloTimerSource::eventLoop();
    if (!dependencies_.paneProvider)
        dependencies_.paneProvider = [] { return QList<NavigatorPaneSnapshot> {}; };
    // Built in the order of bannerKinds, so Codex comes first. codexBanner and the fallback in
    // banner both rely on that position.
    for (const AgentKind kind : bannerKinds)
        banners_.emplace_back(kind, AgentHooksBanner::forAgent(kind, homePath_, dependencies_.toast));
    refreshTimer_ = dependencies_.timers->makeTimer();
}

WorkspaceNavigatorStore::~WorkspaceNavigatorStore() = default;

AgentHooksBanner& WorkspaceNavigatorStore::banner(AgentKind kind) const
{
    for (const auto& [each, banner] : banners_) {
        if (each == kind)
            return *banner;
    }
    // The constructor adds one banner per entry of bannerKinds, so the list has a front element,
    // and it is Codex's.
    return *banners_.front().second;
}

void WorkspaceNavigatorStore::installHooks(AgentKind kind, const std::optional<TerminalPaneID>& pane)
{
    // banner falls back to Codex's for a kind without one, so without this check a request for a
    // plain terminal would start the Codex install.
    if (std::find(std::begin(bannerKinds), std::end(bannerKinds), kind) == std::end(bannerKinds))
        return;
    // The agent's own environment says where it reads its files (CODEX_HOME set in the shell's
    // start-up file, say): that pane's agent when it is one of this kind, else the one the banner
    // is about, else any of this kind.
    const auto ofKind = [&](const AgentSession& session) { return session.kind == kind; };
    const AgentSession* chosen = nullptr;
    // The named pane's session wins and ends the search. Otherwise the first session of the kind
    // is kept until one that is not cooperative replaces a cooperative one. With A cooperative,
    // then B and C not, and no pane named, B is chosen: it replaces A, and C cannot replace B.
    for (const AgentSession& session : agents_) {
        if (!ofKind(session))
            continue;
        if (pane && session.paneID == *pane) {
            chosen = &session;
            break;
        }
        if (!chosen || (chosen->isCooperative && !session.isCooperative))
            chosen = &session;
    }
    // The list is rebuilt a moment after an agent starts: a pane named before its session is
    // listed still gives its own program's environment.
    const std::optional<TerminalPaneID> source = chosen ? std::optional(chosen->paneID) : pane;
    // With no session of this kind and no pane named, the install uses this process's environment.
    banner(kind).startInstall(source ? agentEnvironment(*source) : QProcessEnvironment::systemEnvironment());
}

QProcessEnvironment WorkspaceNavigatorStore::agentEnvironment(const TerminalPaneID& pane) const
{
    const auto& terminals = dependencies_.terminals;
    const auto environment = terminals ? terminals->foregroundEnvironment(pane) : std::nullopt;
    // Reached with an empty value in two cases: there is no terminal facts object, or it could not
    // give the pane's environment.
    return environment.value_or(QProcessEnvironment::systemEnvironment());
}

QDateTime WorkspaceNavigatorStore::now() const
{
    return dependencies_.now ? dependencies_.now() : QDateTime::currentDateTimeUtc();
}

// MARK: refresh cycle

void WorkspaceNavigatorStore::scheduleRefresh()
{
    if (refreshPending_)
        return;
    refreshPending_ = true;
    // Not restarted by later requests: a steady stream of reports still rebuilds every 120 ms.
    refreshTimer_->start(refreshDelayMilliseconds, [this] {
        // Cleared before the rebuild, so a request made while it runs starts the timer again
        // instead of being taken for one already pending.
        refreshPending_ = false;
        rebuildAgents();
    });
}

void WorkspaceNavigatorStore::start()
{
    // Each call rebuilds at once, even when polling already runs; the check below only keeps a
    // second poll timer from being made.
    rebuildAgents();
    if (pollTimer_)
        return;
    pollTimer_ = dependencies_.timers->makeTimer();
    pollTimer_->start(pollIntervalMilliseconds, [this] { pollTick(); });
}

void WorkspaceNavigatorStore::stopPolling()
{
    pollTimer_.reset();
}

void WorkspaceNavigatorStore::pollTick()
{
    // Forgetting the detected kinds notices agents started or ended without any report.
    kindByPane_.clear();
    rebuildAgents();
    // The timer is started again by hand after each tick, so the 20 s count from the end of a
    // rebuild. The check covers a stopPolling call made during that rebuild, which leaves no timer
    // to start.
    if (pollTimer_)
        pollTimer_->start(pollIntervalMilliseconds, [this] { pollTick(); });
}

// MARK: signal entry points

void WorkspaceNavigatorStore::setGoal(const QString& goal, const TerminalPaneID& pane)
{
    // With the setting off the new goal is dropped and one stored earlier stays as it is.
    if (!settings_->read(Settings::SettingsKeys::agentsCaptureGoal))
        return;
    // A goal told again (Claude Code's goal file read anew once its session is back) is no new work.
    if (goalsByPane_.value(pane.rawValue) != goal)
        newWorkIn(pane.rawValue);
    // Stored after the comparison above, which needs the old goal. A pane without a goal compares
    // as an empty string, so an empty first goal does not count as new work.
    goalsByPane_.insert(pane.rawValue, goal);
    scheduleRefresh();
}

void WorkspaceNavigatorStore::setLastDetail(const QString& detail, const TerminalPaneID& pane)
{
    // An empty detail removes the entry, so lastDetail answers with no value rather than an empty
    // string.
    if (detail.isEmpty())
        lastDetailByPane_.remove(pane.rawValue);
    else
        lastDetailByPane_.insert(pane.rawValue, detail);
    scheduleRefresh();
}

void WorkspaceNavigatorStore::declareKind(const QString& name, const TerminalPaneID& pane)
{
    const AgentKind kind = agentKindFromProcessName(name);
    // A name that maps to no agent is ignored and leaves an earlier declaration in place.
    if (kind == AgentKind::unknown || kind == AgentKind::plainTerminal)
        return;
    // Must come before the early return below: an agent that declares itself is running, even when
    // its kind is already known.
    finishedPanes_.remove(pane.rawValue);
    if (declaredKindByPane_.value(pane.rawValue, AgentKind::unknown) == kind && declaredKindByPane_.contains(pane.rawValue))
        return;
    declaredKindByPane_.insert(pane.rawValue, kind);
    scheduleRefresh();
}

void WorkspaceNavigatorStore::noteBranch(const QString& branch, const TerminalPaneID& pane)
{
    const QString trimmed = WorkspaceNavigatorStore::trimmedBlanks(branch);
    // Passes the branch without a repository; noteEditRoot passes the repository without a branch.
    // resolveAgentWork takes either half.
    if (!trimmed.isEmpty())
        resolveAgentWork(pane.rawValue, trimmed, std::nullopt);
}

void WorkspaceNavigatorStore::noteEditRoot(const QString& path, const TerminalPaneID& pane)
{
    if (path.isEmpty())
        return;
    resolveAgentWork(pane.rawValue, std::nullopt, QUrl::fromLocalFile(path));
}

void WorkspaceNavigatorStore::setClosingSummary(const QString& summary, const TerminalPaneID& pane)
{
    const QString trimmed = WorkspaceNavigatorStore::trimmedBlanks(summary);
    // A summary of nothing but spaces and tabs clears the stored one.
    if (trimmed.isEmpty())
        closingSummaryByPane_.remove(pane.rawValue);
    else
        closingSummaryByPane_.insert(pane.rawValue, trimmed);
    scheduleRefresh();
}

void WorkspaceNavigatorStore::recordTool(const QString& tool, const std::optional<QString>& target, const TerminalPaneID& pane)
{
    // Without terminal facts there is no clock, and the start is 0, as it is for a tool restored
    // in setSessionId.
    const double startedAt = dependencies_.terminals ? dependencies_.terminals->clock() : 0;
    lastToolByPane_.insert(pane.rawValue, AgentToolActivity { AgentToolKind::fromToolName(tool), target, startedAt });
    scheduleRefresh();
}

void WorkspaceNavigatorStore::setActiveTask(const QString& task, const TerminalPaneID& pane)
{
    activeTaskByPane_.insert(pane.rawValue, task);
}

void WorkspaceNavigatorStore::forgetKind(const TerminalPaneID& pane)
{
    // Drops the detected kind alone; a kind the agent declared itself stays in
    // declaredKindByPane_.
    kindByPane_.remove(pane.rawValue);
    scheduleRefresh();
}

bool WorkspaceNavigatorStore::clearFinished(const TerminalPaneID& pane)
{
    // True when the pane was marked as finished, so a caller can tell whether anything changed.
    return finishedPanes_.remove(pane.rawValue);
}

void WorkspaceNavigatorStore::dropDiffTask(const QString& pane)
{
    // The map owns the timer, so erasing the entry also destroys a refresh that is still waiting.
    diffRefreshTimers_.erase(pane);
    // A git run already under way finds its generation gone and writes nothing.
    diffGeneration_.remove(pane);
}

// Clears what the agent said about its work but keeps the session id, the kinds, the checkout and
// the time stamps. noteCommandFinished builds on this, while forgetPanes clears those as well.
void WorkspaceNavigatorStore::resetAgentContext(const TerminalPaneID& pane)
{
    const QString& id = pane.rawValue;
    goalsByPane_.remove(id);
    lastDetailByPane_.remove(id);
    closingSummaryByPane_.remove(id);
    lastToolByPane_.remove(id);
    diffStatsByPane_.remove(id);
    dropDiffTask(id);
    activeTaskByPane_.remove(id);
    scheduleRefresh();
}

void WorkspaceNavigatorStore::noteCommandFinished(const TerminalPaneID& pane)
{
    finishedPanes_.insert(pane.rawValue);
    // The session id itself is kept: sessionId still names the last session, while
    // runningSessionId answers none until setSessionId takes the mark away. A pane that never
    // reported a session gets no mark.
    if (sessionIdByPane_.contains(pane.rawValue))
        endedSessionPanes_.insert(pane.rawValue);
    declaredKindByPane_.remove(pane.rawValue);
    kindByPane_.remove(pane.rawValue);
    resetAgentContext(pane);
}

void WorkspaceNavigatorStore::forgetPanes(const QSet<TerminalPaneID>& panes)
{
    for (const TerminalPaneID& pane : panes) {
        const QString& id = pane.rawValue;
        goalsByPane_.remove(id);
        lastDetailByPane_.remove(id);
        startedAtByPane_.remove(id);
        awaitingSinceByPane_.remove(id);
        worktreeByPane_.remove(id);
        worktreeComputedCwd_.remove(id);
        worktreeRequestByPane_.remove(id);
        gitDirByPane_.remove(id);
        kindByPane_.remove(id);
        declaredKindByPane_.remove(id);
        finishedPanes_.remove(id);
        agentWorkByPane_.remove(id);
        closingSummaryByPane_.remove(id);
        lastToolByPane_.remove(id);
        diffStatsByPane_.remove(id);
        dropDiffTask(id);
        activeTaskByPane_.remove(id);
        sessionIdByPane_.remove(id);
        endedSessionPanes_.remove(id);
        lastTrackedStateByPane_.remove(id);
    }
    // Called once after the loop, when gitDirByPane_ no longer holds any of these panes.
    pruneHeadMonitors();
}

void WorkspaceNavigatorStore::markManualTitle(const QUuid& area)
{
    // Done before the early return, so a restored workspace leaves this table even if its title
    // was already manual.
    restoredTitleAreas_.remove(area);
    if (manualTitleAreas_.contains(area))
        return;
    manualTitleAreas_.insert(area);
    Q_EMIT factsChanged();
}

void WorkspaceNavigatorStore::restoreTitle(const QUuid& area, bool manual)
{
    // No value means the workspace's panes have not been seen yet. The manual mark is inserted
    // directly below because markManualTitle would remove this entry again.
    restoredTitleAreas_[area] = std::nullopt;
    if (!manual || manualTitleAreas_.contains(area))
        return;
    manualTitleAreas_.insert(area);
    Q_EMIT factsChanged();
}

// Moves the pane to another session: the old facts go first, then those stored for the new one are
// put back and returned. Returns nothing when the session is the one already known or has no
// stored context.
std::optional<KavrelloAgentsNavigatorInterface::RestoredAgentContext> WorkspaceNavigatorStore::setSessionId(const QString& sessionID,
    const TerminalPaneID& pane)
{
    const QString& id = pane.rawValue;
    // Reported by an agent that runs now.
    endedSessionPanes_.remove(id);
    const auto current = sessionIdByPane_.constFind(id);
    if (current != sessionIdByPane_.constEnd() && *current == sessionID)
        return std::nullopt;
    // All these facts belong to the previous session. They are removed before the restore, so
    // whatever the stored context lacks stays empty instead of showing the old session's value.
    sessionIdByPane_.insert(id, sessionID);
    goalsByPane_.remove(id);
    closingSummaryByPane_.remove(id);
    lastToolByPane_.remove(id);
    diffStatsByPane_.remove(id);
    dropDiffTask(id);
    activeTaskByPane_.remove(id);
    lastDetailByPane_.remove(id);

    std::optional<RestoredAgentContext> restored;
    // Contexts of named sessions are looked up under a prefixed key: session id abc gives
    // session:abc.
    if (const auto context = persistence_->context(QStringLiteral("session:") + sessionID)) {
        // The empty members are the work, the last tool and the diff, each filled in below if the
        // context holds it.
        restored = RestoredAgentContext { context->goal, context->activeTask, context->closingSummary, {}, {}, {}, context->question };
        if (context->goal)
            goalsByPane_.insert(id, *context->goal);
        if (context->activeTask)
            activeTaskByPane_.insert(id, *context->activeTask);
        if (context->closingSummary)
            closingSummaryByPane_.insert(id, *context->closingSummary);
        // An empty repository path names no folder: git would run in the application's own.
        if (context->workRepo && !context->workRepo->isEmpty() && context->branch && !context->branch->isEmpty()) {
            const AgentLifecycleDomain::AgentWork work { sessionID, QUrl::fromLocalFile(*context->workRepo), *context->branch };
            agentWorkByPane_.insert(id, work);
            restored->work = work;
            // Called after the table is written, so a listener that asks for agentWork gets the
            // restored work.
            if (onWorkResolved)
                onWorkResolved(pane, work);
        }
        if (context->lastToolKind) {
            const AgentToolActivity tool { AgentToolKind::fromToolName(*context->lastToolKind), context->lastToolTarget, 0 };
            lastToolByPane_.insert(id, tool);
            restored->lastTool = tool;
        }
        // One count above zero is enough: 0 additions and 3 deletions are restored. With both at
        // zero nothing is stored, even if the context counts changed files.
        if (context->diffAdditions > 0 || context->diffDeletions > 0) {
            const AgentLifecycleDomain::DiffStats diff { context->diffAdditions, context->diffDeletions, context->diffFilesChanged };
            diffStatsByPane_.insert(id, diff);
            restored->diff = diff;
        }
    }
    // Asked for with or without a stored context, and after dropDiffTask above, which would cancel
    // it.
    scheduleDiffRefresh(id);
    scheduleRefresh();
    return restored;
}

// MARK: queries

const AgentSession* WorkspaceNavigatorStore::session(const QString& pane) const
{
    // The result points into agents_ and is valid only until that list changes. Use it at once and
    // do not keep it.
    for (const AgentSession& each : agents_) {
        if (each.id == pane)
            return &each;
    }
    return nullptr;
}

std::optional<QString> WorkspaceNavigatorStore::branchName(const TerminalPaneID& pane) const
{
    const AgentSession* found = session(pane.rawValue);
    return found ? found->branchName() : std::nullopt;
}

std::optional<QString> WorkspaceNavigatorStore::closingSummary(const TerminalPaneID& pane) const
{
    return optionalValue(closingSummaryByPane_, pane.rawValue);
}

std::optional<QString> WorkspaceNavigatorStore::worktreeBranch(const TerminalPaneID& pane) const
{
    const auto found = worktreeByPane_.constFind(pane.rawValue);
    // Reads the pane's own git checkout, while branchName asks the session built for the pane; the
    // two come from different sources.
    return found == worktreeByPane_.constEnd() ? std::nullopt : found->branch;
}

bool WorkspaceNavigatorStore::paneRunsAgent(const TerminalPaneID& pane) const
{
    const AgentSession* found = session(pane.rawValue);
    // An agent of unknown kind counts as an agent here; codingAgents and liveWorktreeAgents draw
    // the same line.
    return found && found->kind != AgentKind::plainTerminal;
}

QList<AgentSession> WorkspaceNavigatorStore::codingAgents() const
{
    QList<AgentSession> result;
    for (const AgentSession& each : agents_) {
        if (each.kind != AgentKind::plainTerminal)
            result.append(each);
    }
    return result;
}

QList<WorktreeLiveAgent> WorkspaceNavigatorStore::liveWorktreeAgents() const
{
    QList<WorktreeLiveAgent> result;
    for (const AgentSession& each : agents_) {
        if (each.kind == AgentKind::plainTerminal)
            continue;
        // Prefers the root of the checkout to the current folder: an agent in /repo/src whose
        // checkout is /repo is listed under /repo, and under /repo/src when no checkout is known.
        const QUrl path = each.worktree && each.worktree->toplevel ? *each.worktree->toplevel : each.cwd;
        result.append(WorktreeLiveAgent { path, each.paneID });
    }
    return result;
}

QSet<QString> WorkspaceNavigatorStore::panesWithFacts() const
{
    QSet<QString> panes;
    // Takes any QHash keyed by pane, whatever its values. A new per-pane table needs its own line
    // below.
    auto add = [&panes](const auto& table) {
        for (auto it = table.keyBegin(); it != table.keyEnd(); ++it)
            panes.insert(*it);
    };
    add(goalsByPane_);
    add(lastDetailByPane_);
    add(startedAtByPane_);
    add(awaitingSinceByPane_);
    add(worktreeByPane_);
    add(worktreeComputedCwd_);
    add(gitDirByPane_);
    add(kindByPane_);
    add(declaredKindByPane_);
    add(agentWorkByPane_);
    add(closingSummaryByPane_);
    add(lastToolByPane_);
    add(diffStatsByPane_);
    add(activeTaskByPane_);
    add(sessionIdByPane_);
    add(lastTrackedStateByPane_);
    // This one is a std::map, which has no keyBegin, so its keys are gathered by hand.
    for (const auto& [pane, timer] : diffRefreshTimers_)
        panes.insert(pane);
    panes.unite(trackedAgentPanes_);
    return panes;
}

QString WorkspaceNavigatorStore::trimmedBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // The bounds are tested before the characters, so an empty or all-blank text ends with start
    // equal to end and gives an empty string. For a tab, a space, main and a space, start becomes
    // 2 and end 6, which leaves main.
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

} // namespace Kavrello
