// Figures for the worktrees tab. Run with QT_QPA_PLATFORM=offscreen (and taskset -c 0,1 for two
// cores). A repository of 30 names (main and 29 branches, some off others) is built from scratch
// (435 ahead/behind pairs and 29 diff stats) with plain git, then again through a wrapper that
// logs when each git run starts and ends, for the peak number of git processes at once; then
// rebuilt with its caches and nothing moved. A search keystroke is timed on the main thread
// through the store and the shown panel over 2,000 rows, and a scroll frame over 500 rows.
#include "FakeTimerSource.h"
#include "GitTestSupport/GitTestRepository.h"
#include "Kavrello/Worktrees/WorktreesPanelView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLayout>
#include <QListView>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

using Kavrello::BranchNodeVM;
using Kavrello::WorktreesPanelStore;

namespace {

// Takes its own copy, so the sort leaves the caller's figures in the order they were measured. The
// vector must not be empty, as element 0 is read even then. For an even count it gives the upper
// of the two middle figures; for the 45 keystrokes below it gives index 22.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs `body` once, on the calling thread, and returns the elapsed wall-clock time rather than CPU
// time, so time spent waiting for child processes counts too. Dividing nanoseconds keeps fractions
// of a millisecond.
template <typename F>
double milliseconds(F&& body)
{
    QElapsedTimer timer;
    timer.start();
    body();
    return timer.nsecsElapsed() / 1e6;
}

// Turns the wrapper's log into +1 and -1 steps in time order and returns the highest running sum,
// or -1 if the log can't be opened. Starts at 100 and 150 with ends at 200 and 250 give 1, 2, 1,
// 0, so the peak is 2.
int peakProcesses(const QString& log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    std::vector<std::pair<qint64, int>> events;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The split leaves an empty piece after the last newline, which the size check drops.
        // `mid(2)` skips the sign and the space before the timestamp.
        if (line.size() > 2)
            events.push_back({ line.mid(2).toLongLong(), line[0] == '+' ? 1 : -1 });
    }
    // Runs can log out of order, so the lines are sorted by time. At equal times the pair's second
    // member decides: -1 sorts before +1, so a run that ends just as another starts is not counted
    // as overlapping it.
    std::sort(events.begin(), events.end());
    int running = 0, peak = 0;
    for (const auto& [when, step] : events) {
        running += step;
        peak = std::max(peak, running);
    }
    return peak;
}

