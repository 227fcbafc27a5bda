// The panel views' frame costs under a real display (run it under xvfb-run): a file tree of
// 100,000 rows (400 open folders of 250 files, two levels down) and a source-control list of
// 5,000 changes in four repositories. For each: the first frame after the state arrives, frames
// while scrolling through (p50, p99), a Down key's repaint and opening a folder of 250 (or a group),
// all on the main thread; then loadTree of the same tree from disk, warm.
// Usage: WorkspacePanelViewBench [open [rounds]]   ("open" times only opening a folder of 250 in
// the file tree, `rounds` times, default 500).

#include "WorkspacePanel/Adapters/WorkspacePanelMultiRootFileSystemAdapter.h"
#include "WorkspacePanel/Views/FileTreeListView.h"
#include "WorkspacePanel/Views/FileTreePanelView.h"
#include "WorkspacePanel/Views/GitPanelView.h"
#include "WorkspacePanel/Views/GitResourceListView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <vector>

using namespace WorkspacePanel;
using WorkspacePanelDomain::WorkspacePanelFolderLoadState;
using WorkspacePanelDomain::WorkspacePanelItemKind;

namespace {

// One sample: the main thread's processor time (what the frame costs the thread, whatever else
// the machine runs) and the wall-clock time.
struct Sample {
    // Both figures are in milliseconds. Time the thread spends waiting, for the disk for instance,
    // shows in wall but not in cpu.
    double cpu = 0;
    double wall = 0;
};

// The clock counts only the calling thread, so both readings of a pair must come from the same
// thread. Only differences between readings mean anything: 2 s and 500,000 ns give 2000.5.
double threadMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs the work once, synchronously. Anything the work merely posts to the event loop is not in
// the sample, which is why callers repaint inside it and call processEvents outside it.
Sample milliseconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    const double cpu = threadMilliseconds();
    timer.start();
    work();
    // Braced initialisers are evaluated left to right, so the processor time is read first and the
    // wall time includes that small reading.
    return { threadMilliseconds() - cpu, double(timer.nsecsElapsed()) / 1e6 };
}

// Needs at least one sample, since it reads the last element of the sorted lists.
void report(const char* what, const std::vector<Sample>& samples)
{
    std::vector<double> cpu, wall;
    for (const Sample& sample : samples) {
        cpu.push_back(sample.cpu);
        wall.push_back(sample.wall);
    }
    // The two lists are sorted apart from each other, so the cpu and wall figures at one
    // percentile may come from different frames.
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    // The index is q times the count, rounded down and kept within the list. With 5 samples p50 is
    // index 2 and p99 is index 4 (from 4.95), so for small sets p99 equals the maximum.
    const auto at = [](const std::vector<double>& sorted, double q) { return sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))]; };
    std::printf("%-46s cpu p50 %7.3f p99 %7.3f max %7.3f | wall p50 %7.3f p99 %7.3f ms (%zu)\n", what, at(cpu, 0.5), at(cpu, 0.99), cpu.back(),
        at(wall, 0.5), at(wall, 0.99), samples.size());
}

WorkspacePanelItem item(const QString& id, const QString& name, WorkspacePanelItemKind kind, QList<WorkspacePanelItem> children = {})
{
    return WorkspacePanelItem { WorkspacePanelItemID { id }, name, kind, std::move(children) };
}

