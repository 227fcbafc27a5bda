// Main-thread costs of the workspace panel's tree service and stores on large inputs.
#include "WorkspacePanel/Stores/FileTreePanelStore.h"
#include "WorkspacePanel/Stores/GitPanelStore.h"

#include <QCoreApplication>
#include <QFuture>

#include <benchmark/benchmark.h>

using namespace WorkspacePanel;
using namespace WorkspacePanelDomain;

namespace {

// The benchmarks below name items by hand, such as "root/dir 300" and "file 200.txt", so both
// counts must stay large enough for those numbers to exist. Numbering starts at 1.
constexpr int folderCount = 400;
constexpr int filesPerFolder = 250;

// The ID is the folder's ID, a slash and the name, so two stems give two sets with no ID in
// common, which SetLoadedChildren relies on.
QList<WorkspacePanelItem> files(const QString& folder, const QString& stem)
{
    QList<WorkspacePanelItem> items;
    items.reserve(filesPerFolder);
    for (int i = 1; i <= filesPerFolder; ++i) {
        const QString name = QStringLiteral("%1 %2.txt").arg(stem).arg(i);
        items.append({ WorkspacePanelItemID { folder + u'/' + name }, name, WorkspacePanelItemKind::file });
    }
    return items;
}

// One open root holding 400 open folders of 250 files: 100,401 items, every one a row.
const WorkspacePanelState& bigTree()
{
    // Built once, on the first call, and shared as const. Each benchmark calls it before its timed
    // loop, so the building is never part of a figure.
    static const WorkspacePanelState state = [] {
        WorkspacePanelState s;
        WorkspacePanelItem root { WorkspacePanelItemID { "root" }, "project", WorkspacePanelItemKind::folder };
        QList<WorkspacePanelItem> folders;
        for (int f = 1; f <= folderCount; ++f) {
            const QString id = QStringLiteral("root/dir %1").arg(f);
            folders.append({ WorkspacePanelItemID { id }, QStringLiteral("dir %1").arg(f), WorkspacePanelItemKind::folder, files(id, "file") });
            s.expandedIDs.insert(WorkspacePanelItemID { id });
        }
        // The children go in before the root is copied into rootItems; a later change to the local
        // root would not reach that copy.
        root.children = folders;
        s.rootItems = { root };
        s.expandedIDs.insert(root.id);
        return s;
    }();
    return state;
}

std::shared_ptr<WorkspacePanelCommandBus> busWithSink()
{
    // The handler and the sink do no work. A default-constructed QFuture counts as finished, so it
    // stands for nothing pending.
    return std::make_shared<WorkspacePanelCommandBus>([](const WorkspacePanelCommand&) {},
        WorkspacePanelCommandBus::Sink { [](WorkspacePanelCommand) { return QFuture<void>(); } });
}

void VisibleItems(benchmark::State& state)
{
    const WorkspacePanelTreeService service;
    const WorkspacePanelState& tree = bigTree();
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<WorkspacePanelVisibleItem> items = service.visibleItems(tree);
        rows = items.size();
        benchmark::DoNotOptimize(items.constData());
    }
    // Should read 100,401; a smaller figure means that part of the tree was not listed and the
    // timing is for less work.
    state.counters["rows"] = double(rows);
}
BENCHMARK(VisibleItems)->Unit(benchmark::kMillisecond);

// One key press: the next state published, the rows kept, `selectItem` handled and its sink
// call posted. Posted calls are delivered between batches, outside the timing.
void MoveSelection(benchmark::State& state)
{
    // A copy, so selecting an item leaves the shared tree as it was.
    WorkspacePanelState start = bigTree();
    start.selection.selectedIDs = { WorkspacePanelItemID { "root/dir 200/file 125.txt" } };
    FileTreePanelStore store(start, busWithSink());
    store.moveSelection(1); // lists the rows once
    // The untimed step above went down one row, so the first timed step goes back up and the
    // selection then swings between two neighbouring rows, however many iterations run.
    int step = -1;
    int sinceDrain = 0;
    for (auto _ : state) {
        store.moveSelection(step);
        step = -step;
        // Pausing the timer has a cost of its own, so the queue is emptied once per 1,000 steps
        // and not after each one.
        if (++sinceDrain == 1000) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            sinceDrain = 0;
            state.ResumeTiming();
        }
    }
    // Delivers the calls of the last unfinished batch while the store still exists: 2,500 steps
    // would leave 500 of them.
    QCoreApplication::processEvents();
}
BENCHMARK(MoveSelection)->Unit(benchmark::kMicrosecond);

// A folder's 250 children arriving: sorted into display order and published.
void SetLoadedChildren(benchmark::State& state)
{
    FileTreePanelStore store(bigTree(), busWithSink());
    const WorkspacePanelItemID folder { "root/dir 200" };
    // Two lists with different names take turns, so no call is handed the children it set the time
    // before.
    const QList<WorkspacePanelItem> lists[] = { files(folder.rawValue, "alpha"), files(folder.rawValue, "beta") };
    int which = 0;
    for (auto _ : state) {
        store.setLoadedChildren(lists[which], folder);
        which = 1 - which;
    }
}
BENCHMARK(SetLoadedChildren)->Unit(benchmark::kMicrosecond);

// Ten files from one folder into another of 250.
void MoveTenItems(benchmark::State& state)
{
    const WorkspacePanelTreeService service;
    const WorkspacePanelState& tree = bigTree();
    WorkspacePanelItemIDSet moved;
    // Picks files 20, 40 and so on up to 200, all within the folder's 250. The destination has
    // files of the same ten names, so every moved file meets a namesake.
    for (int i = 1; i <= 10; ++i)
        moved.insert(WorkspacePanelItemID { QStringLiteral("root/dir 100/file %1.txt").arg(i * 20) });
    const WorkspacePanelItemID destination { "root/dir 300" };
    for (auto _ : state) {
        // The result is a new state and the const tree stays unmoved, so each iteration does the
        // same move.
        const WorkspacePanelState after = service.moving(moved, destination, tree);
        benchmark::DoNotOptimize(after.rootItems.constData());
    }
}
BENCHMARK(MoveTenItems)->Unit(benchmark::kMicrosecond);

void VisibleResources(benchmark::State& state)
{
    using namespace GitDomain;
    GitWorkspaceSnapshot snapshot;
    for (int r = 0; r < 4; ++r) {
        GitRepositorySection section;
        section.id = GitRepositoryID { QStringLiteral("repository %1").arg(r) };
        for (int i = 0; i < 1000; ++i) {
            // Fifty files share a module and the groups take turns: i = 75 gives "src/module
            // 1/file 75.c" with group index 3.
            GitChangedResource resource;
            resource.path = QStringLiteral("src/module %1/file %2.c").arg(i / 50).arg(i);
            resource.group = allGitResourceGroups[i % 4];
            section.snapshot.resources.append(resource);
        }
        snapshot.sections.append(section);
    }
    GitPanelStore store({}, busWithSink());
    store.setWorkspaceSnapshot(snapshot, std::nullopt);
    for (auto _ : state) {
        const QList<GitPanelResourceRow> rows = store.visibleResources();
        benchmark::DoNotOptimize(rows.constData());
    }
}
BENCHMARK(VisibleResources)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the benchmarks run, since MoveSelection delivers posted calls through it.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
