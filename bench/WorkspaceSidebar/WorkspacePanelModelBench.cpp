// Figures for the right panel's model, printed as "name: value". Runs on a temporary folder;
// needs git on PATH.
#include "Kavrello/SidebarModel/KavrelloWorkspacePanelModel.h"
#include "SidebarBenchSupport.h"

#include "EventLoopTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Kavrello;

namespace {

using SidebarBench::area;
using SidebarBench::git;
using SidebarBench::write;

// Serves this thread's event loop while it waits, so watchers, timers and results from workers get
// through. A condition that is always false, as used further down, simply serves events for the
// given time.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 60000)
{
    return Testing::processEventsUntil(condition, timeoutMs);
}

// A checkout with the event loop running, so watchers see its changes when they happen.
void checkoutServingEvents(const QString& folder, const QString& branch)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // start() returns at once. waitForFinished would block the thread and hold back the watchers'
    // events, so the end is seen by polling the state, which is also NotRunning if git could not
    // start.
    process.start(QStringLiteral("git"), { QStringLiteral("checkout"), QStringLiteral("-q"), branch });
    waitFor([&] { return process.state() == QProcess::NotRunning; }, 120000);
}

// Takes a copy, since it sorts. For an even count it returns the upper of the two middle values:
// 10, 20, 30 and 40 give 30. No values give 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A model on a window bus of its own, which carries its panel commands back to it.
std::shared_ptr<KavrelloWorkspacePanelModel> makeModel(int debounce)
{
    KavrelloWorkspacePanelModel::Options options;
    options.rootsUpdateDebounceMilliseconds = debounce;
    options.rootCommandBus = KavrelloCommandBus::create();
    auto model = std::make_shared<KavrelloWorkspacePanelModel>(options);
    // Registered after the model is made, because the handler needs it. The weak pointer keeps the
    // bus from holding the model alive; once the model is gone, commands are answered as
    // unhandled.
    options.rootCommandBus->registerHandler([weak = std::weak_ptr<KavrelloWorkspacePanelModel>(model)](const KavrelloCommand& command) {
        if (const auto locked = weak.lock())
            return locked->handleWindowCommand(command);
        return QtFuture::makeReadyFuture(AppMessagingDomain::AppCommandHandlingResult::unhandled);
    });
    return model;
}

// A toggle, so call it once on a closed root. main calls it straight after scheduleRootsUpdate
// without serving events between, so it relies on the zero debounce having put the roots in place.
void expandRoot(KavrelloWorkspacePanelModel& model)
{
    const auto root = model.fileSystemAdapter().rootIDs().value(0);
    model.fileTreeStore().toggleExpansion(root);
}

