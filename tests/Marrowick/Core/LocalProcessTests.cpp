/*
 * Starts real programs on a pseudo-terminal and checks what their owner sees: output bytes, the
 * raw wait status, and the state of the process object around start, exit and terminate. Most
 * tests build a PtyHarness, start a program, wait for output or the exit while the harness's
 * executor runs its tasks, and then compare what the delegate recorded. Where something must
 * happen without the owner's help, the test waits on a second, idle executor, so that the
 * harness's own tasks stay queued. Some tests change signal dispositions, environment or
 * descriptors of the whole test process, so the order of changing, starting and restoring matters
 * there.
 */
#include "Marrowick/Core/LocalProcess.h"
#include "Marrowick/Core/Log.h"
#include "Marrowick/Core/PseudoTerminalHelpers.h"

#include "PtyTestSupport.h"
#include "../LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace Marrowick;
using namespace MarrowickTest;
using Marrowick::Testing::LogCapture;

namespace {

// Splits at line feeds and drops one carriage return from the end of each line, so terminal output
// compares with plain strings. "a\r\n\r\nb\r\n" gives "a", "" and "b": empty lines stay, but the
// final line feed adds no entry.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        result.push_back(line);
    }
    return result;
}

// The bytes of a stream of numbered ten-byte records ("000000042\n"), so that any lost,
// doubled or reordered byte shows up at its offset.
void recordBytes(uint64_t offset, uint8_t* out, std::size_t count)
{
    // Any offset can be the start, so a caller may ask for the stream in slices of any size.
    // Offset 25 falls in record 2 at position 5, and the sixth character of "000000002\n" is the
    // first byte written.
    uint64_t record = offset / 10;
    unsigned position = static_cast<unsigned>(offset % 10);
    // Nine digits, the line feed and the terminating NUL. The modulo keeps the number to nine
    // digits, so the line feed is at index 9 whatever the offset.
    char text[11];
    snprintf(text, sizeof text, "%09llu\n", static_cast<unsigned long long>(record % 1000000000ULL));
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<uint8_t>(text[position]);
        if (++position == 10) {
            position = 0;
            ++record;
            snprintf(text, sizeof text, "%09llu\n", static_cast<unsigned long long>(record % 1000000000ULL));
        }
    }
}

} // namespace

TEST(LocalProcess, PrintfOutputArrivesThroughTheTerminal)
{
    PtyHarness h;
    h.process->startProcess("/usr/bin/printf", {"hello\\n%s", "world"});
    ASSERT_TRUE(h.process->running());
    const pid_t pid = h.process->shellPid();
    EXPECT_GT(pid, 0);
    // However fast the program ends (here: ended and reaped), the owner sees it only once it
    // runs the process's tasks.
    SerialExecutor idle;
    ASSERT_TRUE(idle.runUntil([&] { return processGone(pid); }, deadline));
    EXPECT_TRUE(h.process->running());
    EXPECT_GE(h.process->childfd(), 0);
    ASSERT_TRUE(h.waitForExit());
    // The terminal's output processing turns the line feed into CR LF.
    EXPECT_EQ(h.delegate.output, "hello\r\nworld");
    EXPECT_EQ(h.delegate.exits, (std::vector<std::optional<int32_t>>{0}));
    // The byte count noted at the exit equals the final one: no output came after the exit report.
    EXPECT_EQ(h.delegate.bytesAtExit.front(), h.delegate.output.size());
    EXPECT_FALSE(h.process->running());
    EXPECT_EQ(h.process->childfd(), -1);
}

TEST(LocalProcess, Argv0IsExecNameOrTheExecutable)
{
    // The lengths are given because the strings hold NUL bytes, at which a plain literal would be
    // cut. Each is 8 + 1 + 18 + 1 = 28 bytes: argv[0], the path, and a NUL after each.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, std::string("/bin/cat\0/proc/self/cmdline\0", 28)},
        {"pane-cat", std::string("pane-cat\0/proc/self/cmdline\0", 28)},
    };
    for (const auto& [execName, expected] : cases) {
        PtyHarness h;
        h.process->startProcess("/bin/cat", {"/proc/self/cmdline"}, std::nullopt, execName);
        ASSERT_TRUE(h.waitForExit());
        EXPECT_EQ(h.delegate.output, expected) << execName.value_or("(none)");
    }
}

