// Figures for git around the service: LocalGitWorkspaceService::snapshot() of a root holding 40
// repositories of 1,000 files each (with the peak number of git processes alive at once, which
// the process runner bounds), one repository-monitor poll of an ordinary checkout and of a
// linked worktree, and the comparison adapter plus the all-changes buffer over a real diff of
// 300 changed files. Run it under `taskset -c 0,1` for the two-core figure.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include <QDir>
#include <QFile>

#include "EditorDomain/EditorComparisonDocument.h"
#include "EditorDomain/MultibufferModel.h"
#include "GitEditorIntegration/GitDiffComparisonAdapter.h"
#include "GitBenchFiles.h"
#include "GitInfrastructure/LocalGitService.h"
#include "GitInfrastructure/LocalGitWorkspaceService.h"
#include "GitInfrastructure/RepositorySignature.h"
#include "GitTestSupport/GitTestRepository.h"

using namespace GitDomain;
using namespace GitInfrastructure;
using GitTestSupport::GitTestRepository;
using GitBench::body;
using GitBench::writeFile;

namespace {

// The children of this process right now, over all its threads.
int childProcessCount()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task) + QStringLiteral("/children"));
        if (children.open(QIODevice::ReadOnly))
            for (const QByteArray& pid : children.readAll().split(' '))
                count += pid.trimmed().isEmpty() ? 0 : 1;
    }
    return count;
}

GitTestRepository* workspace = nullptr;

// 40 repositories of 1,000 files (10 folders of 100), each with 10 edits and 5 new files.
void generateWorkspace()
{
    if (workspace)
        return;
    std::fprintf(stderr, "generating 40 repositories of 1,000 files...\n");
    workspace = new GitTestRepository;
    const QString root = workspace->sandbox() + QStringLiteral("/workspace");
    for (int r = 0; r < 40; ++r) {
        const QString repo = root + QStringLiteral("/repo%1").arg(r);
        for (int folder = 0; folder < 10; ++folder) {
            QDir().mkpath(repo + QStringLiteral("/pkg%1").arg(folder));
            for (int file = 0; file < 100; ++file)
                writeFile(repo + QStringLiteral("/pkg%1/file%2.txt").arg(folder).arg(file), body(file, 10));
        }
        workspace->git({"init", "-q", "-b", "main", repo});
        workspace->git({"-C", repo, "add", "-A"});
        workspace->git({"-C", repo, "commit", "-q", "-m", "files"});
    }
    // Files written in the same second as the index are racily clean and git re-reads all of
    // them on every status; a checkout someone works in has an index newer than its files.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    for (int r = 0; r < 40; ++r) {
        const QString repo = root + QStringLiteral("/repo%1").arg(r);
        workspace->git({"-C", repo, "update-index", "-q", "--refresh"});
        for (int i = 0; i < 10; ++i)
            writeFile(repo + QStringLiteral("/pkg%1/file%2.txt").arg(i).arg(i), body(i + 1000, 12));
        for (int i = 0; i < 5; ++i)
            writeFile(repo + QStringLiteral("/new%1.txt").arg(i), body(i, 3));
    }
}

void WorkspaceSnapshot40Repositories(benchmark::State& state)
{
    generateWorkspace();
    const LocalGitWorkspaceService service({QUrl::fromLocalFile(workspace->sandbox() + QStringLiteral("/workspace"))},
                                           {std::nullopt, workspace->environment()});
    int peak = 0;
    qsizetype sections = 0;
    // The CPU the git processes used, which a loaded machine does not inflate: on two idle
    // cores the snapshot takes at least half of it.
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    for (auto _ : state) {
        std::atomic<bool> running{true};
        std::thread sampler([&] {
            while (running) {
                peak = std::max(peak, childProcessCount());
                usleep(500);
            }
        });
        sections = service.snapshot().result().sections.size();
        running = false;
        sampler.join();
    }
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    const double childCpu = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) - seconds(before.ru_stime);
    state.counters["gitCpuMsPerSnapshot"] = childCpu * 1000 / double(state.iterations());
    state.counters["sections"] = double(sections);
    state.counters["peakGitProcesses"] = peak;
}

GitTestRepository* monitored = nullptr;
QString worktree;

void MonitorPoll(benchmark::State& state)
{
    if (!monitored) {
        monitored = new GitTestRepository;
        monitored->commitAll("first");
        monitored->git({"branch", "topic"});
        worktree = monitored->sandbox() + QStringLiteral("/wt");
        monitored->git({"worktree", "add", "-q", worktree, "topic"});
    }
    const QString folder = state.range(0) == 0 ? monitored->path() : worktree;
    const RepositoryFileSystem& fileSystem = *RepositoryFileSystem::local();
    for (auto _ : state)
        benchmark::DoNotOptimize(RepositorySignature::capture(folder, fileSystem));
    state.SetLabel(state.range(0) == 0 ? "checkout" : "linked worktree");
}

GitDiffSnapshot* changeSet = nullptr;

// 300 files of 200 lines, each with three edits, diffed once with whole-file context.
void AdapterAndMultibuffer300Files(benchmark::State& state)
{
    if (!changeSet) {
        GitTestRepository repository;
        QDir().mkpath(repository.absolute("src"));
        for (int file = 0; file < 300; ++file)
            writeFile(repository.absolute(QStringLiteral("src/file%1.txt").arg(file)), body(file, 200));
        repository.commitAll("files");
        for (int file = 0; file < 300; ++file) {
            QByteArray text = body(file, 200);
            text.replace("line 10 ", "line ten ");
            text.replace("line 100 ", "line hundred ");
            text += "appended\n";
            writeFile(repository.absolute(QStringLiteral("src/file%1.txt").arg(file)), text);
        }
        LocalGitService service(repository.url(), {std::nullopt, repository.environment()});
        changeSet = new GitDiffSnapshot(service.diff(GitDiffScope::unstaged()).result().value());
    }
    const QUrl root = QUrl::fromLocalFile(QStringLiteral("/work/repo"));
    for (auto _ : state) {
        const auto documents = GitEditorIntegration::GitDiffComparisonAdapter::comparisonDocuments(*changeSet, GitDiffScope::unstaged(),
                                                                                                  std::nullopt, std::nullopt, root);
        benchmark::DoNotOptimize(EditorDomain::MultibufferBuilder::build(documents, false));
    }
    state.counters["files"] = double(changeSet->files.size());
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("WorkspaceSnapshot40Repositories", WorkspaceSnapshot40Repositories)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(3);
    benchmark::RegisterBenchmark("MonitorPoll", MonitorPoll)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("AdapterAndMultibuffer300Files", AdapterAndMultibuffer300Files)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete workspace;
    delete monitored;
    delete changeSet;
    return 0;
}
