#pragma once

#include "AgentLifecycleDomain/AgentLifecycleEvent.h"
#include "AgentLifecycleDomain/AgentLifecycleMachine.h"
#include "AgentLifecycleDomain/AgentRunState.h"
#include "Terminal/AgentGoalFileMonitor.h"
#include "Terminal/ForegroundPollPane.h"
#include "Terminal/MonotonicClock.h"
#include "TerminalDomain/TerminalPaneID.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Terminal {

struct AgentSignal;
using TerminalDomain::TerminalPaneID;

// The agent side of a window's terminal registry: what the agents in its panes reported through
// their signals, what the foreground poll saw, each pane's lifecycle machine and goal monitor, and
// the callbacks through which the application hears of it. The registry owns one and feeds it the
// signals, bells, title activity and poll ticks of its panes. Main thread only; callbacks that are
// unset are skipped.
class TerminalAgentBookkeeping {
public:
    using PaneID = TerminalPaneID;
    using AgentLifecycleEvent = AgentLifecycleDomain::AgentLifecycleEvent;
    using AgentRunState = AgentLifecycleDomain::AgentRunState;

    struct Callbacks {
        std::function<void(const PaneID&, bool active)> onAIActivityChanged;
        std::function<void(const PaneID&, bool awaiting)> onAwaitingInputChanged;
        std::function<void(const PaneID&, const QString& message)> onAgentAwaiting;
        std::function<void(const PaneID&)> onAgentFinished;
        std::function<void(const PaneID&)> onCooperativeSignal;
        std::function<void(const PaneID&, const QString& goal)> onAgentGoal;
        std::function<void(const PaneID&, const QString& kind)> onAgentKind;
        std::function<void(const PaneID&, const QString& branch)> onAgentBranch;
        std::function<void(const PaneID&, const QString& path)> onAgentEditRoot;
        std::function<void(const PaneID&, const QString& tool, const std::optional<QString>& target)> onAgentTool;
        std::function<void(const PaneID&, const QString& summary)> onAgentClosingSummary;
        std::function<void(const PaneID&, const QString& task)> onAgentActiveTask;
        std::function<void(const PaneID&, const QString& sessionID)> onAgentSessionId;
        std::function<void(const PaneID&)> onAgentSessionReset;
        std::function<void(const PaneID&)> onAgentPluginMissing;
        std::function<void(const PaneID&, const AgentRunState&)> onAgentLifecycleChanged;
    };

    // A report held back until its time (on the bookkeeping's clock).
    struct HeldReport {
        QString body;
        double due = 0;
    };

    // A pane's agent state as it moves to another window's registry (no goal monitor: the next
    // signal with a session id starts one there). Its times are on the one monotonic clock of the
    // process, so they hold in the other window as they are.
    struct PaneRecord {
        std::optional<AgentLifecycleDomain::AgentLifecycleMachine> lifecycleMachine;
        std::optional<bool> lifecycleForegroundBusy;
        std::optional<QString> cooperativeState;
        std::optional<double> claudeForegroundSince;
        std::optional<QString> agentSession;
        std::optional<HeldReport> heldReport;
        std::optional<double> typedDuringTurnAt;
        std::optional<double> lastReportAt;
        std::optional<QString> pendingQuestion;
        bool wasAwaitingInput = false;
        bool wasAIActive = false;
        bool wasPluginSuggested = false;
    };

    static constexpr double defaultAwaitingInputTTL = 300;
    static constexpr double defaultPluginSuggestMargin = 10;
    // How long a working agent the user answered or stopped (a key that answered its permission
    // question, Esc or Ctrl+C during its turn) may stay quiet, with no hook since, before it counts
    // as back at its prompt: the answer refused the tool, or the key stopped the turn. Working
    // agents redraw their spinner several times a second; keys typed ahead count for nothing.
    static constexpr double answeredQuietLimit = 2.5;

    explicit TerminalAgentBookkeeping(SecondsClock clock = &MonotonicClock::now);
    ~TerminalAgentBookkeeping();

    Callbacks callbacks;
    // The goal file of an agent session (a safe file name inside the integration folder); none
    // when it cannot be made. Unset: no goal monitors.
    std::function<std::optional<QString>(const QString& sessionID)> goalFilePath;

    // ---- Signals and lifecycle -------------------------------------------------------------------