TEST(LocalProcess, ChildStartsInTheGivenDirectoryAndIgnoresAMissingOne)
{
    TempDir dir;
    // pwd prints the path with symbolic links resolved, so the expected path must be resolved too,
    // in case the temporary directory lies behind a link.
    const auto canonical = std::filesystem::canonical(dir.path).string();
    {
        PtyHarness h;
        h.process->startProcess("/bin/pwd", {}, std::nullopt, std::nullopt, canonical);
        ASSERT_TRUE(h.waitForExit());
        EXPECT_EQ(h.delegate.output, canonical + "\r\n");
    }
    {
        PtyHarness h;
        // A directory that cannot be entered must not stop the start: the program runs in the
        // test's own directory and ends with status 0.
        h.process->startProcess("/bin/pwd", {}, std::nullopt, std::nullopt, canonical + "/missing");
        ASSERT_TRUE(h.waitForExit());
        EXPECT_EQ(h.delegate.output, std::filesystem::current_path().string() + "\r\n");
        EXPECT_EQ(h.delegate.exits, (std::vector<std::optional<int32_t>>{0}));
    }
}

TEST(LocalProcess, WindowSizeReachesTheProgramAtStartAndOnResize)
{
    PtyHarness h;
    // The order is that of winsize: rows, columns, then width and height in pixels. stty prints
    // only the first two, as "33 101".
    h.delegate.windowSize = {33, 101, 808, 528};
    // `wait` returns as soon as a trapped signal arrives, so the trap runs at once.
    h.sh("trap 'stty size; kill $pid; exit 0' WINCH; stty size; sleep 1000 & pid=$!; echo ready; wait $pid");
    ASSERT_TRUE(h.waitForOutput("ready\r\n"));
    EXPECT_EQ(lines(h.delegate.output).front(), "33 101");

    const winsize resized = {40, 120, 960, 640};
    // The kernel sends SIGWINCH to the terminal's foreground process group only when the size
    // really changes, so the new values must differ from those at the start. The trap then prints
    // the new size, kills the sleep and exits with 0.
    ASSERT_EQ(PseudoTerminalHelpers::setWindowSize(h.process->childfd(), resized), 0);
    ASSERT_TRUE(h.waitForExit());
    EXPECT_EQ(lines(h.delegate.output), (std::vector<std::string>{"33 101", "ready", "40 120"}));
    EXPECT_EQ(h.delegate.exits, (std::vector<std::optional<int32_t>>{0}));
}

TEST(LocalProcess, ExitStatusArrivesAsTheUndecodedWaitStatus)
{
    struct Case {
        std::string executable;
        std::vector<std::string> args;
        int32_t expected;
    };
    // A normal exit keeps its code in the second byte, so "exit 3" is 3 << 8 = 768, while death by
    // a signal leaves the signal's number in the low bits, 15 for SIGTERM. A program that cannot
    // be executed ends like a shell's missing command, with code 127, or 32512 undecoded.
    const Case cases[] = {
        {"/bin/sh", {"-c", "exit 0"}, 0},
        {"/bin/sh", {"-c", "exit 3"}, 3 << 8},
        {"/bin/sh", {"-c", "kill -TERM $$"}, SIGTERM},
        {"/bin/sh", {"-c", "kill -KILL $$"}, SIGKILL},
        {"/nonexistent/program", {}, 127 << 8},
        {"/etc/hostname", {}, 127 << 8}, // not executable
    };
    for (const auto& c : cases) {
        PtyHarness h;
        h.process->startProcess(c.executable, c.args);
        // True for the missing program as well: the start itself succeeds, and the failure shows
        // only in the exit status.
        ASSERT_TRUE(h.process->running()) << c.executable;
        ASSERT_TRUE(h.waitForExit()) << c.executable;
        ASSERT_EQ(h.delegate.exits.size(), 1u);
        EXPECT_EQ(h.delegate.exits[0], c.expected) << c.executable << " " << (c.args.empty() ? "" : c.args.back());
    }
}

// Runs the same stream through both delivery modes, which must give the owner identical bytes.
class LocalProcessStream : public ::testing::TestWithParam<LocalProcess::Delivery> {};

