#include "Kavrello/Wiring/CommandAgentAlerts.h"

#include "Settings/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using PaneID = TerminalDomain::TerminalPaneID;

// One pane of a workspace "Moon Base", facts and delivery recorded.
struct AlertsFixture {
    // Fields are built in this order: the folder has to exist before the settings take a path
    // inside it.
    QTemporaryDir folder;
    Settings::SettingsStore settings { folder.filePath(QStringLiteral("settings.json")) };
    bool active = true;
    bool inView = false;
    // When false, the context callback has no answer, as for a pane that belongs to no workspace.
    bool held = true;
    bool cooperative = false;
    // The desktop shows no notification.
    bool notificationFails = false;
    std::optional<QString> agent;
    std::optional<QString> command;
    std::optional<QString> branch;
    std::optional<QString> summary;
    QStringList delivered;
    QList<PaneID> revealed;
    // The action of the latest toast, kept so that a test can play the user's tap.
    std::function<void()> lastTap;
    // Has to stay last: its callbacks capture this and the address of settings, so the fields they
    // use are built first and destroyed after it. For the same reason a fixture must not be copied
    // or moved, or the callbacks would still point at the old one.
    CommandAgentAlerts alerts { facts(), delivery() };

    CommandAgentAlerts::PaneFacts facts()
    {
        CommandAgentAlerts::PaneFacts facts;
        facts.context = [this](const PaneID&) -> std::optional<CommandAgentAlerts::PaneContext> {
            if (!held)
                return std::nullopt;
            // Built anew on each call, so a change to inView counts from the next report on.
            return CommandAgentAlerts::PaneContext { QStringLiteral("Moon Base"), inView };
        };
        facts.isCooperative = [this](const PaneID&) { return cooperative; };
        facts.agentName = [this](const PaneID&) { return agent; };
        facts.command = [this](const PaneID&) { return command; };
        facts.branch = [this](const PaneID&) { return branch; };
        facts.closingSummary = [this](const PaneID&) { return summary; };
        facts.reveal = [this](const PaneID& pane) { revealed.append(pane); };
        return facts;
    }

    CommandAgentAlerts::Delivery delivery()
    {
        CommandAgentAlerts::Delivery delivery;
        delivery.isApplicationActive = [this] { return active; };
        // The mark goes into the text as a prefix, so the string comparison checks it together
        // with the title and detail.
        delivery.toast = [this](const QString& title, const QString& detail, AlertMark mark, std::function<void()> onTap) {
            // A toast that waits for the user shows the hand, any other the check.
            delivered.append(QString::fromLatin1(mark == AlertMark::needsAttention ? "toast hand|" : "toast|") + title + u'|' + detail);
            lastTap = std::move(onTap);
        };
        // The attempt is recorded even when it fails. undelivered runs before this returns, so a
        // fallback toast stands directly behind its notification in the list.
        delivery.notify = [this](const QString& title, const QString& body, const QString& pane, std::function<void()> undelivered) {
            delivered.append(QStringLiteral("notify|") + title + u'|' + body + u'|' + pane);
            if (notificationFails)
                undelivered();
        };
        delivery.settings = &settings;
        return delivery;
    }
};

// Its text is the last part of the recorded notifications, as in "|P"; toasts carry no pane.
const PaneID pane { QStringLiteral("P") };

// The six reports, each raised once.
QStringList raiseAll(AlertsFixture& f)
{
    // Drops what earlier calls recorded, so the result holds these six reports alone. Their order
    // is the order of the expected lists.
    f.delivered.clear();
    // 42 seconds is well over the default threshold of 10, so only settings, focus or the pane's
    // state can hold this report back.
    f.alerts.commandFinished(pane, 42, QStringLiteral("make"));
    f.alerts.agentFinishedFromState(pane);
    f.alerts.bell(pane);
    // With an empty title, the workspace's name becomes the title and also follows the text: "Moon
    // Base" and "Build done · Moon Base".
    f.alerts.terminalNotification(pane, QString(), QStringLiteral("Build done"));
    // An empty message gives the standard wording, "Needs your input".
    f.alerts.needsInput(pane, QString());
    f.alerts.agentFinished(pane);
    return f.delivered;
}