// Builds row `i` by arithmetic alone, so the same rows come out every time. Row 20 is
// `team-3/feature-20-login` at depth 3, without children, with 20 additions and 6 deletions; if
// `rich`, it also has a pull request (20 divides by 4) and a worktree (20 divides by 5).
BranchNodeVM syntheticNode(int i, bool rich)
{
    BranchNodeVM node;
    node.repoPath = QUrl::fromLocalFile("/repo");
    node.repoName = "repo";
    node.branch = i == 0 ? QStringLiteral("main") : QStringLiteral("team-%1/feature-%2-login").arg(i % 17).arg(i);
    // Rows after the trunk cycle through depths 2, 3 and 1. Those at depth 3 are the ones with `i
    // % 3 == 2`, which the `hasChildren` line leaves without children.
    node.depth = i == 0 ? 0 : 1 + (i % 3);
    node.isTrunk = i == 0;
    node.hasChildren = i == 0 || i % 3 != 2;
    node.parentBranch = i == 0 ? std::nullopt : std::optional<QString>("main");
    node.diffLoaded = true;
    node.additions = i % 40;
    node.deletions = i % 7;
    if (rich && i % 4 == 0)
        node.pr = GitInfrastructure::GitHubPR { i, node.branch, "main", i % 8 == 0, "https://github.com/o/r/pull/1", "Title" };
    if (rich && i % 5 == 0) {
        node.isWorktree = true;
        node.worktreePath = QUrl::fromLocalFile(QStringLiteral("/repo/.worktrees/w%1").arg(i));
    }
    return node;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Unbuffered, so each figure is out as soon as it is printed, even if a later step ends the
    // program.
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    GitTestSupport::GitTestRepository repository;
    repository.write("README", "start\n");
    repository.commitAll("start");
    for (int i = 1; i < 30; ++i) {
        // Every fourth branch starts from the one before it (b4 from b3, b8 from b7), the others
        // from main. The base exists by then, because the previous turn created it.
        const QString base = i % 4 == 0 ? QStringLiteral("b%1").arg(i - 1) : QStringLiteral("main");
        repository.git({ "branch", QStringLiteral("b%1").arg(i), base });
        repository.commitOn(QStringLiteral("b%1").arg(i), 1 + i % 3);
    }
    repository.git({ "checkout", "-q", "main" });
    GitInfrastructure::GitHubCLI::Options noGh;
    noGh.environment = QProcessEnvironment();
    // The environment starts empty and its PATH names a folder meant not to exist, which keeps the
    // GitHub command line out of the figures. Git gets its environment separately, from the
    // repository.
    noGh.environment->insert("PATH", "/nonexistent");
    WorktreesPanelStore::GitAccess plain;
    plain.git.environment = repository.environment();
    plain.gitHub = noGh;
    WorktreesPanelStore::GitAccess logging = plain;

    // The measurements skipped here sit in a block of their own because a `goto` may not jump past
    // initialised variables into their scope. `logging` is declared before the jump for the same
    // reason.
    if (qEnvironmentVariableIsSet("WORKTREES_BENCH_VIEWS_ONLY"))
        goto views;
    {
    std::vector<double> firsts;
    WorktreesPanelStore::TreeResult first;
    // Empty caches go in each time, so every run is a build from scratch. `first` keeps the last
    // result, whose caches feed the rebuilds below.
    for (int run = 0; run < 3; ++run)
        firsts.push_back(milliseconds([&] { first = WorktreesPanelStore::buildTree({ repository.url() }, {}, plain); }));
    std::printf("first build, 30 names (%lld pairs, %lld diff stats): median %.0f ms of %zu runs (rows %lld)\n",
        qlonglong(first.caches.pair.size()), qlonglong(first.caches.diff.size()), median(firsts), firsts.size(), qlonglong(first.nodes.size()));

    const QString log = repository.sandbox() + "/git-runs.log";
    const QString wrapper = repository.sandbox() + "/logging-git";
    QFile script(wrapper);
    script.open(QIODevice::WriteOnly);
    // The wrapper saves git's exit code before logging the end and exits with it, so callers see
    // the same outcome as from git itself. `arg` fills both `%1` places with the log's path and
    // leaves `%s%N` alone, since its markers need digits. `%N`, the nanoseconds, is an extension
    // of GNU date.
    script.write(QString("#!/bin/sh\necho \"+ $(date +%s%N)\" >> '%1'\ngit \"$@\"\nrc=$?\necho \"- $(date +%s%N)\" >> '%1'\nexit $rc\n").arg(log).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    logging.git.executable = wrapper;
    // Only the log of this build is used. It is not timed, so the wrapper's extra processes stay
    // out of the build figures.
    WorktreesPanelStore::buildTree({ repository.url() }, {}, logging);
    std::printf("peak git processes at once during a first build: %d\n", peakProcesses(log));

    std::vector<double> rebuilds;
    // Each rebuild's result is dropped; the caches passed in are those of the last build from
    // scratch.
    for (int run = 0; run < 9; ++run)
        rebuilds.push_back(milliseconds([&] { WorktreesPanelStore::buildTree({ repository.url() }, first.caches, plain); }));
    std::printf("rebuild, nothing moved: median %.1f ms, best %.1f ms of %zu runs\n", median(rebuilds), *std::min_element(rebuilds.begin(), rebuilds.end()),
        rebuilds.size());

    }
views:
    // The panel over synthetic rows.
    // Timers that never fire: the window's refresh would rebuild from the (empty) roots.
    auto timers = std::make_shared<Testing::FakeTimerSource>();
    WorktreesPanelStore store(WorktreesPanelStore::Dependencies { nullptr, timers, {}, [](const QUrl&) { return nullptr; } });
    Kavrello::WorktreesPanelView view(store, {}, { timers, nullptr });
    view.resize(320, 900);
    view.show();
    QCoreApplication::processEvents();
    QList<BranchNodeVM> many;
    for (int i = 0; i < 2000; ++i)
        many.append(syntheticNode(i, true));
    store.applyBuild({ many, {} });
    // Lets the list take in the 2,000 rows before the timing starts, so that work is not charged
    // to the first keystroke.
    QCoreApplication::processEvents();
    std::vector<double> keystrokes;
    const QStringList queries { "f", "fe", "fea", "feat", "feature-1", "feature-1", "feature-", "featur", "" };
    for (int round = 0; round < 5; ++round) {
        for (const QString& query : queries)
            keystrokes.push_back(milliseconds([&] {
                store.setSearchQuery(query);
                view.list()->doItemsLayout(); // the rows' layout, which the list would do on its next turn
            }));
    }
    {
        // A second store with the same rows but no panel attached. Set against the figure for
        // store and panel, it shows how much of a keystroke the model and the list take.
        WorktreesPanelStore alone(WorktreesPanelStore::Dependencies { nullptr, timers, {}, [](const QUrl&) { return nullptr; } });
        alone.applyBuild({ many, {} });
        std::vector<double> storeOnly;
        for (int round = 0; round < 5; ++round) {
            for (const QString& query : queries)
                storeOnly.push_back(milliseconds([&] { alone.setSearchQuery(query); }));
        }
        std::printf("search keystroke over 2,000 rows, the store alone: median %.3f ms, worst %.3f ms\n", median(storeOnly),
            *std::max_element(storeOnly.begin(), storeOnly.end()));
    }
    std::printf("search keystroke over 2,000 rows (store, list model, list): median %.3f ms, worst %.3f ms\n", median(keystrokes),
        *std::max_element(keystrokes.begin(), keystrokes.end()));

    QList<BranchNodeVM> fiveHundred = many.mid(0, 500);
    store.applyBuild({ fiveHundred, {} });
    QCoreApplication::processEvents();
    QListView* list = view.list();
    // The list needs its final height and its rows laid out before the scroll bar has a range.
    // With a maximum of 0 the loop below would take no step and the program would return 1.
    view.layout()->activate();
    list->doItemsLayout();
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    std::printf("(scroll range %d px, list %d px high, %d rows, visible %d, row 499 at %d)\n", list->verticalScrollBar()->maximum(), list->viewport()->height(),
        list->model()->rowCount(), int(list->isVisible()), list->visualRect(list->model()->index(499, 0)).top());
    std::vector<double> frames;
    QScrollBar* bar = list->verticalScrollBar();
    // `setValue` stops at the maximum, so the last step may move less than 37 px. The loop ends
    // there or after 200 steps, at most 7,400 px.
    for (int step = 0; step < 200 && bar->value() < bar->maximum(); ++step) {
        frames.push_back(milliseconds([&] {
            bar->setValue(bar->value() + 37);
            // `repaint` paints before it returns, so the painting falls inside the timed body;
            // `update` would only schedule it for a later turn.
            list->viewport()->repaint();
        }));
    }
    if (frames.empty())
        return 1;
    std::printf("scroll frame over 500 rows (%zu frames of 37 px): median %.2f ms, worst %.2f ms\n", frames.size(), median(frames),
        *std::max_element(frames.begin(), frames.end()));
    return 0;
}