TEST_P(LocalProcessStream, HundredMegabytesArriveCompleteAndInOrderBeforeTheExit)
{
    constexpr uint64_t size = 100ULL << 20;
    TempDir dir;
    const auto file = (dir.path / "records").string();
    {
        std::ofstream out(file, std::ios::binary);
        // A block of 1048576 bytes is not a multiple of ten, so records run across block borders;
        // passing the running offset keeps the sequence whole. The total is a multiple of the
        // block size, so the loop writes exactly that many bytes.
        std::vector<uint8_t> block(1 << 20);
        for (uint64_t offset = 0; offset < size; offset += block.size()) {
            recordBytes(offset, block.data(), block.size());
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
        }
        ASSERT_TRUE(out.good());
    }

    PtyHarness h(GetParam());
    uint64_t received = 0;
    std::optional<uint64_t> firstMismatch;
    std::vector<uint8_t> expected;
    // Checks each slice on arrival instead of keeping 100 MiB. The expected bytes are generated
    // from the count received so far, so the count may only advance after the comparison.
    h.delegate.onData = [&](std::span<const uint8_t> slice) {
        expected.resize(slice.size());
        recordBytes(received, expected.data(), slice.size());
        // Only the first difference is kept: after one lost byte, nearly everything behind it
        // would differ as well.
        if (!firstMismatch && !std::equal(slice.begin(), slice.end(), expected.begin())) {
            const auto at = std::mismatch(slice.begin(), slice.end(), expected.begin()).first - slice.begin();
            firstMismatch = received + static_cast<uint64_t>(at);
        }
        received += slice.size();
    };
    // Output processing off, so the bytes arrive exactly as the file holds them.
    h.sh("stty -opost && exec cat \"$1\"", {file});
    ASSERT_TRUE(h.waitForExit());
    EXPECT_EQ(received, size);
    // The message is built only if the check fails, so the optional is read only when it holds an
    // offset.
    EXPECT_FALSE(firstMismatch) << "first wrong byte at offset " << *firstMismatch;
    // One entry, equal to the full size: the exit was reported once, and after the last byte.
    EXPECT_EQ(h.delegate.bytesAtExit, (std::vector<std::size_t>{size}));
    EXPECT_EQ(h.delegate.exits, (std::vector<std::optional<int32_t>>{0}));
}

INSTANTIATE_TEST_SUITE_P(Delivery, LocalProcessStream,
                         ::testing::Values(LocalProcess::Delivery::batched, LocalProcess::Delivery::synchronous),
                         [](const auto& info) {
                             return info.param == LocalProcess::Delivery::batched ? "Batched" : "Synchronous";
                         });

TEST(LocalProcess, SendWritesLargeInputInOrderWithoutBlockingTheCaller)
{
    PtyHarness h;
    h.sh("stty raw -echo && printf ready && exec cat");
    ASSERT_TRUE(h.waitForOutput("ready"));
    // Drops "ready", so that from here on the output holds nothing but the echo.
    h.delegate.output.clear();

    // Far more than the terminal buffers: the calls must queue, not block, or the program's
    // echo (which only the drained executor consumes) would deadlock this thread.
    std::string sent;
    for (int i = 0; sent.size() < (4u << 20); ++i) {
        // Each fragment is its number followed by 0 to 996 letters: 28 gives "28" and 28 times
        // 'c'. Neighbours differ in content and mostly in length, so swapped, lost or doubled
        // fragments change the echo.
        const std::string fragment = std::to_string(i) + std::string(static_cast<std::size_t>(i % 997), 'a' + i % 26);
        sent += fragment;
        h.process->send(std::span(reinterpret_cast<const uint8_t*>(fragment.data()), fragment.size()));
    }
    ASSERT_TRUE(h.waitFor([&] { return h.delegate.output.size() >= sent.size(); }));
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of 4 MiB.
    EXPECT_TRUE(h.delegate.output == sent) << "echo differs from what was sent";
    // Polled rather than read once, since the echo can be back before the count of written bytes
    // has caught up.
    EXPECT_TRUE(h.waitFor([&] { return h.process->total() == static_cast<int64_t>(sent.size()); }));
    h.process->terminate();
}

