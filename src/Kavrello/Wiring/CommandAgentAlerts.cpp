/*
 * Turns terminal and agent events into alerts, or drops them. An event method checks its setting
 * first, and those that pass hand a title and a body to deliver(), which picks a toast in the
 * window or a desktop notification. Four of the methods skip panes with a cooperative agent, which
 * leaves such panes to needsInput and agentFinished. What is known of a pane comes through the
 * functions in PaneFacts and the effects go out through Delivery, so either can be supplied from
 * outside; the first constructor fills the facts from a store.
 */
#include "Kavrello/Wiring/CommandAgentAlerts.h"

#include "Kavrello/Agents/AgentKind.h"
#include "Kavrello/Panes/TerminalProcessStore.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Notifications/KavrelloSystemNotifier.h"
#include "Notifications/KavrelloToastCenter.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"

#include <QGuiApplication>

namespace Kavrello {

using TerminalDomain::TerminalPaneID;

// Delegates with empty facts, so the other constructor completes the delivery, and then fills the
// facts in.
CommandAgentAlerts::CommandAgentAlerts(KavrelloStore& store, Delivery delivery)
    : CommandAgentAlerts(PaneFacts {}, std::move(delivery))
{
    // The lambdas share one QPointer, which becomes null when the store is deleted. Copies of
    // reveal travel with toasts and may be called after that; they then do nothing.
    const auto weak = std::make_shared<const QPointer<KavrelloStore>>(&store);
    facts_.context = [weak](const PaneID& pane) -> std::optional<PaneContext> {
        if (!*weak)
            return std::nullopt;
        const auto context = (*weak)->paneAlertContext(pane);
        if (!context)
            return std::nullopt;
        return PaneContext { context->workspaceName, context->isInView };
    };
    facts_.isCooperative = [weak](const PaneID& pane) { return *weak && (*weak)->terminalProcesses().isCooperativeAgent(pane); };
    facts_.agentName = [weak](const PaneID& pane) -> std::optional<QString> {
        if (!*weak)
            return std::nullopt;
        // The kind the agent declared or its command showed, else the program in the foreground.
        const auto record = (*weak)->terminalProcessStore().processes().constFind(pane);
        // The name in the pane's record is tried first, and the foreground program only while the
        // kind is still unknown. A record that gives plainTerminal therefore ends the search
        // without a name, whatever runs in the foreground.
        AgentKind kind = AgentKind::unknown;
        if (record != (*weak)->terminalProcessStore().processes().constEnd())
            kind = detectAgentKind(record->role.agentName());
        if (kind == AgentKind::unknown)
            kind = detectAgentKind((*weak)->terminalProcesses().foregroundProcessName(pane));
        if (kind == AgentKind::unknown || kind == AgentKind::plainTerminal)
            return std::nullopt;
        return displayName(kind);
    };
    facts_.command = [weak](const PaneID& pane) -> std::optional<QString> {
        if (!*weak)
            return std::nullopt;
        const auto record = (*weak)->terminalProcessStore().processes().constFind(pane);
        if (record == (*weak)->terminalProcessStore().processes().constEnd())
            return std::nullopt;
        // The command of the current phase comes first; without one the last command serves, so a
        // pane can still be named after its command has ended.
        if (auto command = record->phase.command())
            return command;
        return record->lastCommand;
    };
    facts_.branch = [weak](const PaneID& pane) -> std::optional<QString> {
        return *weak ? (*weak)->workspaceNavigator().branchName(pane) : std::nullopt;
    };
    facts_.closingSummary = [weak](const PaneID& pane) -> std::optional<QString> {
        return *weak ? (*weak)->workspaceNavigator().closingSummary(pane) : std::nullopt;
    };
    facts_.reveal = [weak](const PaneID& pane) {
        if (*weak)
            (*weak)->revealTerminalPane(pane);
    };
}

CommandAgentAlerts::CommandAgentAlerts(PaneFacts facts, Delivery delivery)
    : facts_(std::move(facts))
    , delivery_(std::move(delivery))
{
    // Empty delivery functions are replaced here, so the rest of the class calls these three
    // without checking them. The functions in facts_ get no defaults and are checked at each use.
    if (!delivery_.isApplicationActive)
        delivery_.isApplicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    if (!delivery_.toast)
        delivery_.toast = [](const QString& title, const QString& detail, AlertMark mark, std::function<void()> onTap) {
            using Notifications::KavrelloToastCenter;
            const bool attention = mark == AlertMark::needsAttention;
            KavrelloToastCenter::shared().notify(title, detail, attention ? KavrelloToastCenter::attentionIcon : KavrelloToastCenter::finishedIcon,
                attention ? KavrelloToastCenter::attentionTint() : KavrelloToastCenter::finishedTint(), std::move(onTap));
        };
    if (!delivery_.notify)
        delivery_.notify = [](const QString& title, const QString& body, const QString& paneID, std::function<void()> undelivered) {
            Notifications::KavrelloSystemNotifier::shared().post(title, body, paneID, std::move(undelivered));
        };
}

Settings::SettingsStore& CommandAgentAlerts::settings() const
{
    // Without settings of its own the delivery falls back to the standard store, looked up on each
    // call.
    return delivery_.settings ? *delivery_.settings : Settings::SettingsStore::standard();
}

bool CommandAgentAlerts::setting(const QString& key) const
{
    // Only a stored false turns an alert off; a value of another kind counts as absent.
    return settings().boolValue(key, true);
}

std::optional<CommandAgentAlerts::Context> CommandAgentAlerts::gate(const TerminalPaneID& pane) const
{
    const auto context = facts_.context ? facts_.context(pane) : std::nullopt;
    if (!context)
        return std::nullopt;
    // Both conditions must hold for silence: a pane in view still alerts while the application is
    // in the background, and so does an out-of-view pane while it is active. An empty result tells
    // the caller to drop the alert.
    if (context->isInView && delivery_.isApplicationActive())
        return std::nullopt;
    return context;
}

bool CommandAgentAlerts::isCooperative(const TerminalPaneID& pane) const
{
    return facts_.isCooperative && facts_.isCooperative(pane);
}

QString CommandAgentAlerts::agentName(const TerminalPaneID& pane, const QString& fallback) const
{
    // Never the executable: "node" or "bash" says nothing of what runs.
    for (const auto& fact : { facts_.agentName, facts_.command }) {
        // The agent's name is tried before the command, and a fact that is unset, absent or only
        // spaces passes to the next. With no known agent and the command " make test ", the result
        // is "make test"; with neither, it is the fallback.
        if (const auto name = fact ? fact(pane) : std::nullopt; name && !name->trimmed().isEmpty())
            return name->trimmed();
    }
    return fallback;
}

QString CommandAgentAlerts::label(const TerminalPaneID& pane, const Context& context) const
{
    // An empty branch name counts as none, and the workspace name stands in for it.
    if (const auto branch = facts_.branch ? facts_.branch(pane) : std::nullopt; branch && !branch->isEmpty())
        return QStringLiteral("\u2387 ") + *branch;
    return context.workspaceName;
}

void CommandAgentAlerts::deliver(const TerminalPaneID& pane, const QString& title, const QString& body, AlertMark mark) const
{
    // Copies: a notification's fallback may run after the window's alerts are gone.
    const auto toast = [toast = delivery_.toast, reveal = facts_.reveal, pane, title, body, mark] {
        // The tap handler takes its own copies of reveal and the pane, because the toast can be
        // tapped long after this call has returned.
        toast(title, body, mark, [reveal, pane] {
            if (reveal)
                reveal(pane);
        });
    };
    // An active application gets the toast alone. Otherwise the notifier is tried, with the same
    // toast handed over as its fallback.
    if (delivery_.isApplicationActive()) {
        toast();
        return;
    }
    // Without a desktop to show it, an alert raised in the background waits in the window.
    delivery_.notify(title, body, pane.rawValue, toast);
}

void CommandAgentAlerts::commandFinished(const TerminalPaneID& pane, std::int64_t durationSeconds, const QString& command)
{
    if (!setting(Settings::SettingsKeys::terminalCommandFinishedAlerts.key()))
        return;
    const qint64 threshold = settings().intValue(Settings::SettingsKeys::terminalNotifyThresholdSeconds.key(), 10);
    // A threshold of zero or less turns these alerts off. The limit itself counts: with the
    // default of 10, a command of 10 seconds alerts and one of 9 does not.
    if (threshold <= 0 || durationSeconds < threshold || isCooperative(pane))
        return;
    const auto context = gate(pane);
    if (!context)
        return;
    // A command "make" of 42 seconds in the workspace "Shop" reads "make — 42s · Shop".
    deliver(pane, QStringLiteral("Command finished"),
        command + QStringLiteral(" \u2014 ") + QString::number(durationSeconds) + QStringLiteral("s \u00B7 ") + context->workspaceName);
}

void CommandAgentAlerts::agentFinishedFromState(const TerminalPaneID& pane)
{
    if (!setting(Settings::SettingsKeys::terminalAiFinishedAlerts.key()) || isCooperative(pane))
        return;
    if (const auto context = gate(pane))
        deliver(pane, QStringLiteral("Agent finished"), context->workspaceName);
}

void CommandAgentAlerts::bell(const TerminalPaneID& pane)
{
    // The bell shares the setting for finished agents, so turning that off silences both.
    if (!setting(Settings::SettingsKeys::terminalAiFinishedAlerts.key()) || isCooperative(pane))
        return;
    if (const auto context = gate(pane))
        deliver(pane, agentName(pane, QStringLiteral("Agent")), context->workspaceName);
}

void CommandAgentAlerts::terminalNotification(const TerminalPaneID& pane, const QString& title, const QString& body)
{
    if (!setting(Settings::SettingsKeys::terminalAiFinishedAlerts.key()) || isCooperative(pane))
        return;
    // Asks for the context directly instead of through gate(), so the alert appears even when the
    // pane is in view, and an unknown pane is called "Terminal" rather than dropped.
    const auto context = facts_.context ? facts_.context(pane) : std::nullopt;
    const QString workspace = context ? context->workspaceName : QStringLiteral("Terminal");
    // The workspace fills whichever part is missing. In "Shop", a body "done" without a title
    // gives "Shop" and "done · Shop"; a title "Build" without a body gives "Build" and "Shop";
    // with both present, they stay as they are.
    const QString shownTitle = title.isEmpty() ? workspace : title;
    QString shownBody = body;
    if (body.isEmpty())
        shownBody = workspace;
    else if (title.isEmpty())
        shownBody = body + QStringLiteral(" \u00B7 ") + workspace;
    deliver(pane, shownTitle, shownBody);
}

void CommandAgentAlerts::needsInput(const TerminalPaneID& pane, const QString& detail)
{
    // There is no cooperative check here or in agentFinished, unlike in the other event methods.
    if (!setting(Settings::SettingsKeys::terminalAiFinishedAlerts.key()))
        return;
    const auto context = gate(pane);
    if (!context)
        return;
    // The label follows the detail, so requests from several panes can be told apart by branch or
    // workspace.
    const QString body = (detail.isEmpty() ? QStringLiteral("Needs your input") : detail) + QStringLiteral(" \u00B7 ") + label(pane, *context);
    deliver(pane, agentName(pane, QStringLiteral("Claude")), body, AlertMark::needsAttention);
}

void CommandAgentAlerts::agentFinished(const TerminalPaneID& pane)
{
    if (!setting(Settings::SettingsKeys::terminalAiFinishedAlerts.key()))
        return;
    const auto context = gate(pane);
    if (!context)
        return;
    const auto summary = facts_.closingSummary ? facts_.closingSummary(pane) : std::nullopt;
    QString body;
    if (!summary || summary->isEmpty())
        body = QStringLiteral("Finished \u00B7 ") + label(pane, *context);
    else if (summary->endsWith(u'?') || summary->endsWith(QChar(0xFF1F)))
        body = *summary;
    else
        body = *summary + QStringLiteral(" \u00B7 ") + label(pane, *context);
    deliver(pane, agentName(pane, QStringLiteral("Claude")), body);
}

} // namespace Kavrello
