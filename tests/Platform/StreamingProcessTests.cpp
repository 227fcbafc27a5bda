/*
 * Drives child processes running small shell scripts through StreamingProcess and checks what
 * reaches the thread that owns the object. Each test launches a child with a piped standard input,
 * connects a recorder to its signals, then runs the event loop until the awaited output or the
 * finish has arrived. The recorder fills only while this thread processes events, so a test that
 * blocks without the loop sees nothing new in it. The launch helper returns null on failure, so
 * its result is asserted before use.
 */
#include "Platform/StreamingProcess.h"
#include "PlatformTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

#include <thread>

using namespace Platform;
using PlatformTesting::processEnds;
using PlatformTesting::processEventsUntil;

namespace {

ProcessLaunch piped(const QString& script)
{
    ProcessLaunch launch = PlatformTesting::shell(script);
    launch.standardInput = ProcessLaunch::Stdio::Pipe;
    return launch;
}

// What a main-thread owner receives, in arrival order.
struct Received {
    // Receiver of the connections below: it lives in the thread that created it, and its
    // destruction disconnects them, so no lambda outlives the fields it writes.
    QObject context;
    QByteArray output;
    QByteArray errors;
    std::optional<ExitStatus> finished;
    // Latches: once set by one bad delivery, later good ones do not clear it.
    bool outputAfterFinish = false;
    bool offMainThread = false;

    void follow(StreamingProcess& process)
    {
        auto onMain = [this] {
            offMainThread = offMainThread || QThread::currentThread() != QCoreApplication::instance()->thread();
        };
        QObject::connect(&process, &StreamingProcess::standardOutputRead, &context, [this, onMain](const QByteArray& chunk) {
            onMain();
            outputAfterFinish = outputAfterFinish || finished.has_value();
            output += chunk;
        });
        QObject::connect(&process, &StreamingProcess::standardErrorRead, &context, [this](const QByteArray& chunk) {
            errors += chunk;
        });
        QObject::connect(&process, &StreamingProcess::finished, &context, [this, onMain](ExitStatus status) {
            onMain();
            finished = status;
        });
    }
};

std::unique_ptr<StreamingProcess> start(const ProcessLaunch& launch, int stopGraceMs = 2000)
{
    auto process = StreamingProcess::start(launch, StreamingProcess::Options{std::chrono::milliseconds(stopGraceMs)});
    EXPECT_TRUE(process) << (process ? "" : process.error().message().toStdString());
    return process ? std::move(*process) : nullptr;
}

} // namespace

TEST(StreamingProcess, WritesInOrderAndDeliversOutputThenFinishedOnTheOwnersThread)
{
    auto process = start(piped("exec cat"));
    ASSERT_TRUE(process);
    Received received;
    received.follow(*process);

    // Far more than a pipe holds: cat blocks on its output unless it is read while input is written.
    QByteArray expected;
    std::vector<QFuture<std::expected<void, SystemError>>> writes;
    for (int i = 0; i < 200; ++i) {
        // The number makes chunks with the same letter differ, so swapped ones show: 0 and 26 are
        // both 'a' but end in "0" and "26". The total is 200 * 20001 bytes plus 490 digits,
        // 4000690.
        const QByteArray chunk = QByteArray(20000, static_cast<char>('a' + i % 26)) + QByteArray::number(i) + '\n';
        expected += chunk;
        writes.push_back(process->write(chunk));
    }
    // cat exits only at end of input, so without this the wait below would time out. Writes queued
    // before it must still go through in full.
    process->closeInput();
    ASSERT_TRUE(processEventsUntil([&] { return received.finished.has_value(); }));

    EXPECT_EQ(received.output.size(), expected.size());
    // Compared as a bool so that a mismatch does not print megabytes.
    EXPECT_TRUE(received.output == expected);
    EXPECT_EQ(*received.finished, ExitStatus::exited(0));
    EXPECT_FALSE(received.outputAfterFinish);
    EXPECT_FALSE(received.offMainThread);
    for (auto& write : writes)
        EXPECT_TRUE(write.result().has_value());
    // The input is closed now.
    const auto late = process->write("more");
    ASSERT_FALSE(late.result().has_value());
    EXPECT_EQ(late.result().error().code, EPIPE);
}

