// How fast a relaunch brings back a window of 20 workspaces with 4 panes each.
//
// frame: from the start of the restore (the list of windows and the window's file read, decoded
// and applied, the window built) to the window's first frame.
// cpu: the main thread's CPU time over the same span (less swayed by a busy machine than the wall
// clock; the X server's and the GL driver's threads are not in it).
// built: from the same start until the window is built, before the event loop first turns.
// shells: from the same start until each of the 80 panes has its process spawned (`cat`, which
// has no start-up of its own, so no shell start-up is counted).
// Each run is a fresh process over the same saved session, written before every run through the
// session encoder into a temporary XDG_DATA_HOME. Drawn with OpenGL, then with QPainter
// (QT_XCB_GL_INTEGRATION=none).
//
// Usage: KavrelloRestoreBench [runs]   (default 11); run it under xvfb-run for an X11 window.
#include "WindowBenchSupport.h"

#include "Kavrello/Workspace/KavrelloSessionPersistence.h"
#include "Kavrello/Workspace/KavrelloWorkspaceStore.h"
#include "Terminal/TerminalProcesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>

namespace {

using namespace WindowBench;

constexpr int workspaces = 20;
constexpr int panesPerWorkspace = 4;

int paneCount(const KavrelloWorkspaceStore& store)
{
    int count = 0;
    for (const KavrelloWorkspaceArea& area : store.workspaceAreas())
        count += int(area.terminalLayout.panes.size());
    return count;
}

// One restore, in this process: prints the milliseconds to the first frame, the main thread's CPU
// milliseconds to it, and the milliseconds to the last pane's process.
int restoreOnce(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuMilliseconds();
    BenchWindow bench(KavrelloSessionPersistence::sessionDirectory());
    const double built = millisecondsSince(start);
    const FrameMoment firstFrame = waitForFirstFrame(bench.window);
    const double frame = std::chrono::duration<double, std::milli>(firstFrame.at - start).count();
    const double cpu = firstFrame.threadCpuMilliseconds - cpuStart;

    KavrelloStore& store = bench.window->rootView().context().store();
    if (store.workspaceStore().workspaceAreas().size() != workspaces || paneCount(store.workspaceStore()) != workspaces * panesPerWorkspace) {
        std::fprintf(stderr, "KavrelloRestoreBench: restored %d workspaces with %d panes\n", int(store.workspaceStore().workspaceAreas().size()),
            paneCount(store.workspaceStore()));
        return 1;
    }
    const auto everyPaneSpawned = [&] {
        for (const KavrelloWorkspaceArea& area : store.workspaceStore().workspaceAreas()) {
            for (auto it = area.terminalLayout.panes.cbegin(); it != area.terminalLayout.panes.cend(); ++it) {
                if (!store.terminalProcesses().processID(it.key()))
                    return false;
            }
        }
        return true;
    };
    QElapsedTimer limit;
    limit.start();
    waitFor([&] { return everyPaneSpawned() || limit.elapsed() > 20000; });
    if (!everyPaneSpawned()) {
        std::fprintf(stderr, "KavrelloRestoreBench: not every pane got its process\n");
        return 1;
    }
    std::printf("%.2f %.2f %.2f %.2f\n", frame, cpu, millisecondsSince(start), built);
    return 0;
}

// The window's snapshot, encoded as a save writes it: 20 workspaces, each of 4 panes in `folder`.
QByteArray savedWindow(const QUuid& id, const QString& folder)
{
    KavrelloWorkspaceStore::Dependencies dependencies;
    dependencies.cwdURL = QUrl::fromLocalFile(folder + u'/');
    dependencies.eventBus = KavrelloInternalEventBus::create();
    dependencies.sessionID = id;
    dependencies.persistence.disabled = true;
    dependencies.persistence.directory = folder;
    KavrelloWorkspaceStore store(std::move(dependencies));
    using Split = TerminalDomain::TerminalLayoutCommand::SplitFocusedPane;
    for (int area = 0; area < workspaces; ++area) {
        store.createWorkspaceArea();
        store.applyTerminalLayoutCommand(Split { TerminalDomain::TerminalSplitAxis::vertical });
        store.applyTerminalLayoutCommand(Split { TerminalDomain::TerminalSplitAxis::horizontal });
        store.applyTerminalLayoutCommand(Split { TerminalDomain::TerminalSplitAxis::vertical });
    }
    return store.makeSessionSnapshot().encoded();
}

bool write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--restore-once")
        return restoreOnce(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;

    QCoreApplication application(argc, argv);
    QTemporaryDir data;
    const QString folder = data.filePath(QStringLiteral("home"));
    const QString sessions = data.filePath(QStringLiteral("tolva/SessionSnapshots"));
    QDir().mkpath(folder);
    const QUuid id = QUuid::createUuid();
    const QByteArray snapshot = savedWindow(id, folder);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    // A test host never restores a session.
    environment.remove(QStringLiteral("TOLVA_TEST_HOST"));
    // Every run starts from the same saved window, whatever the previous one left.
    const auto save = [&] {
        QDir().mkpath(sessions);
        if (!write(KavrelloSessionPersistence::filePath(id, sessions), snapshot))
            std::fprintf(stderr, "KavrelloRestoreBench: the window file could not be written\n");
        WindowSessionCoordinator::writeManifest({ id }, sessions);
    };

    const auto gl = runEachInAFreshProcess(argv[0], { QStringLiteral("--restore-once") }, runs, environment, save);
    environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    const auto painter = runEachInAFreshProcess(argv[0], { QStringLiteral("--restore-once") }, runs, environment, save);

    std::printf("platform %s, %d workspaces x %d panes, snapshot %lld bytes\n",
        qPrintable(environment.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"))), workspaces, panesPerWorkspace,
        qlonglong(snapshot.size()));
    for (const auto& [name, runs] : { std::pair { "OpenGL", &gl }, std::pair { "QPainter (QT_XCB_GL_INTEGRATION=none)", &painter } }) {
        std::printf("%s\n", name);
        report("frame", column(*runs, 0));
        report("cpu", column(*runs, 1));
        report("shells", column(*runs, 2));
        report("built", column(*runs, 3));
    }
    return 0;
}
