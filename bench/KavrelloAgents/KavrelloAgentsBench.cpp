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
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Kavrello;

namespace {

struct Run {
    // From the spawn to the exit.
    double seconds = 0;
    // The processor time of the child and what it ran (user and system).
    double cpuSeconds = 0;
};

// How the bench starts the child: fork and exec (the child first copies the bench's address
// space), or posix_spawn (glibc's vfork-like clone: no copy).
enum class Spawn { fork, posixSpawn };

// A command line and what the environment adds to PATH and HOME.
struct Launch {
    std::vector<QByteArray> argv;
    std::vector<QByteArray> environment;
};

std::vector<char*> pointers(std::vector<QByteArray>& strings)
{
    std::vector<char*> result;
    for (QByteArray& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// One run as an agent starts a hook: a new session whose terminal is a fresh pseudo-terminal,
// the JSON on a pipe.
Run runOnce(Launch launch, const QByteArray& payload, Spawn spawn)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ::grantpt(master);
    ::unlockpt(master);
    const QByteArray slave = ::ptsname(master);
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0)
        return {};
    const std::vector<char*> argv = pointers(launch.argv);
    const std::vector<char*> envp = pointers(launch.environment);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = -1;
    if (spawn == Spawn::fork) {
        child = ::fork();
        if (child == 0) {
            ::setsid();
            const int terminal = ::open(slave.constData(), O_RDWR);
            ::dup2(in[0], 0);
            ::dup2(terminal, 1);
            ::dup2(terminal, 2);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    } else {
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        // Opened after the new session starts: it becomes the controlling terminal.
        posix_spawn_file_actions_addopen(&actions, 1, slave.constData(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (::posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
            child = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    ::close(in[0]);
    if (child < 0)
        std::abort();
    // A child that reads nothing (/bin/true) may be gone before the write: EPIPE, not a failure.
    if (::write(in[1], payload.constData(), size_t(payload.size())) < 0 && errno != EPIPE)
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

void measureRuns(benchmark::State& state, const Launch& launch, const QByteArray& payload, Spawn spawn)
{
    std::vector<double> runs;
    std::vector<double> cpu;
    for (auto _ : state) {
        const Run run = runOnce(launch, payload, spawn);
        state.SetIterationTime(run.seconds);
        runs.push_back(run.seconds);
        cpu.push_back(run.cpuSeconds);
    }
    std::sort(runs.begin(), runs.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["median_ms"] = runs.empty() ? 0 : runs[runs.size() / 2] * 1000;
    state.counters["median_cpu_ms"] = cpu.empty() ? 0 : cpu[cpu.size() / 2] * 1000;
}

// The hook scripts installed once for every run.
struct Hooks {
    QTemporaryDir home;
    QString folder;
    Hooks()
    {
        folder = AgentHookFiles::installScripts(home.path()).value_or(QString());
    }
    std::vector<QByteArray> environment() const
    {
        return { "PATH=/usr/bin:/bin", "HOME=" + QFile::encodeName(home.path()), "TOLVA_CLI_AGENT_PROTOCOL_VERSION=1" };
    }
};

Hooks& hooks()
{
    static Hooks installed;
    return installed;
}

QByteArray promptPayload()
{
    QByteArray prompt;
    while (prompt.size() < 4096)
        prompt += "Refactor the parser so that \\\"quoted\\\" fields survive | and \\n newlines; ";
    return R"({"session_id":"1f0c2d9e-7a1b-4c55-9d3e-2b8a6f0e4c11","transcript_path":"/home/u/.claude/projects/x.jsonl","cwd":"/home/u/work","hook_event_name":"UserPromptSubmit","prompt":")"
        + prompt.left(4096) + R"("})";
}

// The hook's run on a 4 KiB prompt, against the cost of starting anything at all in the same
// set-up: /bin/true, `sh -c :`, an empty script, and the interpreter the hook needs (awk).
void hookRun(benchmark::State& state, Spawn spawn)
{
    if (hooks().folder.isEmpty()) {
        state.SkipWithError("no hook scripts");
        return;
    }
    std::vector<QByteArray> environment = hooks().environment();
    environment.push_back("TOLVA_AGENT_KIND=claude");
    measureRuns(state, { { "/bin/sh", QFile::encodeName(hooks().folder + QStringLiteral("/on-prompt-submit.sh")) }, environment }, promptPayload(),
        spawn);
}

// The same hook as Claude Code runs the plug-in's command: through `sh -c`.
void pluginCommand(benchmark::State& state, Spawn spawn)
{
    QFile table(QStringLiteral(":/claude-code-tolva/plugins/tolva/hooks/hooks.json"));
    const QJsonObject hooksTable = table.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(table.readAll()).object() : QJsonObject();
    const QString command = hooksTable.value("hooks").toObject().value("UserPromptSubmit").toArray().at(0).toObject().value("hooks").toArray().at(0)
                                .toObject()
                                .value("command")
                                .toString();
    if (hooks().folder.isEmpty() || command.isEmpty()) {
        state.SkipWithError("no plug-in hook command");
        return;
    }
    // The plug-in's root holds the scripts folder; the installed hook scripts stand in for it.
    QTemporaryDir root;
    QFile::link(hooks().folder, root.filePath(QStringLiteral("scripts")));
    std::vector<QByteArray> environment = hooks().environment();
    environment.push_back("CLAUDE_PLUGIN_ROOT=" + QFile::encodeName(root.path()));
    measureRuns(state, { { "/bin/sh", "-c", command.toUtf8() }, environment }, promptPayload(), spawn);
}

void baseline(benchmark::State& state, std::vector<QByteArray> argv, Spawn spawn)
{
    measureRuns(state, { std::move(argv), hooks().environment() }, promptPayload(), spawn);
}

void emptyScript(benchmark::State& state, Spawn spawn)
{
    QTemporaryDir folder;
    QFile empty(folder.filePath(QStringLiteral("empty.sh")));
    empty.open(QIODevice::WriteOnly);
    empty.write(":\n");
    empty.close();
    measureRuns(state, { { "/bin/sh", QFile::encodeName(empty.fileName()) }, hooks().environment() }, QByteArray(), spawn);
}

void registerHookRuns()
{
    for (const auto& [spawn, suffix] : { std::pair { Spawn::fork, "" }, std::pair { Spawn::posixSpawn, "/posix_spawn" } }) {
        const auto add = [suffix](const std::string& name, auto function) {
            benchmark::RegisterBenchmark((name + suffix).c_str(), function)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
        };
        add("BM_HookRunOn4KiBPrompt", [spawn](benchmark::State& state) { hookRun(state, spawn); });
        add("BM_PluginHookCommandOn4KiBPrompt", [spawn](benchmark::State& state) { pluginCommand(state, spawn); });
        add("BM_BinTrueBaseline", [spawn](benchmark::State& state) { baseline(state, { "/bin/true" }, spawn); });
        add("BM_ShellColonBaseline", [spawn](benchmark::State& state) { baseline(state, { "/bin/sh", "-c", ":" }, spawn); });
        add("BM_EmptyShellScriptBaseline", [spawn](benchmark::State& state) { emptyScript(state, spawn); });
        add("BM_DashColonBaseline", [spawn](benchmark::State& state) { baseline(state, { "/usr/bin/dash", "-c", ":" }, spawn); });
        add("BM_AwkStartBaseline", [spawn](benchmark::State& state) { baseline(state, { "/usr/bin/awk", "BEGIN {}" }, spawn); });
        // The hook's second half alone: awk reading the payload and writing the report, no shell.
        add("BM_HookAwkAlone", [spawn](benchmark::State& state) {
            baseline(state,
                { "/usr/bin/awk", "-v", "event=prompt-submit", "-v", "kind=claude", "-f",
                    QFile::encodeName(hooks().folder + QStringLiteral("/tolva-hook.awk")) },
                spawn);
        });
        // What a hook without awk would pay to read the payload: the shell's read takes a byte per
        // system call from a pipe.
        add("BM_ShellReadBaseline", [spawn](benchmark::State& state) { baseline(state, { "/bin/sh", "-c", "IFS= read -r line" }, spawn); });
    }
}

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
    ::signal(SIGPIPE, SIG_IGN);
    registerHookRuns();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