// r / d00..d19 / e00..e19 / 250 files: 400 open folders of 250.
WorkspacePanelState bigTree()
{
    WorkspacePanelState state;
    QList<WorkspacePanelItem> top;
    // A folder's ID must be in expandedIDs for its children to be rows. All 421 folders go in (1 +
    // 20 + 400), which with the files makes 100,421 rows.
    state.expandedIDs.insert(WorkspacePanelItemID { "r" });
    for (int d = 0; d < 20; ++d) {
        // Padded to two digits, so that text order and number order agree (d02 before d10). The
        // IDs written out in the benches, such as "r/d10/e10/file100.txt", depend on this padding.
        const QString dn = QStringLiteral("d%1").arg(d, 2, 10, QLatin1Char('0'));
        const QString did = "r/" + dn;
        QList<WorkspacePanelItem> second;
        for (int e = 0; e < 20; ++e) {
            const QString en = QStringLiteral("e%1").arg(e, 2, 10, QLatin1Char('0'));
            const QString eid = did + '/' + en;
            QList<WorkspacePanelItem> files;
            for (int f = 0; f < 250; ++f) {
                const QString fn = QStringLiteral("file%1.txt").arg(f, 3, 10, QLatin1Char('0'));
                files << item(eid + '/' + fn, fn, WorkspacePanelItemKind::file);
            }
            second << item(eid, en, WorkspacePanelItemKind::folder, files);
            state.expandedIDs.insert(WorkspacePanelItemID { eid });
        }
        top << item(did, dn, WorkspacePanelItemKind::folder, second);
        state.expandedIDs.insert(WorkspacePanelItemID { did });
    }
    state.rootItems = { item("r", "r", WorkspacePanelItemKind::folder, top) };
    return state;
}

// Moves from the current position towards the end in at most 600 frames. Stops early at the
// maximum, so a short list gives fewer samples.
void scrollThrough(QAbstractItemView& list, const char* what)
{
    std::vector<Sample> frames;
    QScrollBar* bar = list.verticalScrollBar();
    const int step = list.viewport()->height() / 3;
    for (int i = 0; i < 600 && bar->value() < bar->maximum(); ++i)
        frames.push_back(milliseconds([&] {
            // A third of the viewport, or a 600th of the range if that is more, so that long lists
            // are crossed too. With a height of 900, a range of 60,000 moves by 300 and ends after
            // 200 frames; a range of 600,000 moves by 1,000 and takes all 600.
            bar->setValue(bar->value() + std::max(step, (bar->maximum() - bar->minimum()) / 600));
            // repaint() paints before it returns; update() would leave the painting to the event
            // loop, outside the sample.
            list.viewport()->repaint();
        }));
    report(what, frames);
}

// Opening and closing a loaded folder of 250 in the 100,000-row tree, `rounds` times each.
void benchTreeOpen(const WorkspacePanelViewServices& services, int rounds)
{
    // The handler ignores every command, so only the store and the view are at work.
    const auto bus = std::make_shared<WorkspacePanelCommandBus>([](const WorkspacePanelCommand&) {});
    FileTreePanelStore store(bigTree(), bus);
    FileTreePanelView view(store, {}, services);
    // A fixed size keeps the number of rows painted per frame comparable from run to run.
    view.resize(300, 900);
    view.show();
    store.selectItem(WorkspacePanelItemID { "r/d10/e10/file100.txt" });
    // Lets the first layout and paint finish, so that they do not fall into the first sample.
    QApplication::processEvents();
    std::vector<Sample> open, close;
    const WorkspacePanelItemID folder { "r/d15/e15" };
    for (int i = 0; i < rounds; ++i) {
        // bigTree leaves every folder open, so the first toggle of a round closes this one and the
        // second opens it. The two labels are right only while each round makes exactly two
        // toggles.
        close.push_back(milliseconds([&] {
            store.toggleExpansion(folder);
            view.list()->viewport()->repaint();
        }));
        // Serves what the toggle posted before the next sample starts, so that one sample does not
        // pay for another.
        QApplication::processEvents();
        open.push_back(milliseconds([&] {
            store.toggleExpansion(folder);
            view.list()->viewport()->repaint();
        }));
        QApplication::processEvents();
    }
    std::printf("file tree: %d rows\n", view.list()->model()->rowCount());
    report("file tree: opening a loaded folder of 250", open);
    report("file tree: closing it", close);
}

