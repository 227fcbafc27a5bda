// Main-thread costs of the application store and of its session snapshot, and the palette's
// on-demand file walk.
#include "Kavrello/Store/KavrelloOnDemandFileCommandPaletteProvider.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Kavrello/Workspace/KavrelloSessionPersistence.h"
#include "Marrowick/Core/TerminalEnvironment.h"
#include "Settings/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>

using namespace Kavrello;
using namespace TerminalDomain;
using C = KavrelloCommand;

namespace {

// Timers that never fire on their own: the bench measures the calls, not the debounces.
class IdleTimers final : public AppMessaging::KavrelloTimerSource {
    // Keeps just the flag, so code that asks isActive() between start() and stop() gets the answer
    // a real timer would give before its timeout.
    class Timer final : public AppMessaging::KavrelloTimer {
    public:
        // The delay and the callback are both dropped. Work handed to this timer does not run, and
        // the timer stays active until stop() is called.
        void start(int, std::function<void()>) override { active_ = true; }
        void stop() override { active_ = false; }
        bool isActive() const override { return active_; }

    private:
        bool active_ = false;
    };

public:
    std::unique_ptr<AppMessaging::KavrelloTimer> makeTimer() override { return std::make_unique<Timer>(); }
};

// A window of 20 workspaces with 4 panes each (no shells: panes get views only when shown).
struct Window {
    Window()
        : settings(home.filePath("settings.json"))
    {
        KavrelloStore::Dependencies dependencies;
        dependencies.cwdURL = QUrl::fromLocalFile(home.path() + "/");
        dependencies.focusCoordinator = std::make_shared<KavrelloFocusCoordinator>();
        dependencies.focusRegistry = std::make_shared<FocusManagement::FocusRegistry>();
        dependencies.sessionID = QUuid::createUuid();
        dependencies.shell = Terminal::LoginShell::fromEnvironment(Marrowick::processEnvironment(), home.path().toStdString(), "bench");
        dependencies.timers = std::make_shared<IdleTimers>();
        dependencies.persistence.directory = home.path();
        dependencies.settings = &settings;
        dependencies.homeDirectory = home.path();
        dependencies.installsClickMonitor = false;
        store = std::make_unique<KavrelloStore>(std::move(dependencies));
        // The store starts with one workspace, so the first pass reuses it and the other 19 passes
        // create theirs. Each split adds one pane to the first: 1 + 3 = 4 per workspace, 80 in
        // all.
        for (int area = 0; area < 20; ++area) {
            if (area > 0)
                store->createWorkspaceArea();
            store->perform(C::SplitTerminal { TerminalSplitAxis::vertical });
            store->perform(C::SplitTerminal { TerminalSplitAxis::horizontal });
            store->perform(C::SplitTerminal { TerminalSplitAxis::vertical });
        }
        // Events posted while the window was built are handled here, so the first timed iteration
        // does not pay for them.
        QCoreApplication::processEvents();
    }

