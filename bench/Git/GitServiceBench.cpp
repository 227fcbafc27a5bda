// Figures for the git service on a repository of 50,000 files with 1,000 mixed changes:
// status() beside raw `git status --porcelain=v2 --branch`, diff(unstaged) beside raw
// `git diff --unified=20000`, both run with the same environment in the same run; the
// porcelain reader on that status; the diff reader on a 20 MiB patch.
#include <benchmark/benchmark.h>

#include <cstdio>

#include <QDir>
#include <QFile>

#include "GitBenchFiles.h"
#include "GitInfrastructure/GitDiffParser.h"
#include "GitInfrastructure/GitEnvironment.h"
#include "GitInfrastructure/GitPorcelainV2Parser.h"
#include "GitInfrastructure/GitProcessRunner.h"
#include "GitInfrastructure/LocalGitService.h"
#include "GitTestSupport/GitTestRepository.h"

using namespace GitDomain;
using namespace GitInfrastructure;
using GitTestSupport::GitTestRepository;
using GitBench::body;
using GitBench::writeFile;

namespace {

// Shared by the benchmarks below and null until generate() first runs, so whatever reads it must
// call generate() first. main() frees it.
GitTestRepository* repository = nullptr;
// Raw porcelain output captured once by generate(), so that ParsePorcelainStatus times parsing
// without starting git.
QString statusText;
// Filled by makePatch() alone; ParseDiff needs no repository.
QString patchText;

// 500 folders of 100 files, committed; then 1,000 changes: 600 edits, 150 deletions, 150 new
// files and 100 staged edits.
void generate()
{
    // The library may call a benchmark function several times while it settles the iteration
    // count, and several benchmarks share this repository, so only the first call builds it.
    if (repository)
        return;
    std::fprintf(stderr, "generating a repository of 50,000 files with 1,000 changes...\n");
    repository = new GitTestRepository;
    for (int folder = 0; folder < 500; ++folder) {
        const QString dir = repository->absolute(QStringLiteral("pkg%1").arg(folder));
        QDir().mkpath(dir);
        // The seed is unique to each file (pkg3/file7 gets 307), so no two committed files have
        // the same content.
        for (int file = 0; file < 100; ++file)
            writeFile(dir + QStringLiteral("/file%1.txt").arg(file), body(folder * 100 + file, 20));
    }
    repository->commitAll("50,000 files");
    for (int i = 0; i < 1000; ++i) {
        // Each i below 1000 gives a different folder and file pair, so no change overwrites
        // another: i = 620 deletes pkg120/file1.txt, and i = 920 stages pkg420/file1.txt.
        const int folder = i % 500;
        const int file = i / 500;
        const QString path = repository->absolute(QStringLiteral("pkg%1/file%2.txt").arg(folder).arg(file));
        if (i < 600)
            writeFile(path, body(i, 20).replace("ordinary", "changed"));
        else if (i < 750)
            QFile::remove(path);
        else if (i < 900)
            writeFile(repository->absolute(QStringLiteral("pkg%1/new%2.txt").arg(folder).arg(i)), body(i, 5));
        else {
            // One line more than the 20 committed, and under another seed, so the staged file
            // differs in length as well as in text.
            writeFile(path, body(i, 21));
            repository->git({"add", "--", path});
        }
    }
    // Taken after the last change, so it lists all of them. It must be refreshed here if the mix
    // of changes is altered.
    statusText = repository->git({"status", "--porcelain=v2", "--branch"});
}

QProcessEnvironment gitEnvironment() { return GitEnvironment::forGit(repository->environment()); }

void runRaw(benchmark::State& state, const QStringList& arguments)
{
    // Must come before the request is filled in, since the path and the environment are read
    // through the repository pointer.
    generate();
    GitProcessRunner::Request request;
    request.executable = gitExecutableURL().toLocalFile();
    request.arguments = arguments;
    request.workingDirectory = repository->path();
    request.environment = gitEnvironment();
    request.maxOutputBytes = qsizetype(1) << 30;
    for (auto _ : state) {
        // result() blocks until the run is over, so an iteration covers the whole life of the git
        // process.
        const auto output = GitProcessRunner::run(request).result();
        // Plain `git diff` exits with 0 even when it finds differences, so any other code is a
        // real failure for both commands.
        if (!output || output->exitCode != 0)
            state.SkipWithError("raw git failed");
        benchmark::DoNotOptimize(output);
    }
}

void RawGitStatus(benchmark::State& state) { runRaw(state, {"status", "--porcelain=v2", "--branch"}); }

void ServiceStatus(benchmark::State& state)
{
    generate();
    // Built outside the loop, so its construction is not part of the figure.
    LocalGitService service(repository->url(), {std::nullopt, repository->environment()});
    for (auto _ : state) {
        const auto snapshot = service.status().result();
        // 600 + 150 + 150 + 100 changes touch 1,000 different paths; a smaller count means that
        // some were missed, and the time would not be comparable.
        if (!snapshot || snapshot->resources.size() < 1000)
            state.SkipWithError("status failed");
        benchmark::DoNotOptimize(snapshot);
    }
}

// Compares the working tree with the index, so the 600 edits and 150 deletions appear, but not the
// staged edits or the untracked files. With files of about 20 lines, the context always spans the
// whole file.
void RawGitDiff(benchmark::State& state) { runRaw(state, {"diff", "--unified=20000"}); }

void ServiceDiffUnstaged(benchmark::State& state)
{
    generate();
    LocalGitService service(repository->url(), {std::nullopt, repository->environment()});
    for (auto _ : state) {
        const auto snapshot = service.diff(GitDiffScope::unstaged()).result();
        if (!snapshot)
            state.SkipWithError(snapshot.error().message().toUtf8().constData());
        benchmark::DoNotOptimize(snapshot);
    }
}

void ParsePorcelainStatus(benchmark::State& state)
{
    generate();
    const QUrl url = repository->url();
    for (auto _ : state)
        benchmark::DoNotOptimize(GitPorcelainV2Parser::parse(statusText, url, url));
    // Parsed once more after the timed loop, only to report the count.
    state.counters["resources"] = double(GitPorcelainV2Parser::parse(statusText, url, url).resources.size());
}

// A 20 MiB patch of files, each one hunk of context, removed and added lines.
void makePatch()
{
    if (!patchText.isEmpty())
        return;
    // The size is checked before each file, so the patch ends with a complete file and slightly
    // exceeds the limit.
    for (int n = 0; patchText.size() < 20 * 1024 * 1024; ++n) {
        const QString path = QStringLiteral("src/module%1/file%2.cpp").arg(n % 97).arg(n);
        patchText += QStringLiteral("diff --git a/%1 b/%1\nindex 1111111..2222222 100644\n--- a/%1\n+++ b/%1\n@@ -1,200 +1,200 @@\n").arg(path);
        for (int i = 0; i < 200; ++i) {
            const QString line = QStringLiteral("    value = compute(%1, other, \"text\");\n").arg(i);
            if (i % 10 == 3)
                patchText += u'-' + line + u'+' + QString(line).replace("compute", "evaluate");
            else
                patchText += u' ' + line;
        }
    }
}

void ParseDiff(benchmark::State& state)
{
    makePatch();
    // The reader sees decoded text; the figure counts the patch's UTF-8 bytes.
    const qint64 bytes = patchText.toUtf8().size();
    // Derives the name-status list from the patch itself, so both inputs name the same files in
    // the same order: "+++ b/src/module3/file100.cpp" becomes "M", a tab and the path.
    QString nameStatus;
    for (QStringView line : QStringView(patchText).tokenize(u'\n'))
        if (line.startsWith(u"+++ b/"))
            nameStatus += QStringLiteral("M\t") + line.sliced(6).toString() + u'\n';
    // Once untimed, so the figure is the steady state and not a fresh process's first touch
    // of its memory.
    benchmark::DoNotOptimize(GitDiffParser::parse(nameStatus, u"", patchText));
    for (auto _ : state)
        benchmark::DoNotOptimize(GitDiffParser::parse(nameStatus, u"", patchText));
    state.SetBytesProcessed(state.iterations() * bytes);
}

} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv before the benchmarks are registered and run.
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("RawGitStatus", RawGitStatus)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark("ServiceStatus", ServiceStatus)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark("ParsePorcelainStatus", ParsePorcelainStatus)->Unit(benchmark::kMicrosecond)->MinTime(2);
    benchmark::RegisterBenchmark("RawGitDiffUnified20000", RawGitDiff)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark("ServiceDiffUnstaged", ServiceDiffUnstaged)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark("ParseDiff20MiB", ParseDiff)->Unit(benchmark::kMillisecond)->MinTime(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Still null if a filter selected only ParseDiff20MiB, in which case the delete does nothing.
    delete repository;
    return 0;
}
