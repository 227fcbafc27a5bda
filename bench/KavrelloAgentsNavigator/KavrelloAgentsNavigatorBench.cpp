// The agents navigator's rebuild on the main thread, and how soon a branch switch reaches a row.
#include "Kavrello/Agents/AgentSessionPersistenceStore.h"
#include "Kavrello/AgentsNavigator/WorkspaceNavigatorStore.h"
#include "Settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

using namespace Kavrello;
using AgentLifecycleDomain::AgentRunState;
using TerminalDomain::TerminalPaneID;

// Answers as the window's terminals do: the foreground program's name, command and path read
// from /proc (this process stands in for every pane's job), the lifecycle from a table.
class ProcFacts final : public NavigatorTerminalFacts {
public:
    // True for pane-0, pane-10 and so on up to pane-70 when there are 80 panes, so eight of them
    // count as agents. With a single pane, pane-0 is the agent, which the branch switch benchmark
    // relies on to find its row.
    bool isCooperativeAgent(const TerminalPaneID& pane) const override { return pane.rawValue.endsWith(u'0'); }
    std::optional<AgentRunState> lifecycleState(const TerminalPaneID& pane) const override
    {
        if (pane.rawValue.endsWith(u'0'))
            return AgentRunState::Working {};
        return std::nullopt;
    }
    std::optional<QString> foregroundProcessName(const TerminalPaneID& pane) const override
    {
        // The name is the last part of the executable's path, so asking for it reads the link in
        // /proc again.
        const auto path = foregroundProcessPath(pane);
        return path ? std::optional(path->section(u'/', -1)) : std::nullopt;
    }
    std::optional<QString> foregroundCommandName(const TerminalPaneID&) const override
    {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(getpid()));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        // Arguments in cmdline are separated by NUL bytes, so the first piece is the command as it
        // was started, cut here to the part after its last slash.
        return QString::fromLocal8Bit(file.readAll().split('\0').value(0)).section(u'/', -1);
    }
    std::optional<QString> foregroundProcessPath(const TerminalPaneID&) const override
    {
        // symLinkTarget gives an empty string when the link can't be read, and that becomes
        // nullopt rather than an empty path.
        const QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(getpid()));
        return target.isEmpty() ? std::nullopt : std::optional(target);
    }
    double clock() const override { return 0; }
};