TEST(StreamingProcess, ConnectionsMadeRightAfterStartMissNothing)
{
    auto process = start(piped("echo early"));
    ASSERT_TRUE(process);
    // Without returning to the event loop, let the child write, exit and be reaped by the I/O
    // thread: all it delivers is still waiting for this thread.
    QElapsedTimer waited;
    waited.start();
    // The /proc entry remains while a dead child is a zombie, so its absence means the child has
    // been reaped. Yielding, unlike processEventsUntil, delivers no events here.
    while (QFile::exists(QString("/proc/%1").arg(process->pid())) && waited.elapsed() < 10000)
        std::this_thread::yield();
    Received received;
    received.follow(*process);
    ASSERT_TRUE(processEventsUntil([&] { return received.finished.has_value(); }));
    EXPECT_EQ(received.output, "early\n");
}

TEST(StreamingProcess, AFloodOnStandardErrorDoesNotStallStandardOutput)
{
    auto process = start(piped("head -c 5000000 /dev/zero >&2; echo ready"));
    ASSERT_TRUE(process);
    Received received;
    received.follow(*process);
    ASSERT_TRUE(processEventsUntil([&] { return received.finished.has_value(); }));
    EXPECT_EQ(received.output, "ready\n");
    EXPECT_EQ(received.errors.size(), 5000000);
}

TEST(StreamingProcess, AWriteToAChildThatClosedItsInputFailsWithoutKillingUs)
{
    // The child closes its input and keeps running: the write meets a pipe without a reader.
    auto process = start(piped("exec 0<&-; echo closed; exec sleep 100"));
    ASSERT_TRUE(process);
    Received received;
    received.follow(*process);
    // The shell echoes after closing descriptor 0, so once this text arrives the write below
    // cannot slip into a pipe that still has a reader.
    ASSERT_TRUE(processEventsUntil([&] { return received.output == "closed\n"; }));

    auto write = process->write("request");
    // Blocks this thread without its event loop, so the write has to be completed by another
    // thread.
    write.waitForFinished();
    ASSERT_FALSE(write.result().has_value());
    EXPECT_EQ(write.result().error().code, EPIPE);
    process->stop();
    ASSERT_TRUE(processEventsUntil([&] { return received.finished.has_value(); }));
    EXPECT_EQ(*received.finished, ExitStatus::signalled(SIGTERM));
}

TEST(StreamingProcess, StopSignalsTheWholeGroupAndKillsWhatIgnoresTheRequestAfterTheGrace)
{
    struct Case {
        const char* name;
        const char* script;
        ExitStatus expected;
    };
    // A launcher that runs the real server as a child of its own, as npx does.
    const Case cases[] = {
        {"polite", "sleep 100 & echo $!; wait", ExitStatus::signalled(SIGTERM)},
        {"stubborn", "trap '' TERM; sleep 100 & echo $!; while :; do sleep 1; done", ExitStatus::signalled(SIGKILL)},
    };
    for (const Case& c : cases) {
        auto process = start(piped(c.script), 200);
        ASSERT_TRUE(process) << c.name;
        Received received;
        received.follow(*process);
        ASSERT_TRUE(processEventsUntil([&] { return received.output.endsWith('\n'); })) << c.name;
        // The output ends with a newline here, so the number is whole and not the first digits of
        // a pid split across reads.
        const pid_t helper = received.output.trimmed().toInt();
        ASSERT_GT(helper, 0) << c.name;

        process->stop();
        // A repeated stop must change neither the exit status nor the single escalation to
        // SIGKILL; in the stubborn case sleep inherits the ignored SIGTERM from the shell, so both
        // need the kill.
        process->stop();
        ASSERT_TRUE(processEventsUntil([&] { return received.finished.has_value(); })) << c.name;
        EXPECT_EQ(*received.finished, c.expected) << c.name;
        EXPECT_TRUE(processEnds(helper)) << c.name;
    }
}

TEST(StreamingProcess, DestroyingItStopsTheChildAndSilencesItsSignals)
{
    auto process = start(piped("trap '' TERM; echo $$; while :; do echo tick; sleep 0.01; done"), 100);
    ASSERT_TRUE(process);
    Received received;
    received.follow(*process);
    ASSERT_TRUE(processEventsUntil([&] { return received.output.contains("tick"); }));
    // "tick" follows the pid line, so its newline is already present: "4321\ntick\n" gives 4321.
    const pid_t child = received.output.left(received.output.indexOf('\n')).toInt();
    ASSERT_GT(child, 0);

    process.reset();
    const QByteArray before = received.output;
    // The child is killed after the grace and reaped by the I/O thread, which outlives the object.
    EXPECT_TRUE(processEnds(child));
    // processEnds returns without running the loop if the child is already gone, so this pass
    // gives any delivery still queued its chance to show up.
    QCoreApplication::processEvents();
    EXPECT_EQ(received.output, before);
    EXPECT_FALSE(received.finished.has_value());
}