TEST(LocalProcess, AKeystrokeWithNothingQueuedIsWrittenBeforeSendReturns)
{
    PtyHarness h;
    h.sh("stty raw -echo && printf ready && exec cat");
    ASSERT_TRUE(h.waitForOutput("ready"));
    // No hop through the I/O thread: the bytes are in the terminal when the call returns.
    const uint8_t key[] = {'k'};
    h.process->send(key);
    // Read without any wait, which is the point of the test: the count already includes the byte
    // when the call returns.
    EXPECT_EQ(h.process->total(), 1);
    const uint8_t keys[] = {'e', 'y'};
    h.process->send(keys);
    EXPECT_EQ(h.process->total(), 3);
    ASSERT_TRUE(h.waitForOutput("readykey"));
    h.process->terminate();
}

TEST(LocalProcess, DebugTracesNameEveryReadAndWrite)
{
    LogCapture log;
    PtyHarness h;
    h.process->setDebugIO(true);
    h.sh("stty raw -echo && printf ready && exec cat");
    ASSERT_TRUE(h.waitForOutput("ready"));
    const uint8_t hi[] = {'h', 'i'};
    h.process->send(hi);
    ASSERT_TRUE(h.waitForOutput("readyhi"));
    // The write's completion is traced separately from the echo's arrival, so seeing the echo does
    // not prove that this line is there yet.
    ASSERT_TRUE(h.waitFor([&] { return log.contains("[SEND-0] completed bytes=2"); }));
    EXPECT_TRUE(log.contains("[SEND-0] Queuing data to client: [104, 105] "));
    std::string lastRead;
    // How the terminal splits the output into reads is not fixed, so only the last read's running
    // total is checked: 5 bytes of "ready" and 2 of "hi" make 7.
    for (const auto& line : log.lines) {
        if (line.rfind("[READ] count=", 0) == 0) {
            lastRead = line;
        }
    }
    EXPECT_TRUE(lastRead.ends_with(" received from host total=7")) << lastRead;
    h.process->terminate();
}

TEST(LocalProcess, StartIsIgnoredWhileRunningAndDuringTheExitCallback)
{
    PtyHarness h;
    // The shell keeps its terminal open until it exits (unlike cat, which closes it first and
    // so ends its output while still running).
    h.sh("read line; exit 0");
    const pid_t first = h.process->shellPid();
    // The shell still waits for its line, so this start meets a running child and must leave its
    // pid in place.
    h.process->startProcess("/bin/true", {});
    EXPECT_EQ(h.process->shellPid(), first);

    // The process still counts as running inside the exit callback, so a start made there is
    // ignored too. Once the callback has returned, the same object can be started again, as the
    // last part shows.
    h.delegate.onExit = [](LocalProcess& source) { source.startProcess("/bin/true", {}); };
    const uint8_t line[] = {'\n'};
    h.process->send(line);
    ASSERT_TRUE(h.waitForExit());
    EXPECT_EQ(h.delegate.runningDuringExit, std::vector<bool>{true});
    EXPECT_EQ(h.process->shellPid(), first);
    EXPECT_FALSE(h.process->running());

    h.delegate.onExit = nullptr;
    h.sh("exit 5");
    EXPECT_NE(h.process->shellPid(), first);
    // The argument counts exits since the harness was made, not since the last start, so the
    // second run waits for 2.
    ASSERT_TRUE(h.waitForExit(2));
    EXPECT_EQ(h.delegate.exits, (std::vector<std::optional<int32_t>>{0, 5 << 8}));
}

TEST(LocalProcess, TerminateEndsAProgramThatIgnoresSigtermWithoutReportingIt)
{
    PtyHarness h;
    // exec keeps the ignored SIGTERM; only the hang-up of the terminal can end it.
    h.sh("trap '' TERM; echo ready; exec sleep 1000");
    ASSERT_TRUE(h.waitForOutput("ready"));
    const pid_t pid = h.process->shellPid();
    h.process->terminate();
    EXPECT_FALSE(h.process->running());
    EXPECT_EQ(h.process->childfd(), -1);
    // The pid stays readable after the end, unlike the descriptor, which goes back to -1.
    EXPECT_EQ(h.process->shellPid(), pid);
    ASSERT_TRUE(h.waitFor([&] { return processGone(pid); })) << "program survived terminate()";
    // Runs whatever is still queued, so that a late exit report would show up before the check
    // that there is none.
    h.executor->runPending();
    EXPECT_TRUE(h.delegate.exits.empty());

    const uint8_t byte[] = {'x'};
    // Input sent after terminate() is dropped: nothing is written and the count stays at 0.
    h.process->send(byte);
    EXPECT_EQ(h.process->total(), 0);
}

