/*
 * Builds the list of agent sessions from a snapshot of the panes and the tables kept for them, and
 * announces it when it differs from the last one. Each rebuild first forgets closed panes, then
 * makes one session per pane, and only then passes the finished list on to the stored contexts,
 * the worktree activity, the automatic titles and the banners. Working out a session also updates
 * state along the way: the cached kind, the timestamps, the telemetry and the note of work done
 * without reports. The stored contexts are later turned back into shell commands that resume a
 * session.
 */
#include "Kavrello/AgentsNavigator/WorkspaceNavigatorStore.h"

#include "Kavrello/Agents/AgentSessionPersistenceStore.h"
#include "Kavrello/Panes/TitleActivity.h"
#include "Settings/SettingsStore.h"
#include "Settings/Telemetry.h"
#include "TerminalDomain/StandardizedUrl.h"

#include <QFileInfo>

namespace Kavrello {

using AgentLifecycleDomain::AgentNeedReason;
using AgentLifecycleDomain::AgentRunState;

namespace {

// Drops the entries whose pane is not in `live`, and tells whether there were any. erase() returns
// the next entry, so the loop advances itself only past those it keeps.
template <typename Map>
bool keepOnly(Map& map, const QSet<QString>& live)
{
    bool dropped = false;
    for (auto it = map.begin(); it != map.end();) {
        if (live.contains(it.key())) {
            ++it;
        } else {
            it = map.erase(it);
            dropped = true;
        }
    }
    return dropped;
}

} // namespace

void WorkspaceNavigatorStore::telemetry(const QString& event, const QVariantMap& properties) const
{
    Settings::captureTelemetryEvent(event, properties, *settings_);
}

void WorkspaceNavigatorStore::telemetryOnce(const QString& event, const QVariantMap& properties) const
{
    // The flag is kept per event name in the settings. The properties play no part: the same event
    // with others counts as already sent.
    const QString key = QStringLiteral("tolva.telemetry.once.") + event;
    if (settings_->boolValue(key, false))
        return;
    (void)settings_->setBool(key, true);
    telemetry(event, properties);
}

// Forgets what the listed tables hold for panes that are gone. A new table keyed by pane needs its
// line here, or its entries outlive the pane.
void WorkspaceNavigatorStore::pruneAgentTables(const QSet<QString>& live)
{
    keepOnly(goalsByPane_, live);
    keepOnly(lastDetailByPane_, live);
    keepOnly(startedAtByPane_, live);
    keepOnly(awaitingSinceByPane_, live);
    keepOnly(worktreeByPane_, live);
    keepOnly(worktreeComputedCwd_, live);
    keepOnly(gitDirByPane_, live);
    keepOnly(kindByPane_, live);
    keepOnly(busyUnreportedSince_, live);
    workedUnreported_.intersect(live);
    keepOnly(declaredKindByPane_, live);
    keepOnly(agentWorkByPane_, live);
    keepOnly(closingSummaryByPane_, live);
    keepOnly(lastToolByPane_, live);
    keepOnly(diffStatsByPane_, live);
    // Written out because this map's iterators have `first` instead of key(), and because the
    // pane's generation must go with the timer, so that a diff still running finds its number gone
    // and is ignored.
    for (auto it = diffRefreshTimers_.begin(); it != diffRefreshTimers_.end();) {
        if (live.contains(it->first)) {
            ++it;
        } else {
            diffGeneration_.remove(it->first);
            it = diffRefreshTimers_.erase(it);
        }
    }
    keepOnly(diffGeneration_, live);
    keepOnly(activeTaskByPane_, live);
    keepOnly(sessionIdByPane_, live);
    endedSessionPanes_.intersect(live);
    keepOnly(lastTrackedStateByPane_, live);
    // Last, since it reads gitDirByPane_ as trimmed above to see which monitors still have a pane.
    pruneHeadMonitors();
}

// A declared kind wins over a cached one, and only without either is the foreground process
// examined.
AgentKind WorkspaceNavigatorStore::decideKind(const NavigatorPaneSnapshot& snapshot, const QString& pane, bool cooperative)
{
    if (const auto declared = declaredKindByPane_.constFind(pane); declared != declaredKindByPane_.constEnd())
        return *declared;
    if (const auto cached = kindByPane_.constFind(pane); cached != kindByPane_.constEnd())
        return *cached;
    AgentKind kind = AgentKind::unknown;
    if (const auto& terminals = dependencies_.terminals) {
        kind = detectAgentKind(terminals->foregroundProcessName(snapshot.paneID), terminals->foregroundCommandName(snapshot.paneID),
            terminals->foregroundProcessPath(snapshot.paneID));
    }
    // An unrecognised process still counts as an agent, of unknown kind, when the pane is
    // cooperative or its title has a recognised activity form. Otherwise the pane is a plain
    // terminal.
    if (!cooperative && kind == AgentKind::unknown && !parseTerminalTitleActivity(snapshot.title).recognised)
        kind = AgentKind::plainTerminal;
    // A plain terminal is cached as well, so a later rebuild does not examine the process again
    // until the entry is removed.
    kindByPane_.insert(pane, kind);
    return kind;
}

// Keeps when the turn began and since when it has waited. Working from 100, asking at 130 and
// working again at 150 leaves the start at 100, while the wait is set to 130 and then cleared. A
// state that is neither working nor waiting clears both.
void WorkspaceNavigatorStore::updateAgentTimestamps(const QString& pane, const AgentRunState& state, AgentKind kind)
{
    if (state.isWorking()) {
        if (!startedAtByPane_.contains(pane))
            startedAtByPane_.insert(pane, now());
        awaitingSinceByPane_.remove(pane);
    } else if (state.isNeedsYou()) {
        if (!awaitingSinceByPane_.contains(pane))
            awaitingSinceByPane_.insert(pane, now());
    } else {
        startedAtByPane_.remove(pane);
        awaitingSinceByPane_.remove(pane);
    }
    recordStateTransition(pane, state, kind);
}

void WorkspaceNavigatorStore::recordStateTransition(const QString& pane, const AgentRunState& state, AgentKind kind)
{
    if (kind == AgentKind::plainTerminal)
        return;
    // Rebuilds repeat the same state many times; only a change may send an event.
    if (const auto last = lastTrackedStateByPane_.constFind(pane); last != lastTrackedStateByPane_.constEnd() && *last == state)
        return;
    // Stored for states that send nothing too: done, working, done again is thus reported as two
    // ended turns.
    lastTrackedStateByPane_.insert(pane, state);
    const QString agentKind = rawValue(kind);
    if (state.is<AgentRunState::Done>())
        telemetry(QStringLiteral("terminal_agent_turn_ended"), { { QStringLiteral("agent_kind"), agentKind }, { QStringLiteral("outcome"), QStringLiteral("complete") } });
    else if (state.is<AgentRunState::Error>())
        telemetry(QStringLiteral("terminal_agent_turn_ended"), { { QStringLiteral("agent_kind"), agentKind }, { QStringLiteral("outcome"), QStringLiteral("failed") } });
    else if (const auto reason = state.needReason())
        telemetry(QStringLiteral("terminal_agent_awaiting"),
            { { QStringLiteral("agent_kind"), agentKind },
                { QStringLiteral("reason"), *reason == AgentNeedReason::permission ? QStringLiteral("permission") : QStringLiteral("reply") } });
}

// The order matters throughout: tables are pruned before they are read, timestamps are updated
// before they are copied into the session, and the consumers at the end read agents_ after it was
// replaced.
void WorkspaceNavigatorStore::rebuildAgents()
{
    ++rebuildCount_;
    // Asked for once, so the pruning, the sessions and the automatic titles all work from the same
    // panes.
    const QList<NavigatorPaneSnapshot> snapshots = dependencies_.paneProvider();
    QSet<QString> live;
    live.reserve(snapshots.size());
    for (const NavigatorPaneSnapshot& snapshot : snapshots)
        live.insert(snapshot.paneID.rawValue);
    pruneAgentTables(live);
    // A pane that left is no longer tracked; should its id come back with an agent, that counts as
    // a new start.
    trackedAgentPanes_.intersect(live);

    QList<AgentSession> sessions;
    sessions.reserve(snapshots.size());
    for (const NavigatorPaneSnapshot& snapshot : snapshots) {
        const QString& pane = snapshot.paneID.rawValue;
        const auto& terminals = dependencies_.terminals;
        const bool cooperative = terminals && terminals->isCooperativeAgent(snapshot.paneID);
        // A finished pane is shown as a plain terminal without asking decideKind, so its cached
        // kind is left untouched.
        const AgentKind kind = finishedPanes_.contains(pane) ? AgentKind::plainTerminal : decideKind(snapshot, pane, cooperative);
        // Sent once for as long as the pane stays in the set, not at every rebuild.
        if (kind != AgentKind::plainTerminal && !trackedAgentPanes_.contains(pane)) {
            trackedAgentPanes_.insert(pane);
            telemetry(QStringLiteral("agent_session_started"), { { QStringLiteral("agent_kind"), rawValue(kind) } });
            telemetryOnce(QStringLiteral("activated"), { { QStringLiteral("via"), QStringLiteral("agent_session") } });
        }
        // Without terminals, or for a pane with no known state, the default state stands in.
        const AgentRunState state = (terminals ? terminals->lifecycleState(snapshot.paneID) : std::nullopt).value_or(AgentRunState {});
        updateAgentTimestamps(pane, state, kind);

        AgentSession session;
        session.id = pane;
        session.paneID = snapshot.paneID;
        session.workspaceAreaID = snapshot.workspaceAreaID;
        session.workspaceTitle = snapshot.workspaceTitle;
        session.kind = kind;
        // The title without its activity marks; when nothing is left after removing them, the raw
        // title is shown.
        const QString cleaned = parseTerminalTitleActivity(snapshot.title).title;
        session.title = cleaned.isEmpty() ? snapshot.title : cleaned;
        session.cwd = snapshot.cwd;
        session.state = state;
        session.isCooperative = cooperative;
        session.goal = optionalValue(goalsByPane_, pane);
        session.lastDetail = optionalValue(lastDetailByPane_, pane);
        session.startedAt = optionalValue(startedAtByPane_, pane);
        session.awaitingSince = optionalValue(awaitingSinceByPane_, pane);
        // The folder is gone from disk, so its counts describe nothing any more. The listener is
        // told as well, or it would go on showing them.
        if (diffStatsByPane_.contains(pane) && !QFileInfo::exists(snapshot.cwd.toLocalFile())) {
            diffStatsByPane_.remove(pane);
            if (onDiffStatsComputed)
                onDiffStatsComputed(snapshot.paneID, std::nullopt);
        }
        if (const auto diff = diffStatsByPane_.constFind(pane); diff != diffStatsByPane_.constEnd() && !diff->isEmpty())
            session.diffStats = *diff;
        session.work = optionalValue(agentWorkByPane_, pane);
        session.worktree = optionalValue(worktreeByPane_, pane);
        session.closingSummary = optionalValue(closingSummaryByPane_, pane);
        session.lastTool = optionalValue(lastToolByPane_, pane);
        session.activeTask = optionalValue(activeTaskByPane_, pane);
        // Reported work goes before the pane's own worktree, here and for the repository below, so
        // that branch and repository come from the same source.
        const std::optional<QString> branch = session.work ? std::optional<QString>(session.work->branch)
            : session.worktree                             ? session.worktree->branch
                                                           : std::nullopt;
        const std::optional<QUrl> repository = session.work ? std::optional<QUrl>(session.work->repo)
            : session.worktree                              ? session.worktree->toplevel
                                                            : std::nullopt;
        // Pull requests are stored under the URL given to fetchPullRequests, which
        // applyWorktreeInfo takes from the worktree's toplevel. An agent's work finds one only if
        // its repository is an equal URL.
        if (branch && repository) {
            if (const auto prs = prsByRepo_.constFind(*repository); prs != prsByRepo_.constEnd())
                session.activePR = optionalValue(*prs, *branch);
        }
        // Needs the session whole, so it comes before the move on the next line empties it.
        noteUnreportedWork(session, snapshot.title);
        sessions.append(std::move(session));
        // The answer is too late for the session just built; applyWorktreeInfo schedules another
        // refresh when it comes. An unchanged folder costs no git call.
        resolveWorktree(pane, snapshot.cwd);
    }

    // Only a real difference replaces the list and emits the signal, whereas everything below runs
    // at every rebuild.
    if (sessions != agents_) {
        agents_ = std::move(sessions);
        Q_EMIT agentsChanged();
    }
    if (onAgentsRebuilt)
        onAgentsRebuilt();
    recordAgentContexts(agents_);
    reportWorktreeActivity(agents_);
    applyAutoTitles(snapshots, agents_);
    for (const auto& [kind, banner] : banners_) {
        const auto ofKind = [kind](const AgentSession& each) { return each.kind == kind; };
        // The pane that stands for this kind is the first one that does not cooperate, and the
        // first of the kind when they all do. With A cooperating and B not, B is chosen, and both
        // `uncooperative` and `cooperative` are passed as true.
        auto chosen = std::find_if(agents_.cbegin(), agents_.cend(), [&](const AgentSession& each) { return ofKind(each) && !each.isCooperative; });
        const bool uncooperative = chosen != agents_.cend();
        if (!uncooperative)
            chosen = std::find_if(agents_.cbegin(), agents_.cend(), ofKind);
        if (chosen == agents_.cend()) {
            // No pane runs this kind, so the banner gets the default values.
            banner->refresh({});
            continue;
        }
        const bool worked = std::any_of(agents_.cbegin(), agents_.cend(),
            [&](const AgentSession& each) { return ofKind(each) && !each.isCooperative && workedUnreported_.contains(each.id); });
        // Whether its hooks are installed, and as which version installs them, is read where that
        // agent reads them.
        const bool reporting = std::any_of(agents_.cbegin(), agents_.cend(), [&](const AgentSession& each) { return ofKind(each) && each.isCooperative; });
        // The environment is passed as a function, to be read only when the banner calls it. It
        // holds a copy of the pane's id, because `chosen` points into agents_, which a later
        // rebuild replaces.
        banner->refresh({ .uncooperative = uncooperative,
            .workedUnreported = worked,
            .cooperative = reporting,
            .environment = [this, pane = chosen->paneID] { return agentEnvironment(pane); } });
    }
}

// Finds agents that work without reporting: the title shows them busy for a while, yet the pane is
// not cooperative. The banners read the result from workedUnreported_.
void WorkspaceNavigatorStore::noteUnreportedWork(const AgentSession& session, const QString& title)
{
    // Once the pane cooperates, or holds no agent, both the running spell and the earlier finding
    // are withdrawn.
    if (session.kind == AgentKind::plainTerminal || session.isCooperative) {
        busyUnreportedSince_.remove(session.id);
        workedUnreported_.remove(session.id);
        return;
    }
    // A finding stays even when the agent goes idle, so there is nothing left to time.
    if (workedUnreported_.contains(session.id))
        return;
    // One spell of work: short ones with pauses between them are not one long one.
    const TitleActivity activity = parseTerminalTitleActivity(title);
    // An idle or unrecognised title ends the spell, and the next busy title starts counting from
    // zero.
    if (!activity.recognised || activity.isIdle || !dependencies_.terminals) {
        busyUnreportedSince_.remove(session.id);
        return;
    }
    // An agent whose hooks run has reported well within this since its title showed it busy.
    constexpr double firstReportSeconds = 3;
    const double at = dependencies_.terminals->clock();
    const auto since = busyUnreportedSince_.constFind(session.id);
    // The first busy title sets the start, and later rebuilds compare with it. Busy from 10.0, a
    // rebuild at 12.5 finds 2.5 seconds and does nothing, while one at 13.2 finds 3.2 and notes
    // the pane.
    if (since == busyUnreportedSince_.constEnd())
        busyUnreportedSince_.insert(session.id, at);
    else if (at - *since >= firstReportSeconds)
        workedUnreported_.insert(session.id);
}

// MARK: context recording

namespace {

// How the session's last turn ended, for its stored record. While it works or waits for a
// permission the turn is not over, so the stored value is kept: "failed" stays "failed" until the
// next end. An empty result means no end is known yet.
QString endKindFor(const AgentRunState& state, const std::optional<QString>& stored)
{
    if (state.is<AgentRunState::Working>())
        return stored.value_or(QString());
    if (const auto reason = state.needReason())
        return *reason == AgentNeedReason::reply ? QStringLiteral("asked") : stored.value_or(QString());
    if (state.is<AgentRunState::Error>())
        return QStringLiteral("failed");
    // Reached by every state not handled above, the done state among them.
    return QStringLiteral("completed");
}

} // namespace

// Passes each agent's phase to the activity store under its checkout's root, so agents in
// different subfolders of one worktree report to the same folder.
void WorkspaceNavigatorStore::reportWorktreeActivity(const QList<AgentSession>& sessions)
{
    if (!dependencies_.activityStore)
        return;
    using WorktreeActivityDomain::WorktreeTaskPhase;
    for (const AgentSession& session : sessions) {
        if (session.kind == AgentKind::plainTerminal)
            continue;
        const QUrl folder = session.worktree && session.worktree->toplevel ? *session.worktree->toplevel : session.cwd;
        // Stays idle for a state that matches none of the cases below.
        WorktreeTaskPhase phase = WorktreeTaskPhase::idle;
        if (const auto reason = session.state.needReason())
            phase = *reason == AgentNeedReason::reply ? WorktreeTaskPhase::yourTurn : WorktreeTaskPhase::needsApproval;
        else if (session.state.is<AgentRunState::Working>())
            phase = WorktreeTaskPhase::working;
        else if (session.state.is<AgentRunState::Done>())
            phase = WorktreeTaskPhase::done;
        else if (session.state.is<AgentRunState::Error>())
            phase = WorktreeTaskPhase::error;
        dependencies_.activityStore->update(folder, phase, session.goal, displayName(session.kind), session.lastDetail);
    }
}

// Writes one record per agent, from which the session history and the resume commands are made. It
// runs at every rebuild, so it takes care not to store what has not changed.
void WorkspaceNavigatorStore::recordAgentContexts(const QList<AgentSession>& sessions)
{
    for (const AgentSession& session : sessions) {
        if (session.kind == AgentKind::plainTerminal)
            continue;
        const QUrl folder = session.worktree && session.worktree->toplevel ? *session.worktree->toplevel : session.cwd;
        // A session that ended is not the one a new agent in the pane runs.
        const std::optional<QString> sessionID = runningSessionId(session.id);
        // A linked worktree is worth a record by itself once its branch or repository name is
        // known, even if the agent has reported nothing.
        const bool linkedWorktree = session.worktree && session.worktree->isWorktree && (session.worktree->branch || session.worktree->repoName);
        const bool worthRecording = session.goal || (session.work && !session.work->branch.isEmpty()) || linkedWorktree
            || session.closingSummary || session.activeTask || session.lastTool || sessionID;
        if (!worthRecording)
            continue;
        // The session id identifies the record when there is one, as in "session:abc"; before that
        // the folder does, as in "wt:/src/app".
        const QString key = sessionID ? QStringLiteral("session:") + *sessionID : QStringLiteral("wt:") + folder.toLocalFile();
        // Starts from the stored record: the home read earlier and the last end kind are needed
        // below and would be lost with a fresh one.
        PersistedAgentContext context = persistence_->context(key).value_or(PersistedAgentContext {});
        if (sessionID)
            context.sessionId = sessionID;
        context.worktreePath = folder.toLocalFile();
        context.cwd = session.cwd.toLocalFile();
        context.workRepo = session.work ? std::optional<QString>(session.work->repo.toLocalFile()) : std::nullopt;
        context.kind = rawValue(session.kind);
        // Assigned even when empty, so a goal the pane no longer has disappears from the record
        // too. The same goes for the task, the summary and the last tool.
        context.goal = session.goal;
        context.activeTask = session.activeTask;
        context.closingSummary = session.closingSummary;
        context.branch = session.work ? std::optional<QString>(session.work->branch) : session.branchName();
        context.lastToolKind = session.lastTool ? std::optional<QString>(session.lastTool->kind.toolName()) : std::nullopt;
        context.lastToolTarget = session.lastTool ? session.lastTool->target : std::nullopt;
        const AgentLifecycleDomain::DiffStats diff = session.diffStats.value_or(AgentLifecycleDomain::DiffStats {});
        context.diffAdditions = diff.additions;
        context.diffDeletions = diff.deletions;
        context.diffFilesChanged = diff.filesChanged;
        const QString endKind = endKindFor(session.state, context.endKind);
        // An empty kind is stored as unset, so the record does not claim an end that has not
        // happened.
        context.endKind = endKind.isEmpty() ? std::nullopt : std::optional<QString>(endKind);
        context.question = dependencies_.terminals ? dependencies_.terminals->pendingQuestion(session.paneID) : std::nullopt;
        // Read once a session: the home its Claude Code keeps the conversation in.
        if (session.kind == AgentKind::claude && sessionID && !context.agentHome && dependencies_.terminals) {
            if (const auto environment = dependencies_.terminals->foregroundEnvironment(session.paneID)) {
                if (const QString home = environment->value(QStringLiteral("HOME")); !home.isEmpty())
                    context.agentHome = home;
            }
        }
        // An unchanged record is only stamped as seen: a live session does not age out, and an
        // idle rebuild does not write the file each time.
        if (const auto stored = persistence_->context(key); stored) {
            // The time stamp is made equal before comparing; otherwise a differing stamp alone
            // would make the record look changed.
            PersistedAgentContext compared = context;
            compared.updatedAt = stored->updatedAt;
            if (compared == *stored) {
                persistence_->touchContext(key);
                // The agent may have been recorded under its folder before its session id was
                // known. That record goes, or the history would list the same work twice.
                if (sessionID)
                    persistence_->removeContext(QStringLiteral("wt:") + folder.toLocalFile());
                continue;
            }
        }
        persistence_->setContext(context, key);
        if (sessionID)
            persistence_->removeContext(QStringLiteral("wt:") + folder.toLocalFile());
    }
}

// Turns a stored context into the shell line that resumes its session and the folder to run it in.
// It gives nothing when the session id is missing, empty or refused by isSafeSessionID, or when
// the kind is a plain terminal.
std::optional<KavrelloAgentsNavigatorInterface::ResumeCommand> WorkspaceNavigatorStore::resumeCommand(const PersistedAgentContext& context,
    const QUrl& fallbackDirectory, bool fork)
{
    if (!context.sessionId || context.sessionId->isEmpty())
        return std::nullopt;
    // Session ids come from terminal output and are typed into a shell.
    if (!isSafeSessionID(*context.sessionId))
        return std::nullopt;
    const AgentKind kind = agentKindFromProcessName(context.kind.value_or(QString()));
    if (kind == AgentKind::plainTerminal)
        return std::nullopt;
    // The agent's own command; an unknown one is named as it was stored.
    const QString program = launchCommand(kind, std::nullopt).value_or(displayName(kind).toLower());
    // Codex takes resume as a subcommand, while the others get it as an option. The id follows
    // directly, hence the trailing space in both.
    const QString separator = kind == AgentKind::codex ? QStringLiteral(" resume ") : QStringLiteral(" --resume ");
    QString line = program + separator + *context.sessionId;
    // Only Claude gets the fork option, so its line for id abc ends in "--resume abc
    // --fork-session". For another kind `fork` changes nothing and the session is simply resumed.
    if (fork && kind == AgentKind::claude)
        line += QStringLiteral(" --fork-session");
    // Only an unset folder falls back. An empty one counts as set, which is why the overload
    // taking a history entry clears it before calling this.
    const QUrl folder = context.cwd ? QUrl::fromLocalFile(*context.cwd) : fallbackDirectory;
    return ResumeCommand { folder, line, *context.sessionId };
}

} // namespace Kavrello