void benchTree(const WorkspacePanelViewServices& services)
{
    const auto bus = std::make_shared<WorkspacePanelCommandBus>([](const WorkspacePanelCommand&) {});
    FileTreePanelStore store({}, bus);
    FileTreePanelView view(store, {}, services);
    view.resize(300, 900);
    view.show();
    QApplication::processEvents();
    // Built before any timing, so the samples hold only the handing over of the state and the
    // painting.
    const WorkspacePanelState state = bigTree();
    std::vector<Sample> first;
    for (int i = 0; i < 5; ++i) {
        // Empties the store and lets the view settle, so that each of the five samples goes from
        // no rows to the full tree.
        store.setState({});
        QApplication::processEvents();
        first.push_back(milliseconds([&] {
            store.setState(state);
            view.list()->viewport()->repaint();
        }));
    }
    std::printf("file tree: %d rows\n", view.list()->model()->rowCount());
    report("file tree: first frame after the state", first);
    scrollThrough(*view.list(), "file tree: scrolling frames");

    // Starts in the middle of the tree, after the scrolling has gone towards its end. In name
    // order the 200 steps below leave e10 at step 150, on the row of e11, and end on that folder's
    // file049.txt, so they cross a folder boundary.
    store.selectItem(WorkspacePanelItemID { "r/d10/e10/file100.txt" });
    QApplication::processEvents();
    std::vector<Sample> down;
    for (int i = 0; i < 200; ++i)
        down.push_back(milliseconds([&] {
            store.moveSelection(1);
            view.list()->viewport()->repaint();
        }));
    report("file tree: Down, store to repainted frame", down);

    // Opening a folder, and the first Down once the rows changed.
    std::vector<Sample> open, downAfter;
    const WorkspacePanelItemID folder { "r/d15/e15" };
    for (int i = 0; i < 50; ++i) {
        store.toggleExpansion(folder); // closes
        QApplication::processEvents();
        open.push_back(milliseconds([&] {
            store.toggleExpansion(folder);
            view.list()->viewport()->repaint();
        }));
        QApplication::processEvents();
        downAfter.push_back(milliseconds([&] {
            // Down on even rounds and up on odd ones, so the 50 rounds end on the row they began
            // with. The selection stays in d10, away from the folder being toggled.
            store.moveSelection(i % 2 == 0 ? 1 : -1);
            view.list()->viewport()->repaint();
        }));
    }
    report("file tree: opening a loaded folder of 250", open);
    report("file tree: the first Down after it", downAfter);
}

GitDomain::GitWorkspaceSnapshot bigSnapshot()
{
    GitDomain::GitWorkspaceSnapshot snapshot;
    const GitDomain::GitResourceGroup groups[] = { GitDomain::GitResourceGroup::staged, GitDomain::GitResourceGroup::changes,
        GitDomain::GitResourceGroup::untracked };
    for (int r = 0; r < 4; ++r) {
        GitDomain::GitRepositorySection section;
        section.id = GitDomain::GitRepositoryID { QStringLiteral("repo%1").arg(r) };
        // The paths only tell the repositories apart; the bench creates nothing there.
        section.snapshot.repository.workspaceURL = QUrl::fromLocalFile(QStringLiteral("/w/repo%1").arg(r));
        section.snapshot.repository.currentBranch = QStringLiteral("main");
        // Fifty files share a module, and the groups take turns. For f = 75 the path is
        // "src/module1/file75.cpp", the group is staged, and the last two numbers are 7 and 0.
        for (int f = 0; f < 1250; ++f)
            section.snapshot.resources << GitDomain::GitChangedResource { QStringLiteral("src/module%1/file%2.cpp").arg(f / 50).arg(f), std::nullopt,
                GitDomain::GitChangeStatus::modified, groups[f % 3], f % 17, f % 5 };
        snapshot.sections << section;
    }
    return snapshot;
}

