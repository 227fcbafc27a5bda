#pragma once

#include "AppMessaging/KavrelloTimerSource.h"
#include "Common/WhenFinished.h"
#include "GitInfrastructure/GitHubCLI.h"
#include "GitInfrastructure/LocalGitService.h"
#include "Kavrello/Agents/AgentHooksBanner.h"
#include "Kavrello/Agents/AgentSession.h"
#include "Kavrello/Agents/ClaudeSessionLookup.h"
#include "Kavrello/Agents/PersistedAgentContext.h"
#include "Kavrello/Agents/WorktreeLiveAgent.h"
#include "Kavrello/AgentsNavigator/GitHeadMonitor.h"
#include "Kavrello/AgentsNavigator/NavigatorPaneSnapshot.h"
#include "Kavrello/AgentsNavigator/NavigatorTerminalFacts.h"
#include "Kavrello/AgentsNavigator/KavrelloAgentsNavigatorInterface.h"
#include "WorktreeActivity/WorktreeActivityStore.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QFuture>
#include <QSet>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace Settings {
class SettingsStore;
}

namespace Kavrello {

class AgentSessionPersistenceStore;

// The window's agents navigator: one `AgentSession` per terminal pane, rebuilt from the panes'
// snapshots and from what the agents report (goal, detail, kind, tool, summary, task, session),
// with the git context of every pane (checkout, HEAD monitors, agent work, diff counts, pull
// requests), the five hooks banners and the workspaces' automatic titles. Requests for a rebuild
// are coalesced (one rebuild 120 ms after the first request of a burst); while the view is shown a
// 20 s poll forgets the detected kinds and rebuilds. git and the GitHub tool run on worker
// threads; their results come back here. Main thread only.
class WorkspaceNavigatorStore : public QObject, public KavrelloAgentsNavigatorInterface {
    Q_OBJECT
public:
    static constexpr int refreshDelayMilliseconds = 120;
    static constexpr int pollIntervalMilliseconds = 20'000;
    static constexpr int diffRefreshDelayMilliseconds = 250;

    struct Dependencies {
        std::function<QList<NavigatorPaneSnapshot>()> paneProvider;
        std::function<void(const TerminalDomain::TerminalPaneID&)> revealAction;
        std::shared_ptr<NavigatorTerminalFacts> terminals;
        std::shared_ptr<AppMessaging::KavrelloTimerSource> timers;
        // The process's shared context store when null.
        AgentSessionPersistenceStore* persistence = nullptr;
        // The application's settings when null.
        Settings::SettingsStore* settings = nullptr;
        // The user's home when empty.
        QString homePath;
        GitInfrastructure::LocalGitService::Options git;
        GitInfrastructure::GitHubCLI::Options gitHub;
        // The banners' success toast.
        AgentHooksBanner::Toast toast;
        // Wall-clock time of the agents' start and waiting stamps; the system's when empty.
        std::function<QDateTime()> now;
        // Where every agent's state is reported, per worktree folder, at each rebuild.
        std::shared_ptr<WorktreeActivity::WorktreeActivityStore> activityStore;
    };

    // One past or live agent session, from its stored context.
    struct SessionHistoryEntry {
        QString id;
        std::optional<QString> sessionId;
        QUrl worktreePath;
        QUrl cwd;
        AgentKind kind = AgentKind::unknown;
        QString title;
        std::optional<QString> branch;
        QString folder;
        QString folderPath;
        qint64 additions = 0;
        qint64 deletions = 0;
        double updatedAt = 0;
        std::optional<QString> endKind;
        // This session runs now, in `livePane`.
        bool isLive = false;
        std::optional<TerminalDomain::TerminalPaneID> livePane;
        bool canResume = false;
        bool operator==(const SessionHistoryEntry&) const = default;
    };

    // The sessions the panes' agents run now: by the session each reported, and, for agents that
    // reported none, by their folder (the key such a session's context is kept under).
    struct LiveSessions {
        QHash<QString, TerminalDomain::TerminalPaneID> bySession;
        QHash<QString, TerminalDomain::TerminalPaneID> unnamedByFolder;
    };

    explicit WorkspaceNavigatorStore(Dependencies dependencies, QObject* parent = nullptr);
    ~WorkspaceNavigatorStore() override;