TEST(CommandAgentAlerts, SixReportsBySettingsFocusAndActivity)
{
    const QString body = QStringLiteral("make \u2014 42s \u00B7 Moon Base");
    struct Case {
        const char* name;
        // Runs on a finished fixture. An empty function leaves the defaults: application active,
        // pane out of view, workspace known.
        std::function<void(AlertsFixture&)> setUp;
        QStringList expected;
    };
    const std::vector<Case> cases {
        { "active, out of view: six toasts", [](AlertsFixture&) {},
            { "toast|Command finished|" + body, "toast|Agent finished|Moon Base", "toast|Agent|Moon Base",
                "toast|Moon Base|Build done \u00B7 Moon Base", "toast hand|Claude|Needs your input \u00B7 Moon Base",
                "toast|Claude|Finished \u00B7 Moon Base" } },
        { "in view of the active application: only the program's own notification",
            [](AlertsFixture& f) { f.inView = true; }, { "toast|Moon Base|Build done \u00B7 Moon Base" } },
        { "in view but in the background: system notifications", [](AlertsFixture& f) {
             // Being in view silences reports only while the application is active. With both
             // fields changed, all six go out, as notifications.
             f.inView = true;
             f.active = false;
         },
            { "notify|Command finished|" + body + "|P", "notify|Agent finished|Moon Base|P", "notify|Agent|Moon Base|P",
                "notify|Moon Base|Build done \u00B7 Moon Base|P", "notify|Claude|Needs your input \u00B7 Moon Base|P",
                "notify|Claude|Finished \u00B7 Moon Base|P" } },
        { "in the background without a desktop to show notifications: toasts after all", [](AlertsFixture& f) {
             // Each of the six is tried as a notification first and then shown as a toast, so
             // twelve entries are expected. The hand mark survives the detour for the report that
             // needs input.
             f.active = false;
             f.notificationFails = true;
         },
            { "notify|Command finished|" + body + "|P", "toast|Command finished|" + body, "notify|Agent finished|Moon Base|P",
                "toast|Agent finished|Moon Base", "notify|Agent|Moon Base|P", "toast|Agent|Moon Base",
                "notify|Moon Base|Build done \u00B7 Moon Base|P", "toast|Moon Base|Build done \u00B7 Moon Base",
                "notify|Claude|Needs your input \u00B7 Moon Base|P", "toast hand|Claude|Needs your input \u00B7 Moon Base",
                "notify|Claude|Finished \u00B7 Moon Base|P", "toast|Claude|Finished \u00B7 Moon Base" } },
        { "command alerts off", [](AlertsFixture& f) { f.settings.setBool(QStringLiteral("tolva.terminal.commandFinishedAlerts"), false); },
            { "toast|Agent finished|Moon Base", "toast|Agent|Moon Base", "toast|Moon Base|Build done \u00B7 Moon Base",
                "toast hand|Claude|Needs your input \u00B7 Moon Base", "toast|Claude|Finished \u00B7 Moon Base" } },
        { "agent alerts off", [](AlertsFixture& f) { f.settings.setBool(QStringLiteral("tolva.terminal.aiFinishedAlerts"), false); },
            { "toast|Command finished|" + body } },
        { "threshold 0 turns command alerts off", [](AlertsFixture& f) { f.settings.setInt(QStringLiteral("tolva.terminal.notifyThresholdSeconds"), 0); },
            { "toast|Agent finished|Moon Base", "toast|Agent|Moon Base", "toast|Moon Base|Build done \u00B7 Moon Base",
                "toast hand|Claude|Needs your input \u00B7 Moon Base", "toast|Claude|Finished \u00B7 Moon Base" } },
        { "a cooperative pane: only the agent's own reports", [](AlertsFixture& f) { f.cooperative = true; },
            { "toast hand|Claude|Needs your input \u00B7 Moon Base", "toast|Claude|Finished \u00B7 Moon Base" } },
        { "no workspace holds the pane: only the notification, as Terminal", [](AlertsFixture& f) { f.held = false; },
            { "toast|Terminal|Build done \u00B7 Terminal" } },
        { "a named agent, a branch and a question", [](AlertsFixture& f) {
             // The agent's name wins over the pane's command, so "codex --full-auto" appears
             // nowhere. The name is used by the bell and the agent's own two reports, while "Agent
             // finished" keeps its fixed title.
             f.agent = QStringLiteral("Codex");
             f.command = QStringLiteral("codex --full-auto");
             // The branch takes the workspace's place after "Needs your input"; the other lines
             // keep "Moon Base".
             f.branch = QStringLiteral("main");
             f.summary = QStringLiteral("Shall I push\uFF1F");
         },
            { "toast|Command finished|" + body, "toast|Agent finished|Moon Base", "toast|Codex|Moon Base",
                "toast|Moon Base|Build done \u00B7 Moon Base", "toast hand|Codex|Needs your input \u00B7 \u2387 main", "toast|Codex|Shall I push\uFF1F" } },
        { "no agent known: the pane's command names it", [](AlertsFixture& f) { f.command = QStringLiteral("make test"); },
            { "toast|Command finished|" + body, "toast|Agent finished|Moon Base", "toast|make test|Moon Base",
                "toast|Moon Base|Build done \u00B7 Moon Base", "toast hand|make test|Needs your input \u00B7 Moon Base",
                "toast|make test|Finished \u00B7 Moon Base" } },
    };
    for (const Case& each : cases) {
        // A new fixture, with its own settings file, for each case keeps one case's settings out
        // of the next.
        AlertsFixture f;
        each.setUp(f);
        // The lists have to agree in order as well as content, so an extra alert or one in the
        // wrong place fails too.
        EXPECT_EQ(raiseAll(f), each.expected) << each.name;
    }
}