void benchGit(const WorkspacePanelViewServices& services)
{
    const auto bus = std::make_shared<WorkspacePanelCommandBus>([](const WorkspacePanelCommand&) {});
    GitPanelStore store({}, bus);
    GitPanelView view(store, {}, services);
    view.resize(300, 900);
    view.show();
    QApplication::processEvents();
    const GitDomain::GitWorkspaceSnapshot snapshot = bigSnapshot();
    std::vector<Sample> first;
    for (int i = 0; i < 5; ++i) {
        // Back to an empty panel before each sample, so that every snapshot arrives as if it were
        // the first.
        store.setState({});
        QApplication::processEvents();
        first.push_back(milliseconds([&] {
            store.setWorkspaceSnapshot(snapshot, std::nullopt);
            view.list()->viewport()->repaint();
        }));
    }
    std::printf("source control: %d lines\n", view.list()->model()->rowCount());
    report("source control: first frame after the snapshot", first);
    scrollThrough(*view.list(), "source control: scrolling frames");
    // One step outside the timing, so that anything the first move does beyond a plain step is
    // left out of the 200 samples.
    store.moveSelection(1);
    std::vector<Sample> down;
    for (int i = 0; i < 200; ++i)
        down.push_back(milliseconds([&] {
            store.moveSelection(1);
            view.list()->viewport()->repaint();
        }));
    report("source control: Down, store to repainted frame", down);
    std::vector<Sample> open;
    const GitDomain::GitRepositoryID repository { "repo2" };
    for (int i = 0; i < 50; ++i) {
        // The untimed toggle closes the repository and the timed one opens it again, given that it
        // starts open. The ID must be one that bigSnapshot makes, repo0 to repo3.
        store.toggleRepositoryCollapsed(repository);
        QApplication::processEvents();
        open.push_back(milliseconds([&] {
            store.toggleRepositoryCollapsed(repository);
            view.list()->viewport()->repaint();
        }));
    }
    report("source control: opening a repository of 1,250", open);
}

void benchLoadTree()
{
    // Removes the folder and its 100,000 files when it goes out of scope, after the figures are
    // printed.
    QTemporaryDir disk;
    // Only its expandedIDs are used here; the files below repeat its names on disk so that those
    // IDs fit.
    const WorkspacePanelState state = bigTree();
    for (int d = 0; d < 20; ++d)
        for (int e = 0; e < 20; ++e) {
            const QString folder = disk.path() + QStringLiteral("/r/d%1/e%2").arg(d, 2, 10, QLatin1Char('0')).arg(e, 2, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            // Opening for writing creates an empty file, and the temporary QFile closes it at the
            // end of the statement.
            for (int f = 0; f < 250; ++f)
                QFile(folder + QStringLiteral("/file%1.txt").arg(f, 3, 10, QLatin1Char('0'))).open(QIODevice::WriteOnly);
        }
    const auto adapter = WorkspacePanelMultiRootFileSystemAdapter::local({ QUrl::fromLocalFile(disk.path() + "/r") });
    const QString root = adapter.rootIDs().value(0).rawValue;
    WorkspacePanelItemIDSet expanded;
    // The adapter has its own ID for the root, so the leading "r" is cut off and that ID put in
    // its place: "r/d15/e15" becomes the root's ID plus "/d15/e15", and "r" alone becomes the
    // root's ID.
    for (const WorkspacePanelItemID& id : state.expandedIDs)
        expanded.insert(WorkspacePanelItemID { root + id.rawValue.mid(1) });
    std::vector<Sample> loads;
    qsizetype files = 0;
    for (int i = 0; i < 4; ++i)
        loads.push_back(milliseconds([&] {
            const auto tree = adapter.loadTree(expanded);
            // Steps from the root to its first folder, that folder's first folder and its files.
            // value(0) gives an empty item where nothing was loaded, so a printed 250 shows that
            // the expanded IDs matched and 0 that they did not.
            files = tree.value(0).children.value(0).children.value(0).children.size();
        }));
    loads.erase(loads.begin()); // the cold run
    std::printf("loadTree: %lld files in each open folder\n", static_cast<long long>(files));
    report("loadTree of 100,000 files, warm", loads);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const WorkspacePanelViewServices services { AppMessaging::KavrelloTimerSource::eventLoop(), WorkspacePanelConfirmation::messageBox() };
    // With "open", the second argument is the number of rounds. Text that is not a number reads as
    // 0 and is raised to 1, because report needs a sample.
    if (argc > 1 && QByteArray(argv[1]) == "open") {
        benchTreeOpen(services, argc > 2 ? std::max(1, std::atoi(argv[2])) : 500);
        return 0;
    }
    benchTree(services);
    benchGit(services);
    benchLoadTree();
    return 0;
}