    const QList<AgentSession>& agents() const { return agents_; }
    AgentHooksBanner& codexBanner() const { return *banners_.at(0).second; }
    // The banner of Codex, Grok, Gemini, Cursor or Kiro; Codex's for any other kind.
    AgentHooksBanner& banner(AgentKind kind) const;
    // The agents that have a banner, in its order.
    static constexpr AgentKind bannerKinds[] = { AgentKind::codex, AgentKind::grok, AgentKind::gemini, AgentKind::cursor, AgentKind::kiro };
    AgentSessionPersistenceStore& persistence() const { return *persistence_; }
    bool refreshPending() const { return refreshPending_; }
    bool isPolling() const { return pollTimer_ != nullptr; }
    const std::function<void(const TerminalDomain::TerminalPaneID&)>& revealAction() const { return dependencies_.revealAction; }
    // Rebuilds so far (tests and benchmarks).
    int rebuildCount() const { return rebuildCount_; }
    // git and GitHub runs started here and not finished yet (their answers may already be dropped).
    int runningGitWork() const { return gitWork_->load(); }

    // The view is shown: rebuild now and poll until `stopPolling`.
    void start();
    void stopPolling();

    // Per-pane facts, read by tests and the view.
    std::optional<QString> goal(const QString& pane) const { return optionalValue(goalsByPane_, pane); }
    std::optional<QString> lastDetail(const QString& pane) const { return optionalValue(lastDetailByPane_, pane); }
    std::optional<AgentKind> cachedKind(const QString& pane) const { return optionalValue(kindByPane_, pane); }
    std::optional<AgentKind> declaredKind(const QString& pane) const { return optionalValue(declaredKindByPane_, pane); }
    bool isFinished(const QString& pane) const { return finishedPanes_.contains(pane); }
    std::optional<AgentLifecycleDomain::AgentToolActivity> lastTool(const QString& pane) const { return optionalValue(lastToolByPane_, pane); }
    std::optional<QString> activeTask(const QString& pane) const { return optionalValue(activeTaskByPane_, pane); }
    std::optional<AgentLifecycleDomain::DiffStats> diffStats(const QString& pane) const { return optionalValue(diffStatsByPane_, pane); }
    std::optional<AgentLifecycleDomain::AgentWork> agentWork(const QString& pane) const { return optionalValue(agentWorkByPane_, pane); }
    std::optional<GitInfrastructure::GitWorktreeInfo> worktree(const QString& pane) const { return optionalValue(worktreeByPane_, pane); }
    std::optional<QUrl> gitDir(const QString& pane) const { return optionalValue(gitDirByPane_, pane); }
    // The session the pane's agent reported last, whether that agent still runs or not.
    std::optional<QString> sessionId(const QString& pane) const { return optionalValue(sessionIdByPane_, pane); }
    // That session while the agent that reported it runs: none once the pane's command ended,
    // until an agent there reports again.
    std::optional<QString> runningSessionId(const QString& pane) const
    {
        return endedSessionPanes_.contains(pane) ? std::nullopt : sessionId(pane);
    }
    QStringList headMonitorPaths() const { return QStringList(headMonitors_.keyBegin(), headMonitors_.keyEnd()); }
    const QSet<QUuid>& manualTitleAreas() const { return manualTitleAreas_; }
    const QHash<QUuid, QString>& lastAutoTitles() const { return lastAutoTitleByArea_; }
    // Panes with facts in any per-pane table but the finished marks.
    QSet<QString> panesWithFacts() const;

    // KavrelloAgentsNavigatorInterface
    void scheduleRefresh() override;
    void rebuildAgents() override;
    void forgetKind(const TerminalDomain::TerminalPaneID& pane) override;
    void setGoal(const QString& goal, const TerminalDomain::TerminalPaneID& pane) override;
    QList<KavrelloAgentsNavigatorInterface::SessionHistoryEntry> sessionHistoryEntries() const override;
    std::optional<ResumeCommand> resumeCommand(const KavrelloAgentsNavigatorInterface::SessionHistoryEntry& entry, bool fork) const override;
    bool paneRunsAgent(const TerminalDomain::TerminalPaneID& pane) const override;
    std::optional<QString> paneSessionId(const TerminalDomain::TerminalPaneID& pane) const override { return runningSessionId(pane.rawValue); }
    QList<AgentSession> codingAgents() const override;
    void noteCommandFinished(const TerminalDomain::TerminalPaneID& pane) override;
    bool clearFinished(const TerminalDomain::TerminalPaneID& pane) override;
    void setLastDetail(const QString& detail, const TerminalDomain::TerminalPaneID& pane) override;
    void declareKind(const QString& kind, const TerminalDomain::TerminalPaneID& pane) override;
    void noteBranch(const QString& branch, const TerminalDomain::TerminalPaneID& pane) override;
    void setClosingSummary(const QString& summary, const TerminalDomain::TerminalPaneID& pane) override;
    void forgetPanes(const QSet<TerminalDomain::TerminalPaneID>& panes) override;
    void resetAgentContext(const TerminalDomain::TerminalPaneID& pane) override;
    void recordTool(const QString& tool, const std::optional<QString>& target, const TerminalDomain::TerminalPaneID& pane) override;
    void setActiveTask(const QString& task, const TerminalDomain::TerminalPaneID& pane) override;
    void noteEditRoot(const QString& path, const TerminalDomain::TerminalPaneID& pane) override;
    std::optional<RestoredAgentContext> setSessionId(const QString& sessionID, const TerminalDomain::TerminalPaneID& pane) override;
    void markManualTitle(const QUuid& area) override;
    void restoreTitle(const QUuid& area, bool manual) override;
    QSet<QUuid> manualTitleAreaIDs() const override { return manualTitleAreas_; }
    std::optional<QString> worktreeBranch(const TerminalDomain::TerminalPaneID& pane) const override;
    std::optional<QString> branchName(const TerminalDomain::TerminalPaneID& pane) const override;
    std::optional<QString> closingSummary(const TerminalDomain::TerminalPaneID& pane) const override;
    std::shared_ptr<CommandPalette::CommandPaletteItemProvider> sessionHistoryProvider() override;
    void flushAgentContexts() override;
    void installHooks(AgentKind kind, const std::optional<TerminalDomain::TerminalPaneID>& pane = std::nullopt) override;
    std::optional<ResumeCommand> agentResumeCommand(const AgentSession& session) const override;

