/*
 * Routes what terminals, agents and the navigator report into the records a window keeps, and on
 * to the user. `install` hangs closures on their callbacks; these pass a report to the navigator,
 * the process store or the alerts in a fixed order. They share one weak pointer to the store, so
 * they may outlive it. When an agent's session comes back, the navigator supplies its stored facts
 * and `fillEmpty` merges them without overwriting what the pane already shows.
 */
#include "Kavrello/Wiring/TerminalReportWiring.h"

#include "AgentLifecycleDomain/AgentPrograms.h"
#include "AgentLifecycleDomain/AgentToolActivity.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Notifications/KavrelloToastCenter.h"

#include <QPointer>
#include <QTimer>

namespace Kavrello {

using TerminalDomain::TerminalPaneID;
using TerminalProcessDomain::AgentEnrichment;

// Runs on the record that `updateAgentEnrichment` is changing. A stored goal or diff that is empty
// is passed over, so the field stays unset; the other four are copied as they are, and a stored
// none leaves them unset.
void TerminalReportWiring::fillEmpty(AgentEnrichment& agent, const KavrelloAgentsNavigatorInterface::RestoredAgentContext& restored)
{
    // What the pane's record already shows stays: only empty fields take the stored facts.
    if (!agent.goal && restored.goal && !restored.goal->isEmpty())
        agent.goal = restored.goal;
    if (!agent.activeTask)
        agent.activeTask = restored.activeTask;
    if (!agent.closingSummary)
        agent.closingSummary = restored.closingSummary;
    if (!agent.work)
        agent.work = restored.work;
    if (!agent.diff && restored.diff && !restored.diff->isEmpty())
        agent.diff = restored.diff;
    if (!agent.lastTool)
        agent.lastTool = restored.lastTool;
}

void TerminalReportWiring::resumeRestoredSession(KavrelloStore& store, const TerminalPaneID& pane, const QString& kind)
{
    // The first agent seen in a restored pane is the one it was restored to resume, or none is.
    const auto resumed = store.takeResumedSession(pane);
    // A pane with nothing to resume, or where another agent shows up, ends here: no session id is
    // set and no stored fact merged.
    if (!resumed || resumed->first != agentKindFromProcessName(kind))
        return;
    const QString& session = resumed->second;
    // Codex reports nothing of a resumed session before its next prompt: what its context keeps
    // is the pane's until then.
    const auto restored = store.workspaceNavigator().setSessionId(session, pane);
    // The lambda borrows `restored`, so it must run before the call returns. Without stored facts
    // the record is left alone, yet the session is still resumed below, with no question.
    if (restored)
        store.terminalProcessStore().updateAgentEnrichment(pane, [&](AgentEnrichment& agent) { fillEmpty(agent, *restored); });
    // The question goes along only if `agentProgram` knows the agent, the agent keeps its turns
    // across runs and the stored context holds one; otherwise `resumeSession` gets none.
    const auto* program = AgentLifecycleDomain::agentProgram(rawValue(resumed->first));
    const bool asksAgain = program && program->keepsTurnsAcrossRuns && restored && restored->question;
    store.terminalProcesses().agents.resumeSession(pane, session, asksAgain ? restored->question : std::nullopt);
}

void TerminalReportWiring::install(KavrelloStore& store, CommandAgentAlerts::Delivery delivery)
{
    // One guard shared by every closure.
    const auto weak = std::make_shared<const QPointer<KavrelloStore>>(&store);
    const auto alerts = std::make_shared<CommandAgentAlerts>(store, std::move(delivery));
    Terminal::TerminalProcesses& terminals = store.terminalProcesses();
    auto& agents = terminals.agents.callbacks;
    // Each closure takes the store again for every receiver it calls.
    auto with = [weak](auto&& body) {
        // A receiver may bring about the store's deletion. The pointer is then null at the next
        // `with`, and the closure's remaining steps are skipped instead of touching a dead object.
        if (*weak)
            body(**weak);
    };

    terminals.onCommandFinished = [with, alerts](const TerminalPaneID& pane, std::int64_t seconds, std::optional<std::int64_t> status,
                                      const QString& command) {
        // A missing status is recorded as 0, just as a reported 0 is. The alert comes last because
        // it reads its facts from the store at each report, and should find the command already
        // recorded as finished.
        with([&](KavrelloStore& s) { s.terminalProcessStore().commandFinished(pane, status.value_or(0)); });
        with([&](KavrelloStore& s) { s.workspaceNavigator().noteCommandFinished(pane); });
        with([&](KavrelloStore&) { alerts->commandFinished(pane, seconds, command); });
    };
    store.onPaneAgentFinished = [with, alerts](const TerminalPaneID& pane) {
        with([&](KavrelloStore&) { alerts->agentFinishedFromState(pane); });
    };
    terminals.onBell = [with, alerts](const TerminalPaneID& pane) { with([&](KavrelloStore&) { alerts->bell(pane); }); };
    // Goes straight to the toast centre, without the store's guard or the checks of the alerts, so
    // a pane being in view does not hold it back here.
    terminals.onLinkOpenFailed = [](const TerminalPaneID&, const QString&, const QString& reason) {
        Notifications::KavrelloToastCenter::shared().notify(QStringLiteral("Could not open the link"), reason,
            QStringLiteral("triangle-alert"), Notifications::KavrelloToastCenter::attentionTint(), nullptr);
    };
    terminals.onTerminalNotification = [with, alerts](const TerminalPaneID& pane, const QString& title, const QString& body) {
        with([&](KavrelloStore&) { alerts->terminalNotification(pane, title, body); });
    };
    agents.onAgentAwaiting = [with, alerts](const TerminalPaneID& pane, const QString& detail) {
        with([&](KavrelloStore& s) { s.workspaceNavigator().setLastDetail(detail, pane); });
        with([&](KavrelloStore&) { alerts->needsInput(pane, detail); });
    };
    agents.onAgentFinished = [with, alerts](const TerminalPaneID& pane) { with([&](KavrelloStore&) { alerts->agentFinished(pane); }); };
    agents.onCooperativeSignal = [with](const TerminalPaneID& pane) {
        with([&](KavrelloStore& s) { s.noteCooperativeSignal(pane); });
        with([&](KavrelloStore& s) { s.workspaceNavigator().forgetKind(pane); });
    };
    agents.onAgentGoal = [with](const TerminalPaneID& pane, const QString& goal) {
        with([&](KavrelloStore& s) { s.workspaceNavigator().setGoal(goal, pane); });
        with([&](KavrelloStore& s) { s.terminalProcessStore().recordAgentGoal(pane, goal); });
    };
    agents.onAgentKind = [with](const TerminalPaneID& pane, const QString& kind) {
        with([&](KavrelloStore& s) { s.workspaceNavigator().declareKind(kind, pane); });
        with([&](KavrelloStore& s) { s.terminalProcessStore().setAgentRole(pane, kind); });
        // Comes last: the navigator and the process store have been told the agent's kind before
        // its old session id and stored facts are applied.
        with([&](KavrelloStore& s) { resumeRestoredSession(s, pane, kind); });
    };
    agents.onAgentBranch = [with](const TerminalPaneID& pane, const QString& branch) {
        with([&](KavrelloStore& s) { s.workspaceNavigator().noteBranch(branch, pane); });
    };
    agents.onAgentEditRoot = [with](const TerminalPaneID& pane, const QString& path) {
        with([&](KavrelloStore& s) { s.workspaceNavigator().noteEditRoot(path, pane); });
    };
    agents.onAgentTool = [with](const TerminalPaneID& pane, const QString& tool, const std::optional<QString>& target) {
        with([&](KavrelloStore& s) { s.workspaceNavigator().recordTool(tool, target, pane); });
        with([&](KavrelloStore& s) {
            // The navigator gets the tool's name as reported, the pane's record its mapped kind
            // and the time of the terminals' clock. Once set, this value wins over a stored one in
            // `fillEmpty`.
            const AgentLifecycleDomain::AgentToolActivity activity { AgentLifecycleDomain::AgentToolKind::fromToolName(tool), target,
                s.terminalProcesses().clock() };
            s.terminalProcessStore().updateAgentEnrichment(pane, [&](AgentEnrichment& agent) { agent.lastTool = activity; });
        });
    };
    agents.onAgentClosingSummary = [with](const TerminalPaneID& pane, const QString& summary) {
        with([&](KavrelloStore& s) { s.workspaceNavigator().setClosingSummary(summary, pane); });
        with([&](KavrelloStore& s) {
            s.terminalProcessStore().updateAgentEnrichment(pane, [&](AgentEnrichment& agent) { agent.closingSummary = summary; });
        });
    };
    agents.onAgentActiveTask = [weak](const TerminalPaneID& pane, const QString& task) {
        // Applied in a later turn of the event loop, as the navigator's own bookkeeping is.
        if (!*weak)
            return;
        // The callback's references do not last until then, so pane and task are copied. With the
        // store as context object, Qt drops the call if the store is destroyed first; the second
        // check inside covers a deletion caused by `setActiveTask`. Reports applied directly in
        // the same turn take effect before this one.
        QTimer::singleShot(0, weak->data(), [weak, pane, task] {
            if (*weak)
                (*weak)->workspaceNavigator().setActiveTask(task, pane);
            if (*weak)
                (*weak)->terminalProcessStore().updateAgentEnrichment(pane, [&](AgentEnrichment& agent) { agent.activeTask = task; });
        });
    };
    agents.onAgentSessionId = [with](const TerminalPaneID& pane, const QString& sessionID) {
        with([&](KavrelloStore& s) {
            // The same merge as in `resumeRestoredSession`, but nothing goes to `resumeSession`
            // here. When there are no stored facts the record stays unchanged.
            const auto restored = s.workspaceNavigator().setSessionId(sessionID, pane);
            if (restored)
                s.terminalProcessStore().updateAgentEnrichment(pane, [&](AgentEnrichment& agent) { fillEmpty(agent, *restored); });
        });
    };
    agents.onAgentSessionReset = [with](const TerminalPaneID& pane) {
        with([&](KavrelloStore& s) { s.workspaceNavigator().resetAgentContext(pane); });
    };
    agents.onAgentPluginMissing = [with](const TerminalPaneID& pane) { with([&](KavrelloStore& s) { s.handleAgentPluginMissing(pane); }); };
    agents.onAgentLifecycleChanged = [with](const TerminalPaneID& pane, const AgentLifecycleDomain::AgentRunState& state) {
        with([&](KavrelloStore& s) { s.agentLifecycleChanged(pane, state); });
        with([&](KavrelloStore& s) { s.terminalProcessStore().updateAgentState(pane, state); });
    };
    terminals.onPanesRemoved = [with](const QSet<TerminalPaneID>& panes) {
        // These three each keep facts by pane, so a removed pane has to be dropped from all of
        // them.
        with([&](KavrelloStore& s) { s.workspaceNavigator().forgetPanes(panes); });
        with([&](KavrelloStore& s) { s.forgetLifecycleStates(panes); });
        with([&](KavrelloStore& s) { s.terminalProcessStore().removeProcesses(panes); });
    };
    // From here the navigator's own findings flow back to the process store. The closures capture
    // the guard, not this reference.
    KavrelloAgentsNavigatorInterface& navigator = store.workspaceNavigator();
    navigator.onWorktreeBranchChanged = [with](const TerminalPaneID& pane) {
        with([&](KavrelloStore& s) { s.terminalProcessStore().refreshBranch(pane); });
    };
    navigator.onDiffStatsComputed = [with](const TerminalPaneID& pane, const std::optional<AgentLifecycleDomain::DiffStats>& stats) {
        with([&](KavrelloStore& s) { s.terminalProcessStore().updateDiffStats(pane, stats); });
    };
    navigator.onWorkResolved = [with](const TerminalPaneID& pane, const std::optional<AgentLifecycleDomain::AgentWork>& work) {
        // Assigned even when none, so work that no longer resolves is cleared from the record, and
        // a later `fillEmpty` may set it again from stored facts.
        with([&](KavrelloStore& s) { s.terminalProcessStore().updateAgentEnrichment(pane, [&](AgentEnrichment& agent) { agent.work = work; }); });
    };
    terminals.onCommandStarted = [with](const TerminalPaneID& pane, const QString& command) {
        with([&](KavrelloStore& s) { s.terminalProcessStore().commandStarted(pane, command); });
        with([&](KavrelloStore& s) {
            // The refresh depends on what `clearFinished` returns, so not every command that
            // starts has to cause one.
            if (s.workspaceNavigator().clearFinished(pane))
                s.workspaceNavigator().scheduleRefresh();
        });
    };
}

} // namespace Kavrello