    // Declaration order matters: settings takes its path from home, and store holds a pointer to
    // settings. Destruction runs in reverse, so the store goes first and the folder last.
    QTemporaryDir home;
    Settings::SettingsStore settings;
    std::unique_ptr<KavrelloStore> store;
};

// The events a command posts are handled on the main thread too: they are part of its cost.
void settle()
{
    // Delivers what is already posted and returns; unlike processEvents() it does not poll the
    // window system, which would add unrelated work to the timing.
    QCoreApplication::sendPostedEvents();
}

void BM_SplitInLargeWindow(benchmark::State& state)
{
    Window window;
    for (auto _ : state) {
        window.store->perform(C::SplitTerminal { TerminalSplitAxis::vertical });
        settle();
        state.PauseTiming();
        // Each split is paired with one close outside the timing, so panes do not pile up from one
        // iteration to the next. The close's events are settled before the clock resumes, or they
        // would be charged to the next split.
        window.store->perform(C::CloseActiveSurface {});
        settle();
        state.ResumeTiming();
    }
}
// CPU time here covers every thread of the process, while wall time decides how many iterations
// run.
BENCHMARK(BM_SplitInLargeWindow)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_FocusMoveInLargeWindow(benchmark::State& state)
{
    Window window;
    bool left = true;
    for (auto _ : state) {
        window.store->perform(C::Focus { left ? KavrelloFocusDirection::left : KavrelloFocusDirection::right });
        settle();
        // Turning round each time keeps the focus from being pushed again and again towards the
        // same edge.
        left = !left;
    }
}
BENCHMARK(BM_FocusMoveInLargeWindow)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_WorkspaceSwitchInLargeWindow(benchmark::State& state)
{
    Window window;
    int index = 0;
    for (auto _ : state) {
        window.store->perform(C::FocusWorkspaceAreaAtIndex { index });
        settle();
        // 7 and 20 share no factor, so the steps 0, 7, 14, 1, 8, 15, 2 and so on reach all 20
        // workspaces before one repeats.
        index = (index + 7) % 20;
    }
}
BENCHMARK(BM_WorkspaceSwitchInLargeWindow)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

// 100,000 files in 1,000 folders, made once.
const QString& largeTree()
{
    static QTemporaryDir dir;
    // The initialiser of a function-local static runs once, so the first caller builds the tree
    // and later benchmarks reuse it. It uses dir, which must stay declared above it.
    static const bool made = [] {
        for (int folder = 0; folder < 1000; ++folder) {
            const QString path = dir.filePath(QStringLiteral("d%1").arg(folder));
            QDir().mkpath(path);
            for (int file = 0; file < 100; ++file)
                QFile(QStringLiteral("%1/f%2.txt").arg(path).arg(file)).open(QIODevice::WriteOnly);
        }
        return true;
    }();
    (void)made;
    // Static because the function returns a reference to it.
    static const QString path = dir.path();
    return path;
}

QList<CommandPalette::CommandPaletteItem> waitFor(QFuture<QList<CommandPalette::CommandPaletteItem>> future)
{
    // Polls instead of blocking in result(), so main-thread events are still handled while the
    // future is pending. A pass returns once nothing is waiting; 5 ms caps a busy one.
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return future.result();
}

void BM_OnDemandQueryMatchingNothing(benchmark::State& state)
{
    // The provider's lambda captures this list by reference, so it must be declared first and
    // outlive the provider.
    const QList<QUrl> roots { QUrl::fromLocalFile(largeTree()) };
    KavrelloOnDemandFileCommandPaletteProvider provider([&] { return roots; });
    // Warm: the file system's caches hold the tree.
    waitFor(provider.items({ "warm-up-query", CommandPaletteDomain::CommandPaletteMode::files }));
    // Gives the needles zz0, zz1, zz2 and so on. The names made in the tree look like d12/f7.txt,
    // with no z in them.
    int query = 0;
    for (auto _ : state) {
        // A new needle each time: no cached walk serves it.
        const auto items = waitFor(provider.items({ QStringLiteral("zz%1").arg(query++), CommandPaletteDomain::CommandPaletteMode::files }));
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_OnDemandQueryMatchingNothing)->Unit(benchmark::kMillisecond)->UseRealTime();

// The walk alone, on this thread: its CPU time does not depend on the machine's load.
void BM_OnDemandWalkMatchingNothing(benchmark::State& state)
{
    const QString root = largeTree();
    // An untimed first pass, so the loop does not measure cold file system caches. The callback
    // answers false, which lets the walk run to its end.
    KavrelloOnDemandFileCommandPaletteProvider::walk({ root }, "warm", [] { return false; });
    for (auto _ : state)
        benchmark::DoNotOptimize(KavrelloOnDemandFileCommandPaletteProvider::walk({ root }, "zz", [] { return false; }));
}
BENCHMARK(BM_OnDemandWalkMatchingNothing)->Unit(benchmark::kMillisecond);

// How long an older walk keeps going once a newer query arrived: the time from the newer query
// to the older walk's last entry.
void BM_OnDemandWalkStoppedByNewerQuery(benchmark::State& state)
{
    const QString root = largeTree();
    for (auto _ : state) {
        // Shared between the two threads, hence atomic. They are local to the iteration, so the
        // walker must be joined before it ends.
        std::atomic<qint64> lastEntry { 0 };
        std::atomic<bool> started { false };
        std::atomic<bool> stop { false };
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QThread> walker(QThread::create([&] {
            KavrelloOnDemandFileCommandPaletteProvider::walk({ root }, "zz", [&] {
                started = true;
                // The time is stored before stop is read, so the call that finally answers true is
                // counted too.
                lastEntry = clock.nsecsElapsed();
                return stop.load();
            });
        }));
        walker->start();
        // Waits for the walk's first callback, which keeps thread start-up out of the result.
        while (!started)
            QThread::yieldCurrentThread();
        QThread::usleep(2000);
        const qint64 asked = clock.nsecsElapsed();
        stop = true;
        walker->wait();
        // Read after wait(), when lastEntry is final. With asked at 2,100,000 ns and the last
        // entry at 2,150,000 ns the result is 50 µs. If the last entry came before the request,
        // the difference is negative and counts as 0.
        state.SetIterationTime(double(std::max<qint64>(0, lastEntry - asked)) / 1e9);
    }
}
// The iteration count is fixed because the reported times are tiny beside the real cost of a pass,
// which sleeps 2 ms; a count chosen from them could run very long.
BENCHMARK(BM_OnDemandWalkStoppedByNewerQuery)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(20);

// Built at every save scheduling: the whole window's snapshot.
void BM_SessionSnapshotBuild(benchmark::State& state)
{
    Window window;
    for (auto _ : state)
        benchmark::DoNotOptimize(window.store->workspaceStore().makeSessionSnapshot());
}
BENCHMARK(BM_SessionSnapshotBuild)->Unit(benchmark::kMicrosecond);

// A relaunch: the window file read from disk, decoded and applied to the window's store.
void BM_SessionReadDecodeApply(benchmark::State& state)
{
    Window saved;
    QTemporaryDir folder;
    const QUuid id = QUuid::createUuid();
    {
        // The inner scope closes the file, and so flushes it, before load() reads it back.
        QFile file(KavrelloSessionPersistence::filePath(id, folder.path()));
        if (!file.open(QIODevice::WriteOnly) || file.write(saved.store->workspaceStore().makeSessionSnapshot().encoded()) < 0) {
            state.SkipWithError("the snapshot could not be written");
            return;
        }
    }
    // A second window receives the snapshot. The first pass applies it over that window's own 20
    // workspaces, later passes over what the previous one left.
    Window window;
    for (auto _ : state) {
        const std::optional<KavrelloSessionSnapshot> snapshot = KavrelloSessionPersistence::load(id, folder.path());
        if (!snapshot) {
            state.SkipWithError("the snapshot did not load");
            return;
        }
        window.store->workspaceStore().applySessionSnapshot(*snapshot);
        settle();
    }
}
BENCHMARK(BM_SessionReadDecodeApply)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform on construction. A value set by the
    // caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TOLVA_TEST_HOST", "1");
    QApplication application(argc, argv);
    // Qt has already taken its own options out of argc and argv; the benchmark library now takes
    // its flags from the rest.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
