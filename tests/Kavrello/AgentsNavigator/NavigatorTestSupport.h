/*
 * Surrounds a WorkspaceNavigatorStore with things the test controls and records what the store
 * sends out. A test fills `panes` with what the window shows and `terminals` with what runs there,
 * then has the store rebuild, directly or by moving `timers`. It reads the result from the store
 * or from the recorded events, renames and reveals. Pane list and terminal facts are joined by the
 * pane's id alone, so either may name a pane the other lacks. The timers, the wall clock and the
 * terminals' clock move independently: a test that needs them in step has to move each one.
 */
#pragma once

// A navigator store over fake terminals, timers the test moves, a settings file, a context store
// and a telemetry recorder, all in a temporary folder.
#include "../../EventLoopTestSupport.h"
#include "../../FakeTimerSource.h"

#include "Kavrello/Agents/AgentSessionPersistenceStore.h"
#include "Kavrello/AgentsNavigator/WorkspaceNavigatorStore.h"
#include "Settings/SettingsStore.h"
#include "Settings/Telemetry.h"

#include <QDir>
#include <QTemporaryDir>

#include <map>

namespace NavigatorTesting {

using AgentLifecycleDomain::AgentRunState;
using TerminalDomain::TerminalPaneID;

inline const QUuid areaA = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000a}"));
inline const QUuid areaB = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000b}"));

// What the window's terminals would say, pane by pane.
class FakeTerminalFacts : public Kavrello::NavigatorTerminalFacts {
public:
    // Tests fill this by position, so the order of the fields matters and a new one belongs at the
    // end. An unset optional stands for a terminal that cannot tell.
    struct Pane {
        bool cooperative = false;
        std::optional<AgentRunState> state;
        std::optional<QString> processName;
        std::optional<QString> commandName;
        std::optional<QString> processPath;
        std::optional<QProcessEnvironment> environment;
    };
    std::map<QString, Pane> panes;
    // Counts the questions for a process name and no others, which lets a test see whether a
    // rebuild used its cache. It is mutable because the questions are const.
    mutable int foregroundQueries = 0;
    double now = 42;

    bool isCooperativeAgent(const TerminalPaneID& pane) const override { return find(pane).cooperative; }
    std::optional<AgentRunState> lifecycleState(const TerminalPaneID& pane) const override { return find(pane).state; }
    std::optional<QString> foregroundProcessName(const TerminalPaneID& pane) const override
    {
        ++foregroundQueries;
        return find(pane).processName;
    }
    std::optional<QString> foregroundCommandName(const TerminalPaneID& pane) const override { return find(pane).commandName; }
    std::optional<QString> foregroundProcessPath(const TerminalPaneID& pane) const override { return find(pane).processPath; }
    std::optional<QProcessEnvironment> foregroundEnvironment(const TerminalPaneID& pane) const override { return find(pane).environment; }
    double clock() const override { return now; }

private:
    Pane find(const TerminalPaneID& pane) const
    {
        // A pane that no test described answers like an empty one: not cooperative and nothing
        // known. Subscripting the map instead would add an entry, which a const method cannot do.
        const auto found = panes.find(pane.rawValue);
        return found == panes.end() ? Pane {} : found->second;
    }
};

struct TelemetryEvent {
    QString name;
    QVariantMap properties;
    bool operator==(const TelemetryEvent&) const = default;
};

