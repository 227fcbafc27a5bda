#include "Platform/ChildProcess.h"
#include "Platform/ProcessEnvironment.h"
#include "Platform/ProcessRunner.h"
#include "PlatformTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/wait.h>


using namespace Platform;
using PlatformTesting::processEnds;
using PlatformTesting::processEventsUntil;
using PlatformTesting::shell;

namespace {

ProcessRunner::Options shortTimeout(int timeoutMs, int graceMs = 200)
{
    ProcessRunner::Options options;
    options.timeout = std::chrono::milliseconds(timeoutMs);
    options.killGrace = std::chrono::milliseconds(graceMs);
    return options;
}

} // namespace

TEST(ChildProcess, StartsWithExactlyTheGivenEnvironmentFolderAndArgumentsInASessionOfItsOwn)
{
    QTemporaryDir dir;
    ProcessLaunch launch = shell(R"sh(printf '%s|' "$PWD" "$1" "$2" "$(env | sort | tr '\n' ',')")sh"
                             R"sh( "$(cut -d' ' -f6 /proc/$$/stat)" "$(cut -d' ' -f5 /proc/$$/stat)" $$)sh",
        {"two words", "\u00e9"});
    launch.workingDirectory = dir.path();
    QProcessEnvironment environment;
    environment.insert("ONLY", "this");
    environment.insert("PATH", "/usr/bin:/bin");
    launch.environment = environment;

    ProcessRunner runner(1);
    const auto result = runner.runSync(launch);
    ASSERT_TRUE(result.launched());
    EXPECT_TRUE(result.exitStatus.succeeded());
    const QStringList fields = QString::fromUtf8(result.standardOutput).split('|');
    ASSERT_GE(fields.size(), 7) << result.standardOutput.toStdString() << result.standardError.toStdString();
    EXPECT_EQ(fields[0], QDir(dir.path()).canonicalPath());
    EXPECT_EQ(fields[1], "two words");
    EXPECT_EQ(fields[2], "\u00e9");
    // sh adds PWD, SHLVL and _ of its own; nothing of ours comes through.
    QStringList variables = fields[3].split(',', Qt::SkipEmptyParts);
    variables.removeIf([](const QString& v) { return v.startsWith("PWD=") || v.startsWith("SHLVL=") || v.startsWith("_="); });
    EXPECT_EQ(variables, (QStringList{"ONLY=this", "PATH=/usr/bin:/bin"}));
    EXPECT_EQ(fields[4].trimmed(), fields[6]) << "leads its own session";
    EXPECT_EQ(fields[5].trimmed(), fields[6]) << "leads its own process group";
}

TEST(ChildProcess, GetsNoDescriptorAboveTheStandardOnesAndDefaultSignals)
{
    // A descriptor of ours without close-on-exec must still not reach the child.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous{};
    ::sigaction(SIGPIPE, &ignore, &previous);

    ProcessRunner runner(1);
    const auto result = runner.runSync(shell("ls /proc/self/fd | sort -n | tr '\\n' ' '; echo; grep SigIgn /proc/self/status"));
    ::sigaction(SIGPIPE, &previous, nullptr);
    ::close(leaked);

    ASSERT_TRUE(result.exitStatus.succeeded());
    const QList<QByteArray> lines = result.standardOutput.split('\n');
    // 0-2 and the descriptor ls opens to list the folder.
    EXPECT_EQ(lines[0], "0 1 2 3 ");
    // Signals 1-31, SIGPIPE among them, are back to their defaults. (glibc's posix_spawn leaves its
    // two internal real-time signals, 32 and 33, ignored; nothing else uses them.)
    ASSERT_TRUE(lines[1].startsWith("SigIgn:"));
    EXPECT_EQ(lines[1].mid(7).trimmed().toULongLong(nullptr, 16) & 0x7fffffffu, 0u) << lines[1].toStdString();
}