// Goes by the load state and not by the number of children, so a root still being listed is not
// taken for an empty one. The isEmpty test must come first, as constFirst needs an item.
bool rootLoaded(KavrelloWorkspacePanelModel& model)
{
    const auto& items = model.fileTreeStore().state().rootItems;
    return !items.isEmpty() && items.constFirst().folderLoadState == WorkspacePanelDomain::WorkspacePanelFolderLoadState::loaded;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Line buffering makes each figure appear as soon as it is printed, even when the output goes
    // to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir sandbox;

    // A workspace switch: the main thread's part of applying other roots (the listing and git
    // run on workers afterwards).
    {
        const QString a = sandbox.filePath(QStringLiteral("switch-a")), b = sandbox.filePath(QStringLiteral("switch-b"));
        for (int i = 0; i < 200; ++i) {
            write(QStringLiteral("%1/f%2.txt").arg(a).arg(i), "x\n");
            write(QStringLiteral("%1/f%2.txt").arg(b).arg(i), "x\n");
        }
        auto model = makeModel(0);
        std::vector<double> costs;
        for (int i = 0; i < 60; ++i) {
            QElapsedTimer timer;
            timer.start();
            // Even rounds apply b and odd ones a, so every call is a real change of root.
            model->scheduleRootsUpdate(area(i % 2 ? a : b));
            costs.push_back(double(timer.nsecsElapsed()) / 1e6);
            // Gives the workers' results 20 ms to be delivered outside the timing, before the next
            // switch.
            waitFor([&] { return false; }, 20);
        }
        std::printf("workspace switch main thread (ms, median of 60): %.3f\n", median(costs));
    }

    // A root of 5,000 entries opened: from the click to its children in the tree.
    {
        const QString folder = sandbox.filePath(QStringLiteral("wide"));
        for (int i = 0; i < 5000; ++i)
            write(QStringLiteral("%1/entry-%2.txt").arg(folder).arg(i, 5, 10, QLatin1Char('0')), "x\n");
        std::vector<double> times;
        for (int run = 0; run < 7; ++run) {
            // A new model for each run, so that no listing from the run before is already in its
            // tree.
            auto model = makeModel(0);
            model->scheduleRootsUpdate(area(folder));
            // Started after the root is applied, so the figure covers the click, the listing and
            // its delivery through the event loop, but not the switch itself.
            QElapsedTimer timer;
            timer.start();
            expandRoot(*model);
            waitFor([&] { return rootLoaded(*model); });
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("5,000-entry root listed (ms, median of 7; at most 260 shown): %.3f\n", median(times));
    }

    // A checkout changing 1,000 of 20,000 files in an open root: the tree republished (after the
    // 150 ms watcher and 200 ms tree delays) and the git state reloaded.
    {
        const QString repo = sandbox.filePath(QStringLiteral("repo"));
        for (int d = 0; d < 100; ++d)
            for (int f = 0; f < 200; ++f)
                write(QStringLiteral("%1/dir%2/file%3.txt").arg(repo).arg(d, 3, 10, QLatin1Char('0')).arg(f), "base\n");
        // Each step needs the one before, and || stops at the first failure. At the end both
        // branches point at the base commit and "other" is checked out.
        if (!git(repo, { QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main") })
            || !git(repo, { QStringLiteral("add"), QStringLiteral(".") }) || !git(repo, { QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("base") })
            || !git(repo, { QStringLiteral("checkout"), QStringLiteral("-qb"), QStringLiteral("other") })) {
            std::printf("git set-up failed\n");
            return 1;
        }
        // 1,000 files in ten folders, plus a new file at the top level the open root lists.
        for (int d = 0; d < 10; ++d)
            for (int f = 0; f < 100; ++f)
                write(QStringLiteral("%1/dir%2/file%3.txt").arg(repo).arg(d, 3, 10, QLatin1Char('0')).arg(f), "changed\n");
        // The root is the only open folder, and the other changes lie inside closed ones. This
        // file makes the checkout alter the listing that the tree shows.
        write(repo + QStringLiteral("/top-level-on-other.txt"), "x\n");
        git(repo, { QStringLiteral("add"), QStringLiteral(".") });
        git(repo, { QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("other") });
        // Back to main, so that the first timed checkout, to "other", really changes the files.
        git(repo, { QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main") });

        auto model = makeModel(0);
        model->scheduleRootsUpdate(area(repo));
        expandRoot(*model);
        int gitLoads = 0, reloads = 0;
        QObject::connect(model.get(), &KavrelloWorkspacePanelModel::gitStateApplied, [&] { ++gitLoads; });
        QObject::connect(model.get(), &KavrelloWorkspacePanelModel::expandedFoldersReloaded, [&] { ++reloads; });
        // Waits for the first listing and the first git state, so that neither is mistaken for an
        // answer to a checkout.
        waitFor([&] { return rootLoaded(*model) && gitLoads > 0; });
        std::vector<double> republish, gitReload;
        for (int run = 0; run < 4; ++run) {
            // Read before the checkout, because events are served while it runs: a reload that
            // arrives during it already satisfies the wait below, and that run's time is then
            // close to zero.
            const int before = reloads;
            checkoutServingEvents(repo, run % 2 ? QStringLiteral("main") : QStringLiteral("other"));
            QElapsedTimer timer;
            timer.start();
            waitFor([&] { return reloads > before; });
            republish.push_back(double(timer.nsecsElapsed()) / 1e6);
            const int loads = gitLoads;
            timer.restart();
            QFuture<void> done = model->perform(WorkspacePanelDomain::WorkspacePanelCommand::Git { GitDomain::GitCommand::Refresh {} });
            // Waits for the command to finish and for a newly applied git state, counted from
            // after the tree's reload.
            waitFor([&] { return done.isFinished() && gitLoads > loads; });
            gitReload.push_back(double(timer.nsecsElapsed()) / 1e6);
            // Half a second for late watcher events to settle, so that they do not count towards
            // the next run.
            waitFor([&] { return false; }, 500);
        }
        std::printf("tree republished after a checkout of 1,000 of 20,000 files (ms after checkout, median of 4; 350 ms are the delays): %.1f\n",
            median(republish));
        std::printf("git state reloaded after that checkout (ms, median of 4): %.1f\n", median(gitReload));
    }
    return 0;
}
