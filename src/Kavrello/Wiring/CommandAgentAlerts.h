#pragma once

#include "TerminalDomain/TerminalPaneID.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace Settings {
class SettingsStore;
}

namespace Kavrello {

class KavrelloStore;

// The mark a toast carries: a check for what finished, or the pane header's needs-attention hand
// for what waits for the user.
enum class AlertMark { finished, needsAttention };

// How alerts reach the user; empty members use the toast centre, the system notifier and the
// application state.
struct AlertDelivery {
    std::function<bool()> isApplicationActive;
    std::function<void(const QString& title, const QString& detail, AlertMark mark, std::function<void()> onTap)> toast;
    // `undelivered` runs when the desktop could not show the notification.
    std::function<void(const QString& title, const QString& body, const QString& paneID, std::function<void()> undelivered)> notify;
    // The application's settings when null.
    Settings::SettingsStore* settings = nullptr;
};

// Tells the user when something in a pane of the window wants attention: a long command
// finished, an agent finished or needs input, a bell, a notification a program sent. A toast
// while the application is active, a system notification otherwise (a toast all the same when the
// desktop cannot show one); choosing either reveals the pane. Held back while the pane is in view of the active application (except notifications a
// program sends itself). A toast is titled by the agent's name, or the command the pane runs,
// never by an executable ("Node", "Bash"); a workspace is named as the window shows it. Settings
// are read at each report. Main thread only.
class CommandAgentAlerts {
public:
    using Delivery = AlertDelivery;
    using PaneID = TerminalDomain::TerminalPaneID;

    struct PaneContext {
        // The name the window shows for the pane's workspace.
        QString workspaceName;
        bool isInView = false;
    };

    // What the alerts read of the window at each report.
    struct PaneFacts {
        // None when no workspace of the window holds the pane.
        std::function<std::optional<PaneContext>(const PaneID&)> context;
        std::function<bool(const PaneID&)> isCooperative;
        // The name of the coding agent that runs in the pane ("Claude", "Codex"), none when none is known.
        std::function<std::optional<QString>(const PaneID&)> agentName;
        // The command line the pane runs, or ran last, as its shell reported it.
        std::function<std::optional<QString>(const PaneID&)> command;
        std::function<std::optional<QString>(const PaneID&)> branch;
        std::function<std::optional<QString>(const PaneID&)> closingSummary;
        std::function<void(const PaneID&)> reveal;
    };

    // Facts from the window's store (held weakly).
    CommandAgentAlerts(KavrelloStore& store, Delivery delivery = {});
    CommandAgentAlerts(PaneFacts facts, Delivery delivery = {});

    void commandFinished(const TerminalDomain::TerminalPaneID& pane, std::int64_t durationSeconds, const QString& command);
    void agentFinishedFromState(const TerminalDomain::TerminalPaneID& pane);
    void bell(const TerminalDomain::TerminalPaneID& pane);
    void terminalNotification(const TerminalDomain::TerminalPaneID& pane, const QString& title, const QString& body);
    void needsInput(const TerminalDomain::TerminalPaneID& pane, const QString& detail);
    void agentFinished(const TerminalDomain::TerminalPaneID& pane);

private:
    using Context = PaneContext;
    bool setting(const QString& key) const;
    // Steps 2 and 3 of the common gate: the pane's area, unless in view of the active application.
    std::optional<Context> gate(const TerminalDomain::TerminalPaneID& pane) const;
    bool isCooperative(const TerminalDomain::TerminalPaneID& pane) const;
    // The agent's name, else the pane's command, else the fallback.
    QString agentName(const TerminalDomain::TerminalPaneID& pane, const QString& fallback) const;
    QString label(const TerminalDomain::TerminalPaneID& pane, const Context& context) const;
    void deliver(const TerminalDomain::TerminalPaneID& pane, const QString& title, const QString& body,
        AlertMark mark = AlertMark::finished) const;
    Settings::SettingsStore& settings() const;

    PaneFacts facts_;
    Delivery delivery_;
};

} // namespace Kavrello