TEST(ChildProcess, ReportsLaunchFailuresWithTheirErrno)
{
    QTemporaryDir dir;
    QFile script(dir.filePath("not-executable"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n");
    script.close();

    struct Case {
        const char* name;
        ProcessLaunch launch;
        int expected;
    };
    ProcessLaunch missingFolder = shell("true");
    missingFolder.workingDirectory = dir.filePath("gone");
    ProcessLaunch merged = shell("true");
    merged.standardOutput = ProcessLaunch::Stdio::MergeWithStdout;
    const Case cases[] = {
        {"missing program", ProcessLaunch{dir.filePath("missing")}, ENOENT},
        {"not executable", ProcessLaunch{script.fileName()}, EACCES},
        {"missing working folder", missingFolder, ENOENT},
        {"merge on standard output", merged, EINVAL},
    };
    ProcessRunner runner(1);
    for (const Case& c : cases) {
        const auto spawned = ChildProcess::spawn(c.launch);
        ASSERT_FALSE(spawned) << c.name;
        EXPECT_EQ(spawned.error().code, c.expected) << c.name;
        const auto result = runner.runSync(c.launch);
        ASSERT_FALSE(result.launched()) << c.name;
        EXPECT_EQ(result.launchError->code, c.expected) << c.name;
    }
}

TEST(ChildProcess, DestroyingAnUnreapedChildKillsItsGroupAndLeavesNoZombie)
{
    pid_t leader = -1;
    pid_t helper = -1;
    {
        auto child = ChildProcess::spawn(shell("sleep 100 & echo $!; wait"));
        ASSERT_TRUE(child);
        leader = child->pid();
        QByteArray line;
        ASSERT_TRUE(processEventsUntil([&] {
            bool eof = false;
            char buffer[64];
            const ssize_t n = ::read(child->standardOutput().get(), buffer, sizeof buffer);
            eof = n == 0;
            if (n > 0)
                line.append(buffer, n);
            return eof || line.endsWith('\n');
        }));
        helper = line.trimmed().toInt();
        ASSERT_GT(helper, 0);
        EXPECT_FALSE(child->tryReap());
    }
    // The leader is reaped (no zombie: the pid is no longer ours to wait for) and the helper dies.
    EXPECT_EQ(::waitpid(leader, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_TRUE(processEnds(helper));
}

TEST(ProcessRunner, CapturesBothStreamsInFullWhileTheChildFillsEither)
{
    // More than a pipe's buffer on each stream, interleaved: a runner that read one stream to its end
    // before the other would stall with the child.
    ProcessRunner runner(1);
    const auto result = runner.runSync(shell("head -c 300000 /dev/zero; head -c 200000 /dev/zero >&2; "
                                             "head -c 300000 /dev/zero; echo done >&2; exit 3"));
    ASSERT_TRUE(result.launched());
    EXPECT_EQ(result.exitStatus, ExitStatus::exited(3));
    EXPECT_EQ(result.standardOutput.size(), 600000);
    EXPECT_EQ(result.standardError.size(), 200005);
    EXPECT_TRUE(result.standardError.endsWith("done\n"));
    EXPECT_FALSE(result.standardOutputTruncated || result.standardErrorTruncated || result.timedOut);
}

TEST(ProcessRunner, AppliesEachOverflowPolicyAtTheCap)
{
    struct Case {
        const char* name;
        ProcessRunner::Overflow overflow;
        int written;
        QByteArray expectedOutput;
        bool truncated;
        ExitStatus status;
    };
    // The child writes numbered lines, then a marker after a pause long enough for a terminate to land.
    const Case cases[] = {
        {"exactly the cap", ProcessRunner::Overflow::KeepFirst, 12, "line-000001\n", false, ExitStatus::exited(0)},
        {"keep first", ProcessRunner::Overflow::KeepFirst, 3 * 12, "line-000001\n", true, ExitStatus::exited(0)},
        {"keep last", ProcessRunner::Overflow::KeepLast, 3 * 12, "line-000003\n", true, ExitStatus::exited(0)},
        {"terminate", ProcessRunner::Overflow::Terminate, 20000 * 12, "line-000001\n", true, ExitStatus::signalled(SIGTERM)},
    };
    ProcessRunner runner(2);
    for (const Case& c : cases) {
        ProcessRunner::Options options;
        options.maxStandardOutputBytes = 12;
        options.overflow = c.overflow;
        // The terminate case keeps writing for ever unless it is stopped.
        const QString script = c.overflow == ProcessRunner::Overflow::Terminate
            ? "i=0; while :; do i=$((i+1)); printf 'line-%06d\\n' $i; done"
            : QString("i=0; while [ $i -lt %1 ]; do i=$((i+1)); printf 'line-%06d\\n' $i; done").arg(c.written / 12);
        const auto result = runner.runSync(shell(script), options);
        EXPECT_EQ(result.standardOutput, c.expectedOutput) << c.name;
        EXPECT_EQ(result.standardOutputTruncated, c.truncated) << c.name;
        EXPECT_EQ(result.exitStatus, c.status) << c.name;
        EXPECT_FALSE(result.timedOut) << c.name;
    }
}

TEST(ProcessRunner, KeepLastHoldsTheNewestBytesOfALongFlood)
{
    ProcessRunner::Options options;
    options.maxStandardOutputBytes = 8192;
    options.overflow = ProcessRunner::Overflow::KeepLast;
    ProcessRunner runner(1);
    const auto result = runner.runSync(shell("seq 1 200000"), options);
    ASSERT_TRUE(result.exitStatus.succeeded());
    EXPECT_EQ(result.standardOutput.size(), 8192);
    EXPECT_TRUE(result.standardOutput.endsWith("199999\n200000\n"));
    EXPECT_TRUE(result.standardOutputTruncated);
}

TEST(ProcessRunner, MergesStandardErrorIntoStandardOutputInWriteOrder)
{
    ProcessLaunch launch = shell("echo one; echo two >&2; echo three");
    launch.standardError = ProcessLaunch::Stdio::MergeWithStdout;
    ProcessRunner runner(1);
    const auto result = runner.runSync(launch);
    EXPECT_EQ(result.standardOutput, "one\ntwo\nthree\n");
    EXPECT_TRUE(result.standardError.isEmpty());
}

TEST(ProcessRunner, FeedsStandardInputLargerThanAPipeWhileReadingOutput)
{
    QByteArray input;
    for (int i = 0; i < 50000; ++i)
        input += QByteArray::number(i) + '\n';
    ProcessLaunch launch{"/bin/cat"};
    launch.standardInput = ProcessLaunch::Stdio::Pipe;
    ProcessRunner::Options options;
    options.standardInput = input;
    ProcessRunner runner(1);
    const auto result = runner.runSync(launch, options);
    EXPECT_TRUE(result.exitStatus.succeeded());
    EXPECT_EQ(result.standardOutput, input);

    // A child that stops reading early fails neither the run nor the application (no SIGPIPE).
    ProcessLaunch early = shell("head -n 1");
    early.standardInput = ProcessLaunch::Stdio::Pipe;
    const auto partial = runner.runSync(early, options);
    EXPECT_TRUE(partial.exitStatus.succeeded());
    EXPECT_EQ(partial.standardOutput, "0\n");
}

TEST(ProcessRunner, TimeoutTerminatesTheWholeGroupThenKillsWhatIgnoresTheRequest)
{
    ProcessRunner runner(1);
    // A polite child ends on SIGTERM.
    const auto polite = runner.runSync(shell("echo started; exec sleep 100"), shortTimeout(300));
    EXPECT_TRUE(polite.timedOut);
    EXPECT_EQ(polite.exitStatus, ExitStatus::signalled(SIGTERM));
    EXPECT_EQ(polite.standardOutput, "started\n");

    // A group whose leader and helper both ignore SIGTERM is killed after the grace; the helper
    // holding the output pipe does not keep the run waiting.
    const auto stubborn = runner.runSync(
        shell("trap '' TERM; sleep 100 & echo $!; while :; do sleep 1; done"), shortTimeout(300, 300));
    EXPECT_TRUE(stubborn.timedOut);
    EXPECT_EQ(stubborn.exitStatus, ExitStatus::signalled(SIGKILL));
    const pid_t helper = stubborn.standardOutput.trimmed().toInt();
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(processEnds(helper));
}

TEST(ProcessRunner, ALeftoverHelperHoldingTheOutputOpenEndsTheRunAtTheTimeout)
{
    ProcessRunner runner(1);
    const auto result = runner.runSync(shell("sleep 100 & echo leader done"), shortTimeout(300));
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitStatus, ExitStatus::exited(0));
    EXPECT_EQ(result.standardOutput, "leader done\n");
}

TEST(ProcessRunner, QueuesRunsBeyondItsBoundAndFinishesEveryFuture)
{
    // Leave room for the bounded runs only (four descriptors each): a runner that started every
    // request at once would run out of descriptors and fail launches with EMFILE.
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &previous), 0);
    const auto openNow = static_cast<rlim_t>(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
    rlimit tight = previous;
    tight.rlim_cur = openNow + 48;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);

    std::vector<ProcessRunner::Result> results;
    {
        ProcessRunner runner(4);
        std::vector<QFuture<ProcessRunner::Result>> futures;
        for (int i = 0; i < 120; ++i)
            futures.push_back(runner.run(shell("echo $1", {QString::number(i)})));
        for (auto& future : futures)
            results.push_back(future.result());
    }
    ::setrlimit(RLIMIT_NOFILE, &previous);

    ASSERT_EQ(results.size(), 120u);
    for (int i = 0; i < 120; ++i) {
        const auto& result = results[static_cast<size_t>(i)];
        ASSERT_TRUE(result.launched()) << i << ": " << result.launchError->message().toStdString();
        EXPECT_EQ(result.standardOutput.trimmed().toInt(), i);
    }
}

TEST(ProcessRunner, RunsStartedTogetherWithCopiesOfTheSystemEnvironmentEachPassItWhole)
{
    // Copies of one environment share their data, and Qt turns a value read from the system into
    // text the first time it is asked for: two runs spawning at once from such copies raced over
    // that text (a use after free under AddressSanitizer, a leaked or torn value without it).
    QStringList names;
    for (int i = 0; i < 200; ++i) {
        names.push_back(QStringLiteral("TOLVA_SPAWN_TEST_%1").arg(i));
        qputenv(names.back().toUtf8().constData(), QByteArray("value-of-some-length-").repeated(3) + QByteArray::number(i));
    }
    for (int round = 0; round < 20; ++round) {
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        ProcessRunner runner(8);
        std::vector<QFuture<ProcessRunner::Result>> futures;
        for (int i = 0; i < 8; ++i) {
            ProcessLaunch launch;
            launch.program = "/usr/bin/env";
            launch.environment = environment;
            futures.push_back(runner.run(launch));
        }
        for (auto& future : futures) {
            const ProcessRunner::Result& result = future.result();
            ASSERT_TRUE(result.launched());
            const QStringList lines = QString::fromUtf8(result.standardOutput).split(u'\n');
            for (int i = 0; i < names.size(); ++i) {
                const QString entry = names[i] + u'=' + QString::fromUtf8(QByteArray("value-of-some-length-").repeated(3)) + QString::number(i);
                ASSERT_TRUE(lines.contains(entry)) << "round " << round << ": " << entry.toStdString();
            }
        }
    }
    for (const QString& name : names)
        qunsetenv(name.toUtf8().constData());
}

TEST(ProcessRunner, DeliversItsResultToTheMainThreadThroughTheFuture)
{
    ProcessRunner runner(1);
    std::optional<QByteArray> output;
    QObject context;
    runner.run(shell("printf hello")).then(&context, [&](const ProcessRunner::Result& result) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        output = result.standardOutput;
    });
    ASSERT_TRUE(processEventsUntil([&] { return output.has_value(); }));
    EXPECT_EQ(*output, "hello");
}