TEST(LocalProcess, EndOfOutputBeforeTheExitClearsRunningAtOnceWithoutAReport)
{
    PtyHarness h;
    // With all three standard descriptors pointed elsewhere, nobody holds the terminal open any
    // more, and its output ends while sleep goes on.
    h.sh("exec sleep 1000 </dev/null >/dev/null 2>&1");
    const pid_t pid = h.process->shellPid();
    ASSERT_TRUE(h.waitFor([&] { return !h.process->running(); }));
    EXPECT_EQ(h.process->childfd(), -1);
    EXPECT_FALSE(processGone(pid));
    EXPECT_TRUE(h.delegate.exits.empty());

    // Though running() is already false, the child is still alive, and terminate() must end it and
    // have it reaped.
    h.process->terminate();
    ASSERT_TRUE(h.waitFor([&] { return processGone(pid); }));
    h.executor->runPending();
    EXPECT_TRUE(h.delegate.exits.empty());
}

TEST(LocalProcess, LeavesNoZombieAndNoDescriptorBehind)
{
    // Taken before the first harness exists, so that whatever is open at the end beyond this set
    // was left behind by one of the three cases.
    const auto before = openDescriptors();
    std::vector<pid_t> pids;
    {
        // Ended child, then the object goes away.
        PtyHarness h;
        h.process->startProcess("/bin/true", {});
        pids.push_back(h.process->shellPid());
        ASSERT_TRUE(h.waitForExit());
    }
    {
        // Running child when the object goes away: the hang-up ends it and it is still reaped.
        PtyHarness h;
        h.process->startProcess("/bin/cat", {});
        pids.push_back(h.process->shellPid());
    }
    {
        // Restart: the first child's terminal and watch are replaced.
        PtyHarness h;
        h.process->startProcess("/bin/true", {});
        pids.push_back(h.process->shellPid());
        ASSERT_TRUE(h.waitForExit());
        h.process->startProcess("/bin/true", {});
        pids.push_back(h.process->shellPid());
        ASSERT_TRUE(h.waitForExit(2));
    }
    // The harnesses and their executors are gone by now, so reaping must not depend on an owner
    // that still runs tasks.
    SerialExecutor idle;
    EXPECT_TRUE(idle.runUntil(
        [&] {
            for (pid_t pid : pids) {
                if (!processGone(pid)) {
                    return false;
                }
            }
            return true;
        },
        deadline))
        << "a child was left unreaped";
    std::map<int, std::string> after;
    // Descriptors may be closed a moment after the harness goes away, so the comparison is
    // repeated until it holds or the deadline passes. The check after it then shows both maps if
    // they still differ.
    EXPECT_TRUE(idle.runUntil([&] { return (after = openDescriptors()) == before; }, deadline));
    EXPECT_EQ(after, before);
}

// The child holds its terminal on 0, 1 and 2 and nothing else: not another child's terminal,
// not the engine's own descriptors, and not what the host inherited without close-on-exec.
TEST(LocalProcess, ChildHoldsOnlyItsTerminal)
{
    int inherited[2];
    ASSERT_EQ(pipe(inherited), 0); // no close-on-exec, as a host may have been handed one
    // The first child must still be running when the second starts: only then is there another
    // terminal open in this process that could leak into the new child.
    PtyHarness first;
    first.process->startProcess("/bin/cat", {});
    PtyHarness second;
    second.process->startProcess("/bin/ls", {"-l", "/proc/self/fd/"});
    ASSERT_TRUE(second.waitForExit());
    close(inherited[0]);
    close(inherited[1]);
    first.process->terminate();

    // "N -> target" per descriptor; the listing's own handle on the directory is left out.
    std::map<int, std::string> held;
    for (const std::string& line : lines(second.delegate.output)) {
        // Takes the number in front of the arrow. In "x 12 -> /dev/pts/3" the arrow part begins at
        // 4 and the last space before it is at 1, so two characters from 2 on give "12". The
        // listing's "total" line has no arrow and is skipped.
        const auto arrow = line.find(" -> ");
        if (arrow == std::string::npos)
            continue;
        const auto space = line.rfind(' ', arrow - 1);
        const std::string target = line.substr(arrow + 4);
        if (target.starts_with("/proc/") && target.ends_with("/fd"))
            continue;
        held[std::stoi(line.substr(space + 1, arrow - space - 1))] = target;
    }
    // The size is checked first because held[fd] below adds an empty entry for a descriptor that
    // is missing.
    ASSERT_EQ(held.size(), 3u) << second.delegate.output;
    for (int fd = 0; fd <= 2; ++fd)
        EXPECT_TRUE(held[fd].starts_with("/dev/pts/")) << fd << " -> " << held[fd];
}