    QList<WorktreeLiveAgent> liveWorktreeAgents() const override;

    // Context recording and resume commands.
    // Each agent's phase, goal, kind and detail into the activity store, by worktree folder.
    void reportWorktreeActivity(const QList<AgentSession>& sessions);
    void recordAgentContexts(const QList<AgentSession>& sessions);
    // Whether the session's agent, its title as given, has been at work without a hook report.
    void noteUnreportedWork(const AgentSession& session, const QString& title);
    // The folder and command line that resume (or fork) a stored session; none without a session
    // id, for an id that is not safe to type into a shell, or for an agent with no program.
    static std::optional<ResumeCommand> resumeCommand(const PersistedAgentContext& context, const QUrl& fallbackDirectory, bool fork);

    // Spaces and tabs off both ends; line breaks stay.
    static QString trimmedBlanks(const QString& text);

    // Automatic workspace titles.
    void applyAutoTitles(const QList<NavigatorPaneSnapshot>& panes, const QList<AgentSession>& sessions);
    static std::optional<QString> autoTitle(const QList<AgentSession>& sessions);

    // Session history, newest first.
    QList<SessionHistoryEntry> sessionHistory() const;
    static SessionHistoryEntry historyEntry(const QString& key, const PersistedAgentContext& context, const QString& homePath,
        const LiveSessions& live);
    LiveSessions liveSessions() const;
    std::optional<ResumeCommand> resumeCommand(const SessionHistoryEntry& entry, bool fork) const;

    // Git context.
    void resolveWorktree(const QString& pane, const QUrl& cwd);
    void applyWorktreeInfo(const GitInfrastructure::GitWorktreeInfo& info, const QString& pane, const QString& requestedPath, quint64 request);
    // Numbers the pane's next worktree question: only the answer to its latest one is taken.
    quint64 nextWorktreeRequest(const QString& pane);
    // New work starts in the pane (a prompt, a branch switched): its workspace, if restored, is
    // titled from its work again.
    void newWorkIn(const QString& pane);
    void askWorktree(const QString& pane, const QString& path);
    // Watches the git directory of a pane's checkout, and the checkout's folder for its removal.
    void startHeadMonitor(const QUrl& gitDir, const QUrl& worktree);
    void headMoved(const QString& gitDirPath);
    void pruneHeadMonitors();
    void resolveAgentWork(const QString& pane, const std::optional<QString>& branch, const std::optional<QUrl>& repo);
    void scheduleDiffRefresh(const QString& pane);
    void fetchPullRequests(const QUrl& repository);

Q_SIGNALS:
    // The list of sessions changed.
    void agentsChanged();
    // A fact the view shows beside the list changed (manual titles).
    void factsChanged();

private:
    template <typename Map, typename Key>
    static std::optional<typename Map::mapped_type> optionalValue(const Map& map, const Key& key)
    {
        const auto found = map.find(key);
        if (found == map.end())
            return std::nullopt;
        return found.value();
    }

