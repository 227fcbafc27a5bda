// The flood benchmark's program inside a terminal. In a tolva pane (as its shell, through $SHELL,
// or as `tolva -- TolvaFloodAgent`) it registers in the folder $TOLVA_FLOOD_CONTROL names, with
// a pair of FIFOs (agent-N.in for commands, agent-N.out for answers), and does what the benchmark
// asks, one line each:
//   size           answers "size COLS ROWS" of its terminal
//   termios        answers the terminal settings it was started with (the floor's pty copies them)
//   flood FILE     runs `cat FILE` on the terminal, then asks for the cursor position and waits for
//                  the answer: answers "flood NS", the nanoseconds from starting cat to the answer
//   loop FILE      runs `cat FILE` again and again until `stop`
//   stop           ends the loop, closes any attribute or synchronized update it left open, and
//                  answers once the terminal has answered a cursor-position request after it
//   echo [TEXT]    becomes a raw-mode echo program (typed keys are drawn back), on a cleared screen
//                  with a steady block caret, its folder reported (OSC 7), a magenta bar of 12 cells at row 5 that shows where
//                  it is, and TEXT at row 7
// With --once FILE it does one flood on the terminal it was started on and prints the nanoseconds
// on descriptor 3: the benchmark's kernel floor, on a bare pty.
// Either way it turns its terminal's canonical input and echo off first (output processing, and so
// newline translation, stays as the terminal set it), so the answer to the request is read at once.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::uint64_t now()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(t.tv_nsec);
}

void writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void writeText(int fd, const std::string& text) { writeAll(fd, text.data(), text.size()); }

// Asks for the cursor position and reads the terminal's answer (ESC [ row ; col R).
void awaitCursorReport()
{
    writeText(1, "\x1b[6n");
    bool inReport = false;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(0, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        if (c == '\x1b')
            inReport = true;
        else if (inReport && c == 'R')
            return;
    }
}

pid_t runCat(const std::string& file)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("cat", "cat", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

std::uint64_t flood(const std::string& file)
{
    const std::uint64_t start = now();
    const pid_t cat = runCat(file);
    int status = 0;
    while (cat > 0 && waitpid(cat, &status, 0) < 0 && errno == EINTR) { }
    awaitCursorReport();
    return now() - start;
}

termios started {};

void quietInput()
{
    tcgetattr(0, &started);
    termios t = started;
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &t);
}

std::string termiosText()
{
    std::string text = "termios";
    char part[32];
    for (const unsigned long value : { static_cast<unsigned long>(started.c_iflag), static_cast<unsigned long>(started.c_oflag),
             static_cast<unsigned long>(started.c_cflag), static_cast<unsigned long>(started.c_lflag),
             static_cast<unsigned long>(cfgetispeed(&started)), static_cast<unsigned long>(cfgetospeed(&started)) }) {
        std::snprintf(part, sizeof part, " %lx", value);
        text += part;
    }
    for (const cc_t c : started.c_cc) {
        std::snprintf(part, sizeof part, " %x", static_cast<unsigned>(c));
        text += part;
    }
    return text;
}

int runAgent()
{
    const char* folder = std::getenv("TOLVA_FLOOD_CONTROL");
    if (folder == nullptr) {
        std::fprintf(stderr, "TolvaFloodAgent: TOLVA_FLOOD_CONTROL is not set\n");
        return 2;
    }
    std::string in;
    std::string out;
    for (int n = 1; n < 100; ++n) {
        in = std::string(folder) + "/agent-" + std::to_string(n) + ".in";
        if (mkfifo(in.c_str(), 0600) == 0) {
            out = std::string(folder) + "/agent-" + std::to_string(n) + ".out";
            mkfifo(out.c_str(), 0600);
            break;
        }
        in.clear();
    }
    if (in.empty())
        return 2;
    // Read-write, so neither end waits for the other to open and no EOF comes between commands.
    const int commands = open(in.c_str(), O_RDWR | O_CLOEXEC);
    const int answers = open(out.c_str(), O_RDWR | O_CLOEXEC);
    const std::string ready = in.substr(0, in.size() - 3) + ".ready";
    const int readyFd = open(ready.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    writeText(readyFd, std::to_string(getpid()) + "\n");
    close(readyFd);

    bool echo = false;
    pid_t loop = -1;
    std::string pending;
    for (;;) {
        pollfd fds[2] = { { commands, POLLIN, 0 }, { echo ? 0 : -1, POLLIN, 0 } };
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (fds[1].revents & POLLIN) {
            char buffer[4096];
            const ssize_t n = ::read(0, buffer, sizeof buffer);
            if (n > 0)
                writeAll(1, buffer, static_cast<std::size_t>(n));
            else if (n == 0)
                return 0;
        }
        if (!(fds[0].revents & POLLIN))
            continue;
        char buffer[4096];
        const ssize_t n = ::read(commands, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            const std::string command = line.substr(0, line.find(' '));
            const std::string argument = line.find(' ') == std::string::npos ? std::string() : line.substr(line.find(' ') + 1);
            if (command == "size") {
                winsize size {};
                ioctl(0, TIOCGWINSZ, &size);
                writeText(answers, "size " + std::to_string(size.ws_col) + " " + std::to_string(size.ws_row) + "\n");
            } else if (command == "termios") {
                writeText(answers, termiosText() + "\n");
            } else if (command == "flood") {
                const std::uint64_t ns = flood(argument);
                writeText(answers, "flood " + std::to_string(ns) + "\n");
            } else if (command == "loop") {
                loop = fork();
                if (loop == 0) {
                    setpgid(0, 0);
                    for (;;) {
                        const pid_t cat = runCat(argument);
                        int status = 0;
                        while (cat > 0 && waitpid(cat, &status, 0) < 0 && errno == EINTR) { }
                    }
                }
                setpgid(loop, loop);
                writeText(answers, "loop\n");
            } else if (command == "stop") {
                if (loop > 0) {
                    kill(-loop, SIGKILL);
                    int status = 0;
                    while (waitpid(loop, &status, 0) < 0 && errno == EINTR) { }
                    loop = -1;
                }
                writeText(1, "\x1b[0m\x1b[?2026l");
                awaitCursorReport();
                writeText(answers, "stop\n");
            } else if (command == "echo") {
                termios t = started;
                cfmakeraw(&t);
                tcsetattr(0, TCSANOW, &t);
                // Its folder, as a shell's integration reports it: a path in it is a file link.
                char host[256] = {};
                gethostname(host, sizeof host - 1);
                char folder[4096] = {};
                if (getcwd(folder, sizeof folder - 1) != nullptr)
                    writeText(1, std::string("\x1b]7;file://") + host + folder + "\x1b\\");
                writeText(1, "\x1b[0m\x1b[2J\x1b[2 q\x1b[5;1H\x1b[48;2;255;0;255m            \x1b[0m\x1b[7;1H" + argument + "\x1b[H");
                echo = true;
                writeText(answers, "echo\n");
            } else {
                writeText(answers, "unknown\n");
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    quietInput();
    if (argc == 3 && std::strcmp(argv[1], "--once") == 0) {
        const std::uint64_t ns = flood(argv[2]);
        const std::string line = std::to_string(ns) + "\n";
        writeAll(3, line.data(), line.size());
        tcsetattr(0, TCSANOW, &started);
        return 0;
    }
    return runAgent();
}