TEST(LocalProcess, ChildStartsWithDefaultSignalDispositionsAndAnEmptyMask)
{
    // An ignored signal and a blocked one both survive exec, so without a reset SIGINT and SIGPIPE
    // would appear in SigIgn and SIGUSR1 in SigBlk. A handler does not survive: exec itself puts
    // SIGUSR2 back to its default.
    struct sigaction ignore = {}, handle = {}, oldInt = {}, oldPipe = {}, oldUsr2 = {};
    ignore.sa_handler = SIG_IGN;
    handle.sa_handler = [](int) {};
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGPIPE, &ignore, &oldPipe);
    sigaction(SIGUSR2, &handle, &oldUsr2);
    sigset_t block, oldMask;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    // Blocks the signal for this thread only, which is enough: a child inherits the mask of the
    // thread that creates it.
    pthread_sigmask(SIG_BLOCK, &block, &oldMask);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, nullptr, &before);

    PtyHarness h;
    // cat catches no signal of its own (grep does), so SigCgt shows what the child inherited.
    h.process->startProcess("/bin/cat", {"/proc/self/status"});
    // The parent's own mask is what it was: starting a child blocks nothing for good.
    sigset_t after;
    pthread_sigmask(SIG_BLOCK, nullptr, &after);
    // sigset_t has no comparison of its own, so the two masks are compared signal by signal.
    for (int sig = 1; sig < NSIG; ++sig)
        EXPECT_EQ(sigismember(&before, sig), sigismember(&after, sig)) << sig;
    ASSERT_TRUE(h.waitForExit());

    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGPIPE, &oldPipe, nullptr);
    sigaction(SIGUSR2, &oldUsr2, nullptr);

    std::vector<std::string> signalLines;
    for (const std::string& line : lines(h.delegate.output))
        if (line.starts_with("SigBlk:") || line.starts_with("SigIgn:") || line.starts_with("SigCgt:"))
            signalLines.push_back(line);
    EXPECT_EQ(signalLines, (std::vector<std::string>{"SigBlk:\t0000000000000000", "SigIgn:\t0000000000000000",
                               "SigCgt:\t0000000000000000"}));
}

TEST(LocalProcess, ChildGetsThisProcesssEnvironmentAsATerminalsOrExactlyTheGivenOne)
{
    {
        // What the user exported reaches the child; another terminal's identity does not.
        setenv("TOLVA_TEST_EXPORTED", "1", 1);
        setenv("TERM_PROGRAM", "other", 1);
        PtyHarness h;
        h.process->startProcess("/usr/bin/env", {});
        // The result is kept until both variables are unset; asserting at once would leave them
        // set for later tests if the wait failed.
        const bool exited = h.waitForExit();
        unsetenv("TOLVA_TEST_EXPORTED");
        unsetenv("TERM_PROGRAM");
        ASSERT_TRUE(exited);
        const auto entries = lines(h.delegate.output);
        ASSERT_GE(entries.size(), 4u);
        // The terminal's own entries come first, in this order. The value of LANG depends on the
        // host, so only its name is checked.
        EXPECT_EQ(entries[0], "TERM=xterm-256color");
        EXPECT_EQ(entries[1], "COLORTERM=truecolor");
        EXPECT_EQ(entries[2].rfind("LANG=", 0), 0u);
        const auto has = [&](const std::string& entry) { return std::ranges::find(entries, entry) != entries.end(); };
        EXPECT_TRUE(has("TOLVA_TEST_EXPORTED=1"));
        EXPECT_TRUE(std::ranges::none_of(entries, [](const std::string& e) { return e.starts_with("TERM_PROGRAM="); }));
        const char* path = std::getenv("PATH");
        // An unset or empty PATH is replaced by the fallback list, so the child has a usable one
        // either way.
        EXPECT_TRUE(has(std::string("PATH=") + (path && *path ? path : "/usr/local/bin:/usr/bin:/bin")));
    }
    {
        PtyHarness h;
        // A given environment is taken whole: no TERM, LANG or PATH is added, and a value with a
        // space stays one entry.
        h.process->startProcess("/usr/bin/env", {}, std::vector<std::string>{"ONLY=1", "SECOND=two words"});
        ASSERT_TRUE(h.waitForExit());
        EXPECT_EQ(h.delegate.output, "ONLY=1\r\nSECOND=two words\r\n");
    }
}