// Member order matters. The folder comes first because the settings and persistence paths are
// built from it, and the store comes last so that it is destroyed before the objects it points to.
// The pane provider captures this, so a Window has to stay where it was built.
struct Window {
    QTemporaryDir folder;
    Settings::SettingsStore settings { folder.path() + "/settings.json" };
    AgentSessionPersistenceStore persistence { { folder.path() + "/contexts.json", [] { return 1'700'000'000.0; }, std::chrono::milliseconds(500) } };
    QList<NavigatorPaneSnapshot> panes;
    std::unique_ptr<WorkspaceNavigatorStore> store;

    explicit Window(int paneCount, const QString& cwd, std::shared_ptr<AppMessaging::KavrelloTimerSource> timers)
    {
        for (int i = 0; i < paneCount; ++i) {
            // Ten panes share an area: pane 23 gets the id ending in 000000000002 and the title
            // "Workspace 2". With 80 panes that makes eight areas, each with one agent pane at its
            // head.
            const QUuid area = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-%1}").arg(i / 10, 12, 10, QLatin1Char('0')));
            panes.append({ TerminalPaneID(QStringLiteral("pane-%1").arg(i)), area, QStringLiteral("Workspace %1").arg(i / 10),
                QStringLiteral("zsh"), QUrl::fromLocalFile(cwd) });
        }
        WorkspaceNavigatorStore::Dependencies dependencies;
        dependencies.paneProvider = [this] { return panes; };
        dependencies.terminals = std::make_shared<ProcFacts>();
        dependencies.timers = std::move(timers);
        dependencies.persistence = &persistence;
        dependencies.settings = &settings;
        dependencies.homePath = folder.path();
        store = std::make_unique<WorkspaceNavigatorStore>(std::move(dependencies));
        store->rebuildAgents();
        // Every pane's checkout known, as in a window that has been open a while.
        QElapsedTimer waited;
        waited.start();
        // Events have to be processed here for queued results to reach the store. The wait ends
        // once each pane has a worktree, or after five seconds with whatever is known by then.
        while (waited.elapsed() < 5000 && !std::all_of(panes.cbegin(), panes.cend(), [&](const auto& pane) { return store->worktree(pane.paneID.rawValue); }))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

// Timers that never fire: the benchmark calls the rebuild itself.
class StillTimers final : public AppMessaging::KavrelloTimerSource {
    // The callback given to start is dropped, so no rebuild runs besides those called directly.
    class Timer final : public AppMessaging::KavrelloTimer {
        void start(int, std::function<void()>) override { }
        void stop() override { }
        bool isActive() const override { return false; }
    };

public:
    std::unique_ptr<AppMessaging::KavrelloTimer> makeTimer() override { return std::make_unique<Timer>(); }
};

void BM_RebuildKindsCached(benchmark::State& state)
{
    QTemporaryDir cwd;
    Window window(80, cwd.path(), std::make_shared<StillTimers>());
    // The constructor has already rebuilt once with these same panes, so even the first timed pass
    // is a repeat.
    for (auto _ : state)
        window.store->rebuildAgents();
}
BENCHMARK(BM_RebuildKindsCached)->Unit(benchmark::kMicrosecond);

void BM_RebuildAfterThePollEmptiedTheCache(benchmark::State& state)
{
    QTemporaryDir cwd;
    Window window(80, cwd.path(), std::make_shared<StillTimers>());
    for (auto _ : state) {
        // Forgetting the kinds of all 80 panes is kept out of the measurement; only the rebuild
        // that has to find them again is timed.
        state.PauseTiming();
        for (const auto& pane : window.panes)
            window.store->forgetKind(pane.paneID);
        state.ResumeTiming();
        window.store->rebuildAgents();
    }
}
BENCHMARK(BM_RebuildAfterThePollEmptiedTheCache)->Unit(benchmark::kMicrosecond);

bool runGit(const QString& folder, const QStringList& arguments)
{
    QProcess git;
    git.setWorkingDirectory(folder);
    // The -c options must precede the subcommand. They supply an identity, so commit works on a
    // machine with no git configuration.
    git.start(QStringLiteral("git"), QStringList { "-c", "user.name=b", "-c", "user.email=b@example.invalid" } + arguments);
    // False when git can't be started, runs past 20 seconds or exits with an error.
    return git.waitForFinished(20000) && git.exitCode() == 0;
}

// From the end of `git switch` to the branch in the agent's session, on the event loop's timers.
void BM_GitSwitchShownOnTheRow(benchmark::State& state)
{
    QTemporaryDir repo;
    QFile(repo.path() + "/a.txt").open(QIODevice::WriteOnly);
    // The order is needed: a branch can only be created once a commit exists. Both branches point
    // at that one commit, so a switch changes HEAD and no files. Naming the first branch main
    // keeps the result independent of git's configured default.
    if (!runGit(repo.path(), { "init", "-q", "-b", "main" }) || !runGit(repo.path(), { "add", "." }) || !runGit(repo.path(), { "commit", "-qm", "a" })
        || !runGit(repo.path(), { "branch", "other" })) {
        state.SkipWithError("git failed");
        return;
    }
    // Real timers here, since the delay they add is part of what is measured.
    Window window(1, repo.path(), AppMessaging::KavrelloTimerSource::eventLoop());
    const QString pane = window.panes.first().paneID.rawValue;
    bool onOther = false;
    for (auto _ : state) {
        const QString target = onOther ? QStringLiteral("main") : QStringLiteral("other");
        runGit(repo.path(), { "switch", "-q", target });
        // Started after git has exited, so the time git takes is not counted.
        QElapsedTimer shown;
        shown.start();
        auto onRow = [&] {
            for (const AgentSession& session : window.store->agents()) {
                // The session's id is the pane's raw id. A missing session or one without a
                // worktree counts as not shown yet.
                if (session.id == pane)
                    return session.worktree && session.worktree->branch == target;
            }
            return false;
        };
        while (!onRow() && shown.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Manual time is in seconds: 250,000,000 ns is reported as 0.25. A branch that never
        // appears is recorded as about five seconds.
        state.SetIterationTime(double(shown.nsecsElapsed()) / 1e9);
        onOther = !onOther;
    }
}
// Twenty iterations make ten switches to each branch.
BENCHMARK(BM_GitSwitchShownOnTheRow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The application object must exist before the benchmarks run, as they process events and
    // start git through QProcess.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