TEST(ProcessRunner, DestroyingTheRunnerKillsRunningChildrenAndCancelsQueuedRuns)
{
    QTemporaryDir dir;
    const QString started = dir.filePath("started");
    std::optional<ProcessRunner> runner(std::in_place, 1);
    auto running = runner->run(shell("echo up > \"$1\"; exec sleep 100", {started}), shortTimeout(100000));
    auto queued = runner->run(shell("echo never"));
    // The first run's child is up before the runner goes away.
    ASSERT_TRUE(processEventsUntil([&] { return QFileInfo(started).size() > 0; }));
    runner.reset();

    ASSERT_TRUE(running.isFinished() && queued.isFinished());
    EXPECT_TRUE(running.result().launched());
    EXPECT_EQ(running.result().exitStatus, ExitStatus::signalled(SIGKILL));
    ASSERT_FALSE(queued.result().launched());
    EXPECT_EQ(queued.result().launchError->code, ECANCELED);
}

TEST(ProcessEnvironment, ReadsWhatAnotherProcessWasStartedWith)
{
    // A folder named only in the process's own environment, a value holding "=", and no entry of
    // this test's environment that the child was not given.
    QProcess child;
    QProcessEnvironment environment;
    environment.insert("CODEX_HOME", "/srv/a=b/codex");
    environment.insert("EMPTY", "");
    child.setProcessEnvironment(environment);
    // Started is said once the child is forked, which may be before it runs the program, and an
    // environment read while a program execs reads empty: the shell says it runs, then waits.
    child.start("/bin/sh", { "-c", "echo up; read line" });
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForReadyRead(10000));
    const auto read = Platform::ProcessEnvironment::read(pid_t(child.processId()));
    child.kill();
    child.waitForFinished();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value("CODEX_HOME"), "/srv/a=b/codex");
    EXPECT_TRUE(read->contains("EMPTY"));
    EXPECT_FALSE(read->contains("HOME"));

    EXPECT_FALSE(Platform::ProcessEnvironment::read(pid_t(child.processId()))) << "a process that is gone";
    EXPECT_FALSE(Platform::ProcessEnvironment::read(0));
    const QProcessEnvironment parsed = Platform::ProcessEnvironment::parse(QByteArray("A=1\0junk\0=x\0B=\0", 16));
    EXPECT_EQ(parsed.keys(), (QStringList { "A", "B" }));
}
