// One foreground poll over 50 panes whose terminals each run a foreground job: the main thread's
// time per tick (the poll runs every 0.5 s; the target is under 2 ms).
#include "Terminal/ForegroundProcessProbe.h"
#include "Terminal/TerminalAgentBookkeeping.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// A pseudo-terminal whose session leader (standing in for the shell) put a `sleep` in front.
struct BusyTerminal final : Terminal::ForegroundPollPane {
    int master = -1;
    // Direct child and session leader. Its pid is also its process group, because `setsid` makes
    // it the leader of both.
    pid_t shell = -1;
    double silent = 0;

    BusyTerminal()
    {
        // O_NOCTTY keeps the benchmark from acquiring this as its own controlling terminal, and
        // O_CLOEXEC closes the master in the `sleep` that gets executed.
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::grantpt(master);
        ::unlockpt(master);
        // Copied at once, because `ptsname` may return a static buffer that the next call
        // overwrites.
        const std::string slave = ::ptsname(master);
        shell = ::fork();
        if (shell == 0) {
            ::setsid();
            // Opened after `setsid`, since only a session leader without a controlling terminal
            // can take one with TIOCSCTTY.
            const int fd = ::open(slave.c_str(), O_RDWR);
            ::ioctl(fd, TIOCSCTTY, 0);
            ::signal(SIGTTOU, SIG_IGN);
            // Parent and child both call `setpgid`, so the job's group exists before `tcsetpgrp`
            // whichever runs first. The leader then blocks in `waitpid`, which keeps the session
            // alive behind the job.
            const pid_t job = ::fork();
            if (job == 0) {
                ::setpgid(0, 0);
                ::execl("/bin/sleep", "sleep", "1000", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            ::setpgid(job, job);
            ::tcsetpgrp(fd, job);
            ::waitpid(job, nullptr, 0);
            ::_exit(0);
        }
    }
    ~BusyTerminal() override
    {
        // The job is a grandchild that cannot be waited for here, so its group is found through
        // the terminal and killed first. A group equal to `shell` means no job is in front, and
        // the next kill covers that.
        const pid_t group = ::tcgetpgrp(master);
        if (group > 0 && group != shell)
            ::killpg(group, SIGKILL);
        ::kill(shell, SIGKILL);
        ::waitpid(shell, nullptr, 0);
        ::close(master);
    }

    Terminal::ForegroundProbe probeForeground() const override
    {
        return Terminal::ForegroundProcessProbe::probe(master, shell);
    }
    std::optional<QString> foregroundProgramName() const override
    {
        // Probes afresh on each call, then keeps the last path component: /usr/bin/sleep gives
        // "sleep".
        const auto probe = probeForeground();
        const auto path = Terminal::ForegroundProcessProbe::executablePath(probe.foregroundGroup);
        if (!path)
            return std::nullopt;
        return QFileInfo(*path).fileName();
    }
    double lastOutputAt() const override { return 0; }
    double lastUserInputAt() const override { return 0; }
    double lastInterruptAt() const override { return 0; }
    double lastSilentAt() const override { return silent; }
    void setLastSilentAt(double seconds) override { silent = seconds; }
    void setPrefersArrowCursor(bool) override { }
};

void ForegroundPollOverFiftyBusyPanes(benchmark::State& state)
{
    // Owns the terminals that `panes` points to. Holding them by unique_ptr keeps those addresses
    // valid when the vector grows.
    std::vector<std::unique_ptr<BusyTerminal>> terminals;
    std::vector<std::pair<Terminal::TerminalPaneID, Terminal::ForegroundPollPane*>> panes;
    for (int i = 0; i < 50; ++i) {
        terminals.push_back(std::make_unique<BusyTerminal>());
        panes.emplace_back(Terminal::TerminalPaneID(QString::number(i)), terminals.back().get());
    }
    // Wait until every job holds its terminal.
    for (auto& terminal : terminals) {
        // The constructor returns right after `fork`, so the job may not be in front yet. Waiting
        // here keeps that startup out of the timing.
        while (!terminal->probeForeground().foregroundJob)
            ::usleep(1000);
    }
    Terminal::TerminalAgentBookkeeping agents;
    int jobs = 0;
    // One iteration is one poll of all 50 panes, so the time per iteration is the time per tick.
    for (auto _ : state)
        jobs += agents.pollForegroundProcesses(panes) ? 1 : 0;
    benchmark::DoNotOptimize(jobs);
    state.counters["panes"] = double(panes.size());
}
BENCHMARK(ForegroundPollOverFiftyBusyPanes)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