TEST(CommandAgentAlerts, CommandThresholdAndTexts)
{
    AlertsFixture f;
    f.alerts.commandFinished(pane, 9, QStringLiteral("sleep 9"));
    EXPECT_TRUE(f.delivered.isEmpty()) << "under the default 10 s";
    // The threshold itself counts: 10 seconds is reported where 9 was not.
    f.alerts.commandFinished(pane, 10, QStringLiteral("sleep 10"));
    EXPECT_EQ(f.delivered.size(), 1);
    // The same alerts object picks up the new value, so the threshold is read again for each
    // finished command.
    f.settings.setInt(QStringLiteral("tolva.terminal.notifyThresholdSeconds"), 1);
    f.alerts.commandFinished(pane, 1, QStringLiteral("true"));
    EXPECT_EQ(f.delivered.size(), 2);
    // A threshold that is not a whole number means 10 seconds.
    f.settings.setDouble(QStringLiteral("tolva.terminal.notifyThresholdSeconds"), 2.5);
    // 5 seconds would pass a threshold of 2.5, and also one cut down to 2. The count staying at 2
    // shows that 10 is in force.
    f.alerts.commandFinished(pane, 5, QStringLiteral("x"));
    EXPECT_EQ(f.delivered.size(), 2);

    // Choosing the toast reveals the pane.
    ASSERT_TRUE(bool(f.lastTap));
    // This is the toast of the one-second command, the last one delivered; the reports held back
    // since then left lastTap alone.
    f.lastTap();
    EXPECT_EQ(f.revealed, QList<PaneID> { pane });

    f.delivered.clear();
    // With neither title nor text, the workspace's name fills both parts, without a dot between.
    f.alerts.terminalNotification(pane, QString(), QString());
    // A title of its own keeps the workspace out altogether: the text stays "All green" with
    // nothing added.
    f.alerts.terminalNotification(pane, QStringLiteral("Done"), QStringLiteral("All green"));
    // Unlike the question in the table, this statement is followed by the workspace's name.
    f.summary = QStringLiteral("Pushed the fix");
    f.alerts.agentFinished(pane);
    EXPECT_EQ(f.delivered, (QStringList { "toast|Moon Base|Moon Base", "toast|Done|All green", "toast|Claude|Pushed the fix \u00B7 Moon Base" }));
}

} // namespace
} // namespace Kavrello
