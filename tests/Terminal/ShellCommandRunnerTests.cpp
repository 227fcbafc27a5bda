// The engine's test header first: its headers use names that Qt's object headers define as macros.
#include "../Marrowick/Core/TerminalFixture.h"

#include "PtyShell.h"
#include "Terminal/ForegroundProcessProbe.h"
#include "Terminal/ShellCommandRunner.h"

#include "../EventLoopTestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using Terminal::ForegroundProcessProbe;
using Terminal::ShellCommandRunner;
using TerminalTesting::PtyShell;

namespace {

// Joins two clocks: the shell and its jobs run in real time, while the runner's checks happen only
// when a test advances the scheduler. Tests therefore wait for the shell first and then move the
// clock.
struct RealShell : ::testing::Test {
    PtyShell shell;
    Marrowick::Testing::ManualScheduler scheduler;
    std::vector<int> signalsSent;
    int completions = 0;

    void SetUp() override
    {
        ASSERT_TRUE(shell.started());
        // Text sent before the prompt appears could reach bash while it is still starting up.
        ASSERT_TRUE(Testing::processEventsUntil([&] { return shell.output.contains("$ "); }));
    }

    // Types a command at the prompt and waits until it holds the foreground.
    void startJob(const QByteArray& command)
    {
        shell.write(command + "\r");
        // Also asks for a positive group, as a failed lookup returns -1 and would otherwise pass
        // for a job in front.
        ASSERT_TRUE(Testing::processEventsUntil([&] { return shell.foregroundGroup() > 0 && !shell.shellInFront(); }));
    }

    void resume()
    {
        // The signal function records each signal and still delivers it, so the job really ends
        // and the order can be checked.
        ShellCommandRunner::runCommandLine(QStringLiteral("claude --continue"), [this] { return &shell; },
            scheduler, [this] { ++completions; },
            [this](pid_t group, int sig) {
                signalsSent.push_back(sig);
                return ::killpg(group, sig);
            });
    }
};

TEST_F(RealShell, ProbeSeesAForegroundJobAndItsProgram)
{
    const auto idle = ForegroundProcessProbe::probe(shell.masterDescriptor(), shell.shellProcessID());
    EXPECT_TRUE(idle.valid);
    EXPECT_FALSE(idle.foregroundJob);

    startJob("sleep 30");
    const auto busy = ForegroundProcessProbe::probe(shell.masterDescriptor(), shell.shellProcessID());
    EXPECT_TRUE(busy.valid);
    EXPECT_TRUE(busy.foregroundJob);
    // Between the shell's fork and the job's exec the group's program is still the shell.
    EXPECT_TRUE(Testing::processEventsUntil([&] {
        // A group's ID is the process ID of its leader, so it can be used to look up the program.
        const auto path = ForegroundProcessProbe::executablePath(busy.foregroundGroup);
        return path && QFileInfo(*path).fileName() == u"sleep";
    }));

    // A bad descriptor or a zero process ID gives an invalid result, which is different from a
    // valid one without a job.
    EXPECT_FALSE(ForegroundProcessProbe::probe(-1, shell.shellProcessID()).valid);
    EXPECT_FALSE(ForegroundProcessProbe::probe(shell.masterDescriptor(), 0).valid);
    EXPECT_FALSE(ForegroundProcessProbe::executablePath(0));
}

TEST_F(RealShell, AnIdleShellGetsTheCommandAtOnce)
{
    resume();
    EXPECT_EQ(shell.sent, QStringLiteral("claude --continue\r"));
    // Checked without advancing the clock: with the shell in front, the command is sent and
    // completion reported inside the call.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(signalsSent.empty());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(RealShell, ARunningJobIsTerminatedBeforeTheCommand)
{
    startJob("sleep 100");
    resume();
    EXPECT_EQ(signalsSent, std::vector<int> { SIGTERM });
    // The job may already be gone at the first look (a fast machine): the command then goes at once.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return shell.shellInFront(); }));
    // One interval is enough, because the shell already holds the terminal when this check looks.
    scheduler.advance(ShellCommandRunner::checkInterval);
    EXPECT_EQ(shell.sent, QStringLiteral("claude --continue\r"));
    EXPECT_FALSE(shell.sentWhileAJobRan);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(RealShell, AJobThatIgnoresTerminationIsKilledAfterThirtyChecks)
{
    // An ignored signal stays ignored across fork and exec, so the sleep started after the trap
    // ignores SIGTERM too.
    startJob("trap '' TERM; sleep 100");
    resume();
    // Before each check only the SIGTERM has been sent. The last pass of the loop adds the
    // SIGKILL, which shows that it comes neither early nor late.
    for (int check = 0; check < ShellCommandRunner::checksBeforeKill; ++check) {
        EXPECT_EQ(signalsSent.size(), 1u);
        scheduler.advance(ShellCommandRunner::checkInterval);
    }
    EXPECT_EQ(signalsSent, (std::vector<int> { SIGTERM, SIGKILL }));
    EXPECT_TRUE(shell.sent.isEmpty());
    // After the kill the runner waits 0.4 s before typing: nothing is sent at 0.39 s, and the
    // remaining 0.01 s brings the command.
    scheduler.advance(0.39);
    EXPECT_TRUE(shell.sent.isEmpty());
    scheduler.advance(0.01);
    EXPECT_EQ(shell.sent, QStringLiteral("claude --continue\r"));
    EXPECT_EQ(completions, 1);
    // The 0.4 s passed only on the manual clock, so the real shell may need a moment longer to
    // take the terminal back.
    EXPECT_TRUE(Testing::processEventsUntil([&] { return shell.shellInFront(); }));
}

TEST_F(RealShell, AViewGoneDuringTheWaitStillCompletesOnce)
{
    startJob("trap '' TERM; sleep 100");
    bool gone = false;
    ShellCommandRunner::runCommandLine(QStringLiteral("true"), [&]() -> Terminal::ShellCommandTarget* {
        return gone ? nullptr : &shell;
    },
        scheduler, [this] { ++completions; });
    // Set after the first look has found the job, so the view disappears between two checks. The
    // runner has to ask for its target anew each time instead of keeping the pointer.
    gone = true;
    // Covers many checks, yet completion is counted once and nothing stays scheduled.
    scheduler.advance(5);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(shell.sent.isEmpty());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    ::killpg(shell.foregroundGroup(), SIGKILL);
}

TEST(ShellCommandRunner, WithoutAShellOnlyCompletes)
{
    Marrowick::Testing::ManualScheduler scheduler;
    int completions = 0;
    // A missing target at the very first look still completes, without any step of the clock, so a
    // caller waiting for completion is not left hanging.
    ShellCommandRunner::runCommandLine(QStringLiteral("x"), [] { return nullptr; }, scheduler, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
}

} // namespace
