// Costs of the agent integrations that run often: a hook script per agent event, the Claude Code
// session lookup at every session snapshot, and the context store's save.
#include "Kavrello/Agents/AgentHookFiles.h"
#include "Kavrello/Agents/AgentSessionPersistenceStore.h"
#include "Kavrello/Agents/ClaudeSessionLookup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Kavrello;

namespace {

struct Run {
    // From fork to exit.
    double seconds = 0;
    // The processor time of the script and what it ran (user and system).
    double cpuSeconds = 0;
};

// One run of the script as an agent starts it: a new session whose terminal is a fresh
// pseudo-terminal, the JSON on a pipe.
Run runHook(const QByteArray& script, const QByteArray& payload, const QByteArray& home)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ::grantpt(master);
    ::unlockpt(master);
    const QByteArray slave = ::ptsname(master);
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0)
        return {};
    const QByteArray homeVariable = "HOME=" + home;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int terminal = ::open(slave.constData(), O_RDWR);
        ::dup2(in[0], 0);
        ::dup2(terminal, 1);
        ::dup2(terminal, 2);
        char* const argv[] = { const_cast<char*>("/bin/sh"), const_cast<char*>(script.constData()), nullptr };
        char* const envp[] = { const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>(homeVariable.constData()),
            const_cast<char*>("TOLVA_CLI_AGENT_PROTOCOL_VERSION=1"), const_cast<char*>("TOLVA_AGENT_KIND=claude"), nullptr };
        ::execve("/bin/sh", argv, envp);
        ::_exit(127);
    }
    ::close(in[0]);
    if (::write(in[1], payload.constData(), size_t(payload.size())) < 0)
        std::abort();
    ::close(in[1]);
    int status = 0;
    rusage usage {};
    ::wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto toSeconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    // What it wrote is drained after the timing (the terminal keeps it meanwhile).
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    char buffer[8192];
    while (::read(master, buffer, sizeof buffer) > 0) {
    }
    ::close(master);
    return { seconds, toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime) };
}

// The hook's run against the cost of starting any shell on this machine.
void measureRuns(benchmark::State& state, const QByteArray& script, const QByteArray& payload, const QByteArray& home)
{
    std::vector<double> runs;
    std::vector<double> cpu;
    for (auto _ : state) {
        const Run run = runHook(script, payload, home);
        state.SetIterationTime(run.seconds);
        runs.push_back(run.seconds);
        cpu.push_back(run.cpuSeconds);
    }
    std::sort(runs.begin(), runs.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["median_ms"] = runs.empty() ? 0 : runs[runs.size() / 2] * 1000;
    state.counters["median_cpu_ms"] = cpu.empty() ? 0 : cpu[cpu.size() / 2] * 1000;
}

void BM_HookRunOn4KiBPrompt(benchmark::State& state)
{
    QTemporaryDir home;
    const auto folder = AgentHookFiles::installScripts(home.path());
    if (!folder) {
        state.SkipWithError("no hook scripts");
        return;
    }
    const QByteArray script = QFile::encodeName(*folder + QStringLiteral("/on-prompt-submit.sh"));
    QByteArray prompt;
    while (prompt.size() < 4096)
        prompt += "Refactor the parser so that \\\"quoted\\\" fields survive | and \\n newlines; ";
    const QByteArray payload = R"({"session_id":"1f0c2d9e-7a1b-4c55-9d3e-2b8a6f0e4c11","transcript_path":"/home/u/.claude/projects/x.jsonl","cwd":"/home/u/work","hook_event_name":"UserPromptSubmit","prompt":")"
        + prompt.left(4096) + R"("})";
    measureRuns(state, script, payload, QFile::encodeName(home.path()));
}
BENCHMARK(BM_HookRunOn4KiBPrompt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// The floor under every hook: a shell that starts and does nothing, in the same terminal set-up.
void BM_EmptyShellScriptBaseline(benchmark::State& state)
{
    QTemporaryDir folder;
    QFile empty(folder.filePath(QStringLiteral("empty.sh")));
    empty.open(QIODevice::WriteOnly);
    empty.write(":\n");
    empty.close();
    measureRuns(state, QFile::encodeName(empty.fileName()), QByteArray(), QFile::encodeName(folder.path()));
}
BENCHMARK(BM_EmptyShellScriptBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_WarmClaudeSessionLookupOf100Files(benchmark::State& state)
{
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral(".claude/sessions")));
    const pid_t self = ::getpid();
    // Sessions of processes that ended, of processes elsewhere in the tree, and the one of the
    // shell, the oldest, so every other file is weighed before it.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1000);
    for (int i = 0; i < 100; ++i) {
        const qint64 pid = i == 0 ? self : i % 2 == 0 ? 4'000'000 + i : ::getppid();
        QFile file(home.filePath(QStringLiteral(".claude/sessions/%1.json").arg(i)));
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(QJsonObject { { "pid", pid }, { "sessionId", QStringLiteral("session-%1").arg(i) }, { "cwd", "/home/u/work" },
                                                 { "startedAt", qint64(1760000000000) } })
                .toJson());
        file.setFileTime(start.addSecs(i), QFileDevice::FileModificationTime);
    }
    ClaudeSessionLookup lookup(home.path());
    if (lookup.claudeSessionId(self) != QStringLiteral("session-0"))
        state.SkipWithError("the lookup does not find the shell's session");
    for (auto _ : state)
        benchmark::DoNotOptimize(lookup.claudeSessionId(self));
}
BENCHMARK(BM_WarmClaudeSessionLookupOf100Files)->Unit(benchmark::kMicrosecond);