    void pollTick();
    void pruneAgentTables(const QSet<QString>& live);
    AgentKind decideKind(const NavigatorPaneSnapshot& snapshot, const QString& pane, bool cooperative);
    void updateAgentTimestamps(const QString& pane, const AgentLifecycleDomain::AgentRunState& state, AgentKind kind);
    void recordStateTransition(const QString& pane, const AgentLifecycleDomain::AgentRunState& state, AgentKind kind);
    void telemetry(const QString& event, const QVariantMap& properties) const;
    void telemetryOnce(const QString& event, const QVariantMap& properties) const;
    void dropDiffTask(const QString& pane);
    void refreshDiffStats(const QString& pane);
    void finishAgentWork(const QString& pane, const std::optional<AgentLifecycleDomain::AgentWork>& existing,
        const std::optional<QString>& branch, const QUrl& repo);
    void persistWork(const AgentLifecycleDomain::AgentWork& work, const QString& pane);
    void repositoryForBranch(const QString& branch, const QString& pane, std::function<void(std::optional<QUrl>)> done);
    GitInfrastructure::LocalGitService gitService(const QUrl& folder) const;
    // Counts the run until it ends, on whatever thread it ends.
    template <typename T>
    QFuture<T> tracked(QFuture<T> future) const
    {
        ++*gitWork_;
        return future.then(QtFuture::Launch::Sync, [work = gitWork_](T value) {
            --*work;
            return value;
        });
    }
    // Runs `done` here on the main thread with the run's result, unless the store is gone first.
    template <typename T, typename F>
    void whenDone(QFuture<T> future, F done)
    {
        Common::whenFinished(this, tracked(std::move(future)), std::move(done));
    }
    QDateTime now() const;
    // The environment the agent in the pane runs with; this process's when it cannot be read.
    QProcessEnvironment agentEnvironment(const TerminalDomain::TerminalPaneID& pane) const;
    const AgentSession* session(const QString& pane) const;

    Dependencies dependencies_;
    AgentSessionPersistenceStore* persistence_;
    Settings::SettingsStore* settings_;
    QString homePath_;

    QList<AgentSession> agents_;
    std::vector<std::pair<AgentKind, std::unique_ptr<AgentHooksBanner>>> banners_;
    QHash<QString, QString> goalsByPane_;
    QHash<QString, QString> lastDetailByPane_;
    QHash<QString, QDateTime> startedAtByPane_;
    QHash<QString, QDateTime> awaitingSinceByPane_;
    QHash<QString, GitInfrastructure::GitWorktreeInfo> worktreeByPane_;
    QHash<QString, QString> worktreeComputedCwd_;
    QHash<QString, quint64> worktreeRequestByPane_;
    quint64 lastWorktreeRequest_ = 0;
    // Questions numbered up to this one were asked before the last HEAD move seen.
    quint64 lastRequestBeforeHeadMove_ = 0;
    QHash<QString, QUrl> gitDirByPane_;
    std::map<QString, std::unique_ptr<GitHeadMonitor>> headMonitorsStorage_;
    QHash<QString, GitHeadMonitor*> headMonitors_;
    QSet<QString> headMonitorGitDirs_;
    QHash<QString, AgentKind> kindByPane_;
    QSet<QString> trackedAgentPanes_;
    QHash<QString, AgentLifecycleDomain::AgentRunState> lastTrackedStateByPane_;
    QHash<QString, AgentKind> declaredKindByPane_;
    QSet<QString> finishedPanes_;
    // Agents whose title shows them at work with no hook report yet: since when, on the
    // terminals' monotonic clock; and those that went on so for longer than their first reports take.
    QHash<QString, double> busyUnreportedSince_;
    QSet<QString> workedUnreported_;
    QHash<QString, AgentLifecycleDomain::AgentWork> agentWorkByPane_;
    QHash<QString, QString> closingSummaryByPane_;
    QHash<QString, AgentLifecycleDomain::AgentToolActivity> lastToolByPane_;
    QHash<QString, AgentLifecycleDomain::DiffStats> diffStatsByPane_;
    QHash<QString, QString> activeTaskByPane_;
    QHash<QString, QString> sessionIdByPane_;
    // Panes whose reported session ended with the command that ran it.
    QSet<QString> endedSessionPanes_;
    QHash<QUrl, QHash<QString, GitInfrastructure::GitHubPR>> prsByRepo_;
    QSet<QUrl> prReposFetched_;
    QSet<QUuid> manualTitleAreas_;
    // Restored workspaces whose title stays until new work starts in them, with their panes as
    // first seen: a pane added or closed is new work too.
    QHash<QUuid, std::optional<QSet<QString>>> restoredTitleAreas_;
    QHash<QUuid, QString> lastAutoTitleByArea_;
    // Per pane: the debounce timer of its diff refresh and the generation that drops stale results.
    std::map<QString, std::unique_ptr<AppMessaging::KavrelloTimer>> diffRefreshTimers_;
    QHash<QString, quint64> diffGeneration_;
    quint64 nextDiffGeneration_ = 0;
    QHash<QString, QHash<QString, QUrl>> worktreesByRepo_;

    bool refreshPending_ = false;
    std::unique_ptr<AppMessaging::KavrelloTimer> refreshTimer_;
    std::unique_ptr<AppMessaging::KavrelloTimer> pollTimer_;
    int rebuildCount_ = 0;
    std::shared_ptr<std::atomic<int>> gitWork_ = std::make_shared<std::atomic<int>>(0);
};

} // namespace Kavrello