TEST(LocalProcess, AFailedWaitIsReportedAsUnknownNotAsACleanExit)
{
    LogCapture log;
    // A host that ignores SIGCHLD lets the kernel reap children, so no status can be collected.
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGCHLD, &ignore, &old);
    PtyHarness h;
    h.sh("exit 3");
    const pid_t pid = h.process->shellPid();
    const bool exited = h.waitForExit();
    // Put back before the assertion, which leaves the test at once on failure and would let later
    // tests run with SIGCHLD ignored.
    sigaction(SIGCHLD, &old, nullptr);
    ASSERT_TRUE(exited);
    EXPECT_EQ(h.delegate.exits, (std::vector<std::optional<int32_t>>{std::nullopt}));
    EXPECT_TRUE(log.contains("Could not collect the exit status of process " + std::to_string(pid)));
}

TEST(LocalProcess, StartWithANulByteInAnyStringStartsNothing)
{
    LogCapture log;
    // The length is needed: built from the literal alone, the string would end at "a" and hold no
    // NUL.
    const std::string nul("a\0b", 3);
    PtyHarness h;
    // The five calls put the NUL in an argument, the environment, argv[0], the directory and the
    // executable in turn. Each is refused with one log line, hence the five lines below, and the
    // pid stays 0 because no child was ever started.
    h.process->startProcess("/bin/echo", {nul});
    h.process->startProcess("/bin/echo", {}, std::vector<std::string>{"A=" + nul});
    h.process->startProcess("/bin/echo", {}, std::nullopt, nul);
    h.process->startProcess("/bin/echo", {}, std::nullopt, std::nullopt, "/tmp/" + nul);
    h.process->startProcess("/bin/echo" + nul, {});
    EXPECT_FALSE(h.process->running());
    EXPECT_EQ(h.process->shellPid(), 0);
    EXPECT_EQ(log.lines.size(), 5u);
    EXPECT_TRUE(log.contains("NUL byte"));
}