class NavigatorFixture {
public:
    explicit NavigatorFixture(std::function<void(Kavrello::WorkspaceNavigatorStore::Dependencies&)> adjust = {})
        : settings(folder.path() + "/settings.json")
        , persistence({ folder.path() + "/contexts.json", [this] { return wallClock; }, std::chrono::milliseconds(500) })
    {
        QDir().mkpath(home());
        QDir().mkpath(folder.path() + "/work");
        // Events are recorded as an opted-in user's would be sent.
        Settings::setTelemetryOptOut(false, settings);
        // The sink is shared by the whole process, so the earlier one is kept for the destructor
        // to put back. "app" is taken out so that expected events list just their own properties.
        previousSink_ = Settings::setTelemetrySink([this](const QString& event, const QVariantMap& properties) {
            QVariantMap withoutApp = properties;
            withoutApp.remove("app");
            events.append({ event, withoutApp });
        });
        Kavrello::WorkspaceNavigatorStore::Dependencies dependencies;
        dependencies.paneProvider = [this] {
            // The hook runs before the list is returned, so panes it adds or removes are part of
            // this very snapshot.
            ++snapshotsTaken;
            if (duringSnapshot)
                duringSnapshot();
            return panes;
        };
        dependencies.revealAction = [this](const TerminalPaneID& pane) { revealed.append(pane.rawValue); };
        dependencies.terminals = terminals;
        dependencies.timers = timers;
        dependencies.persistence = &persistence;
        dependencies.settings = &settings;
        dependencies.homePath = home();
        dependencies.now = [this] { return QDateTime::fromSecsSinceEpoch(qint64(wallClock), Qt::UTC); };
        // The test's changes come last, so they can replace any dependency set above.
        if (adjust)
            adjust(dependencies);
        store = std::make_unique<Kavrello::WorkspaceNavigatorStore>(std::move(dependencies));
        store->onAutoTitle = [this](const QUuid& area, const QString& title) { renames.append({ area, title }); };
    }
    ~NavigatorFixture()
    {
        // git runs on threads that outlive the store; the process must not end under them.
        Testing::processEventsUntil([this] { return store->runningGitWork() == 0; }, 30000);
        // The store goes while the recorder is still in place. The recorder refers to this
        // fixture, so it must not stay installed once the fixture is gone.
        store.reset();
        Settings::setTelemetrySink(previousSink_);
    }

    QString home() const { return folder.path() + "/home"; }
    // The conversation Claude Code keeps of a session from its first message, in `home`.
    static void keepConversation(const QString& id, const QString& home)
    {
        QDir().mkpath(home + "/.claude/projects/-w");
        QFile conversation(home + "/.claude/projects/-w/" + id + ".jsonl");
        (void)conversation.open(QIODevice::WriteOnly);
    }
    QString work() const { return folder.path() + "/work"; }

    // A pane in a workspace, working in `cwd` (the work folder by default).
    TerminalPaneID addPane(const QString& id, const QUuid& area, const QString& title = "zsh", const QString& cwd = {})
    {
        panes.append({ TerminalPaneID(id), area, "Workspace", title, QUrl::fromLocalFile(cwd.isEmpty() ? work() : cwd) });
        return TerminalPaneID(id);
    }
    // A pane whose agent reports through its hooks.
    TerminalPaneID addAgent(const QString& id, const QUuid& area, const QString& kind, AgentRunState state, const QString& cwd = {})
    {
        const TerminalPaneID pane = addPane(id, area, kind, cwd);
        // The kind serves as title, process name, command name and file name alike. Facts set
        // earlier for this id are replaced, and the environment is left unset.
        terminals->panes[id] = { true, state, kind, kind, "/usr/bin/" + kind };
        return pane;
    }
    const Kavrello::AgentSession* session(const QString& id) const
    {
        // Gives null when the list, as last rebuilt, has no pane of that id. Ask again after a
        // rebuild instead of keeping the pointer.
        for (const Kavrello::AgentSession& each : store->agents()) {
            if (each.id == id)
                return &each;
        }
        return nullptr;
    }

    // Has to stay ahead of `settings` and `persistence`: members are built in the order they are
    // declared, and both take their paths from this folder. It is also removed after them.
    QTemporaryDir folder;
    double wallClock = 1'700'000'000;
    Settings::SettingsStore settings;
    Kavrello::AgentSessionPersistenceStore persistence;
    std::shared_ptr<FakeTerminalFacts> terminals = std::make_shared<FakeTerminalFacts>();
    std::shared_ptr<Testing::FakeTimerSource> timers = std::make_shared<Testing::FakeTimerSource>();
    QList<Kavrello::NavigatorPaneSnapshot> panes;
    std::function<void()> duringSnapshot;
    int snapshotsTaken = 0;
    QStringList revealed;
    QList<std::pair<QUuid, QString>> renames;
    QList<TelemetryEvent> events;
    std::unique_ptr<Kavrello::WorkspaceNavigatorStore> store;

private:
    Settings::TelemetrySink previousSink_;
};

} // namespace NavigatorTesting