    // One agent signal body: its bookkeeping, callbacks and lifecycle events, in order. Bodies over
    // the signal size limit are ignored whole. A state report with a "settle" field (seconds) is
    // held back that long, never longer than `maximumSettle` (the hooks' own waits are shorter), and
    // then taken as if it came without it; the pane's next signal calls it off. Any signal ends one
    // held back before it.
    void handleAgentSignal(const PaneID& pane, const QString& body);
    static constexpr double maximumSettle = 5;
    // Creates the pane's machine when it has none; reports a change of run state.
    void deliverLifecycleEvent(AgentLifecycleEvent event, const PaneID& pane);
    // A pane with a machine, or one whose foreground program is a known agent.
    bool isAgentPane(const PaneID& pane, const std::optional<QString>& foregroundProgramName) const;
    // The pane's title started or stopped showing activity; only agent panes are told.
    void reportTitleActivity(const PaneID& pane, bool busy, const std::optional<QString>& foregroundProgramName);
    // A bell: only a pane that already has a machine is told.
    void deliverBell(const PaneID& pane);
    // The pane's program is over: it left the foreground, or the shell reports its command
    // finished. Its machine ends with it (idle, reported), so the next program in the pane
    // cooperates only once its own hooks report.
    void programEnded(const PaneID& pane);

    void setAwaitingInput(const PaneID& pane, bool awaiting, double at);
    // The pane's agent runs a session again that it ran before Tolva last quit: the session is
    // the pane's, as if the agent had reported it, and a question it was asking then, which the
    // agent keeps across runs (Codex's background server keeps the turn), is asked again in the
    // same words, until the agent's next report.
    void resumeSession(const PaneID& pane, const QString& sessionID, const std::optional<QString>& question);
    void setAIActive(const PaneID& pane, bool active);
    // (Re)targets the pane's goal monitor at the session's goal file.
    void startGoalMonitor(const PaneID& pane, const QString& sessionID);

    // ---- The foreground poll ---------------------------------------------------------------------

    // One tick over the panes; answers whether any pane had a foreground job (the registry keeps
    // its background activity by it).
    bool pollForegroundProcesses(const std::vector<std::pair<PaneID, ForegroundPollPane*>>& panes);

    // ---- Panes leaving and arriving --------------------------------------------------------------

    // Everything the pane had, removed without callbacks (pruning).
    void forgetPane(const PaneID& pane);
    // Takes the pane out for a move: a waiting mark is reported as left, AI activity dropped quietly.
    PaneRecord detachPane(const PaneID& pane);
    // Takes in a pane moved from another window.
    void adoptPane(const PaneID& pane, const PaneRecord& record);

    // ---- Queries -----------------------------------------------------------------------------------

    std::optional<AgentRunState> lifecycleState(const PaneID& pane) const;
    bool isCooperativeAgent(const PaneID& pane) const;
    std::optional<QString> cooperativeStateOf(const PaneID& pane) const;
    double now() const { return clock_(); }

    // The tables, readable for diagnostics and tests.
    QSet<PaneID> aiActivePaneIDs;
    QSet<PaneID> awaitingInputPaneIDs;
    QHash<PaneID, double> awaitingInputSince;
    double awaitingInputTTL = defaultAwaitingInputTTL;
    QHash<PaneID, double> claudeForegroundSince;
    QSet<PaneID> pluginSuggestedPanes;
    double pluginSuggestMargin = defaultPluginSuggestMargin;
    QHash<PaneID, QString> cooperativeState;
    QHash<PaneID, AgentLifecycleDomain::AgentLifecycleMachine> lifecycleMachines;
    QHash<PaneID, bool> lifecycleForegroundBusy;
    QHash<PaneID, std::shared_ptr<AgentGoalFileMonitor>> goalMonitors;
    QHash<PaneID, QString> goalMonitorSession;
    // The session each pane's signals last named, while its program runs.
    QHash<PaneID, QString> agentSession;
    // A report held back until its time, per pane.
    QHash<PaneID, HeldReport> heldReports;
    // The agent the poll last saw in each pane's foreground and reported as the pane's kind.
    QHash<PaneID, QString> foregroundAgent;
    // When the user answered a pane's permission question, or stopped its working agent, until
    // the agent's next report.
    QHash<PaneID, double> typedDuringTurnAt;
    // When the pane's agent last reported its state.
    QHash<PaneID, double> lastReportAt;
    // The words of the permission question the pane's agent asks, while that is its last report.
    QHash<PaneID, QString> pendingQuestion;

private:
    void applySignal(const PaneID& pane, const QString& body, const AgentSignal& signal);
    // The pane's held report once its time has come.
    void releaseHeldReport(const PaneID& pane, double now);
    void finishedCheck(const PaneID& pane, const std::optional<QString>& previous);
    void record(const PaneID& pane, const QString& word) { cooperativeState.insert(pane, word); }
    void pollPane(const PaneID& pane, ForegroundPollPane& view, double now, bool& anyJob);
    void followAnswer(const PaneID& pane, const ForegroundPollPane& view, double now, bool typedSinceWait);

    SecondsClock clock_;
};

} // namespace Terminal