// A store of 300 contexts, its file read.
void fill(AgentSessionPersistenceStore& store)
{
    store.waitForFileWork();
    QCoreApplication::processEvents();
    for (int i = 0; i < 300; ++i) {
        PersistedAgentContext context;
        context.sessionId = QStringLiteral("session-%1").arg(i);
        context.worktreePath = QStringLiteral("/home/u/work/repo-%1").arg(i % 20);
        context.kind = QStringLiteral("claude");
        context.goal = QStringLiteral("Refactor the parser so that quoted fields survive, then run the tests (%1)").arg(i);
        context.lastToolKind = QStringLiteral("Edit");
        context.lastToolTarget = QStringLiteral("/home/u/work/src/parser.cpp");
        context.diffAdditions = i;
        store.setContext(context, QStringLiteral("session:session-%1").arg(i));
    }
}

void touch(AgentSessionPersistenceStore& store)
{
    store.setContext(*store.context(QStringLiteral("session:session-0")), QStringLiteral("session:session-0"));
}

void BM_SaveOf300Contexts(benchmark::State& state)
{
    QTemporaryDir home;
    AgentSessionPersistenceStore store({ AgentSessionPersistenceStore::defaultFilePath(home.path()), {}, std::chrono::hours(1) });
    fill(store);
    for (auto _ : state) {
        store.saveNow();
        state.PauseTiming();
        store.waitForFileWork();
        // A change between saves, as in use: the copy handed to the writer is a fresh one.
        touch(store);
        state.ResumeTiming();
    }
}
// Few iterations: each waits for its file write outside the timing.
BENCHMARK(BM_SaveOf300Contexts)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The worst case on the main thread: a change and a save while the writer still holds the last
// snapshot, so the change cannot share the cache with it.
void BM_ChangeAndSaveWhileWriting(benchmark::State& state)
{
    QTemporaryDir home;
    AgentSessionPersistenceStore store({ AgentSessionPersistenceStore::defaultFilePath(home.path()), {}, std::chrono::hours(1) });
    fill(store);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        touch(store);
        store.saveNow();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times.empty() ? 0 : times[times.size() / 2];
    store.waitForFileWork();
}
BENCHMARK(BM_ChangeAndSaveWhileWriting)->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