TEST(LocalProcess, HostLoggingWritesEachChunkToItsOwnFile)
{
    TempDir dir;
    PtyHarness h;
    h.delegate.keepChunks = true;
    h.process->setHostLogging(dir.path.string());
    h.sh("head -c 400000 /dev/zero | tr '\\0' x");
    ASSERT_TRUE(h.waitForExit());
    // Each read lands in a file of its own; the owner gets the same bytes in pieces of at most
    // LocalProcess::pendingPieceBytes.
    std::vector<uint8_t> delivered;
    for (const auto& piece : h.delegate.chunks) {
        EXPECT_LE(piece.size(), LocalProcess::pendingPieceBytes);
        delivered.insert(delivered.end(), piece.begin(), piece.end());
    }
    std::vector<uint8_t> logged;
    std::size_t files = 0;
    // Files are numbered from 0 without gaps, so the first missing number ends the count. At least
    // two are required below, which shows that later reads do not overwrite the first file.
    for (; std::filesystem::exists(dir.path / ("log-" + std::to_string(files))); ++files) {
        std::ifstream in(dir.path / ("log-" + std::to_string(files)), std::ios::binary);
        const std::vector<uint8_t> chunk{std::istreambuf_iterator<char>(in), {}};
        EXPECT_FALSE(chunk.empty());
        EXPECT_LE(chunk.size(), static_cast<std::size_t>(LocalProcess::readSize));
        logged.insert(logged.end(), chunk.begin(), chunk.end());
    }
    EXPECT_GE(files, 2u);
    EXPECT_EQ(logged.size(), 400000u);
    EXPECT_TRUE(logged == delivered) << "the logs hold what the owner was given, in order";
    // Logged output may hold private text, so the file is readable and writable by its owner
    // alone.
    EXPECT_EQ(std::filesystem::status(dir.path / "log-0").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(LocalProcess, AFailedHostLogWriteIsLoggedAndOutputStillArrives)
{
    LogCapture log;
    PtyHarness h;
    // The directory does not exist, so opening the log fails; that must cost only a log line, not
    // the output.
    h.process->setHostLogging("/nonexistent-marrowick-dir");
    h.process->startProcess("/usr/bin/printf", {"still here"});
    ASSERT_TRUE(h.waitForExit());
    EXPECT_EQ(h.delegate.output, "still here");
    EXPECT_TRUE(log.contains("Got error while logging data dump to /nonexistent-marrowick-dir/log-0: "));
}

TEST(LocalProcess, TheExitWaitsForOutputStillQueuedOrUnreadWhenTheChildEnded)
{
    // A few bytes: the terminal's own buffer has little room left after heavy traffic.
    const std::string tail = "tail";
    PtyHarness h;
    h.process->fakeNow = 0;
    std::string lastChunk;
    h.delegate.onData = [&](std::span<const uint8_t> slice) {
        lastChunk.assign(slice.begin(), slice.end());
        *h.process->fakeNow += 5'000'000; // one chunk a turn
    };
    // Echo is off so that the line feed sent later does not come back and spoil the exact byte
    // count. The `read` holds the child until the queue is full, so the tail is printed only after
    // the reader has paused.
    h.sh("stty -echo; head -c " + std::to_string(LocalProcess::pendingByteLimit) + " /dev/zero; read go; printf " +
         tail);
    const pid_t pid = h.process->shellPid();

    // The owner drains nothing: once the queue is full the reader pauses, and the child's
    // last output is left in the terminal when it ends.
    SerialExecutor idle;
    ASSERT_TRUE(idle.runUntil([&] { return h.process->queueState().bytes >= LocalProcess::pendingByteLimit; },
                              deadline));
    const uint8_t go[] = {'\n'};
    h.process->send(go);
    // Only one output turn is queued at a time, so a second task means that more than output is
    // waiting for the owner. The exit must still come after the tail, which has yet to be read.
    ASSERT_TRUE(idle.runUntil([&] { return processGone(pid) && h.executor->queuedCount() >= 2; }, deadline));

    ASSERT_TRUE(h.waitForExit());
    const auto total = static_cast<std::size_t>(LocalProcess::pendingByteLimit) + tail.size();
    EXPECT_EQ(h.delegate.totalBytes, total);
    EXPECT_TRUE(lastChunk.ends_with(tail));
    EXPECT_EQ(h.delegate.bytesAtExit, (std::vector<std::size_t>{total}));
}

TEST(LocalProcess, OutputWaitingForTheOwnerIsBoundedAndNothingIsLost)
{
    constexpr int64_t size = 64LL << 20;
    PtyHarness h;
    uint64_t xs = 0;
    // Counts the letters as well as the bytes: equal totals show that nothing was lost, and an
    // equal count of 'x' that nothing was altered.
    h.delegate.onData = [&](std::span<const uint8_t> slice) {
        xs += static_cast<uint64_t>(std::count(slice.begin(), slice.end(), 'x'));
    };
    h.sh("head -c " + std::to_string(size) + " /dev/zero | tr '\\0' x");

    // Nothing is drained until the queue is full: the reader must stop there.
    SerialExecutor idle;
    ASSERT_TRUE(
        idle.runUntil([&] { return h.process->queueState().bytes >= LocalProcess::pendingByteLimit; }, deadline));
    ASSERT_TRUE(h.waitForExit());
    EXPECT_EQ(h.delegate.totalBytes, static_cast<std::size_t>(size));
    EXPECT_EQ(xs, static_cast<uint64_t>(size));
    // The limit is not exact: a read that begins just below it may still add up to readSize bytes
    // before the reader stops.
    EXPECT_LE(h.process->mostPending.load(), LocalProcess::pendingByteLimit + LocalProcess::readSize);
}
