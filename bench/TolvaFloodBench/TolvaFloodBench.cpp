// How much a flood of output costs tolva, in its real window on a private Xvfb server, fed through
// a real pseudo-terminal. Four streams of 16 MiB (FloodStreams.h: plain ASCII lines, mixed
// scripts, cursor-addressed redraws with SGR, full-screen frames in synchronized-output blocks)
// are each `cat` by TolvaFloodAgent on a 150×50 terminal with tolva's 10,000 lines of
// scrollback. For each it reports:
// - the time until the last byte is parsed: from starting cat to the terminal's answer to a
//   cursor-position request written after it;
// - the same on a bare pty with the terminal settings tolva's child gets (newline translation on),
//   read by this program as fast as the kernel hands it over: the kernel floor, in the same run,
//   interleaved with tolva's runs so both see the same load;
// - tolva's main-thread CPU time over the flood, per 16 MiB;
// - the frames drawn meanwhile: updates of the window's pixels (distinct X damage timestamps).
// Every tolva runs on both drawing paths: OpenGL (llvmpipe under Xvfb) and QPainter
// (QT_XCB_GL_INTEGRATION=none). Other tolva binaries given with --tolva (a build before a change)
// run beside it, round after round.
//
// Then, on each path, the window answering keys while a pane floods: tolva's main window with two
// panes and the editor open; while the first pane floods with each stream, 50 keys typed through
// XTest into the second pane (a raw-mode echo), and 50 into the editor, each after the first
// second of the flood, are timed from the key to the first change of its cell's pixels (read
// through MIT-SHM). The worst and the median of each 50 are reported.
//
// Usage: TolvaFloodBench [--rounds N] [--mib N] [--keys N] [--no-keys] [--keys-only] [--gpu-only]
//                        [--painter-only] [--streams ascii,mixed,redraw,sync] [--each-round] [--tolva PATH ...]
//        (default 5 rounds of 16 MiB streams, medians reported, --each-round lists every flood as
//        it ends; 50 keys a case). With
//        TOLVA_FLOOD_SHOTS=DIR set, pictures of the key phase's window (PPM) are written there.
//        With TOLVA_FLOOD_PERF=DIR set, the main thread of each tolva is recorded by perf
//        (DWARF call graphs) through each flood of the last round, into DIR/STREAM-SUBJECT.data.

#include "FloodStreams.h"
#include "XProbe/XProbe.h"

#include <X11/extensions/Xdamage.h>

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>

using namespace XProbe;

namespace {

constexpr int targetCols = 150;
constexpr int targetRows = 50;
constexpr double mib16 = 16.0 * 1024 * 1024;

#ifndef TOLVA_EXECUTABLE
#define TOLVA_EXECUTABLE "tolva"
#endif
#ifndef FLOOD_AGENT
#define FLOOD_AGENT "TolvaFloodAgent"
#endif

std::string makeFolder(const std::string& path, mode_t mode = 0700)
{
    mkdir(path.c_str(), mode);
    return path;
}

void writeFile(const std::string& path, const std::string& text)
{
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

void removeTree(const std::string& path)
{
    if (path.size() > 5 && path.rfind("/tmp/", 0) == 0) {
        const std::string command = "rm -rf '" + path + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "TolvaFloodBench: could not remove %s\n", path.c_str());
    }
}

// `perf record` of a process's main thread until stopped, when TOLVA_FLOOD_PERF names a folder.
class PerfRecording {
public:
    PerfRecording(pid_t pid, const std::string& name)
    {
        const char* folder = std::getenv("TOLVA_FLOOD_PERF");
        if (folder == nullptr || *folder == 0)
            return;
        std::string file = std::string(folder) + "/" + name + ".data";
        std::replace(file.begin() + static_cast<std::ptrdiff_t>(std::strlen(folder)) + 1, file.end(), ' ', '-');
        pid_ = spawn({ "perf", "record", "-q", "--call-graph", "dwarf,16384", "-F", "4000", "-t", std::to_string(pid), "-o", file }, {});
        // perf needs a moment to attach before the flood starts.
        sleepMs(700);
    }
    ~PerfRecording()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGINT);
        waitpid(pid_, nullptr, 0);
    }
    PerfRecording(const PerfRecording&) = delete;
    PerfRecording& operator=(const PerfRecording&) = delete;

private:
    pid_t pid_ = -1;
};

// The line protocol of one TolvaFloodAgent.
class Agent {
public:
    Agent(const std::string& folder, int number)
    {
        const std::string base = folder + "/agent-" + std::to_string(number);
        commands_ = open((base + ".in").c_str(), O_WRONLY | O_CLOEXEC);
        answers_ = open((base + ".out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~Agent()
    {
        if (commands_ >= 0)
            close(commands_);
        if (answers_ >= 0)
            close(answers_);
    }
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    bool valid() const { return commands_ >= 0 && answers_ >= 0; }

    void send(const std::string& line)
    {
        const std::string text = line + "\n";
        if (::write(commands_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            std::fprintf(stderr, "TolvaFloodBench: the agent did not take '%s'\n", line.c_str());
    }

    // The next answer; `pump` runs whenever the X connection has something, and every 10 ms.
    std::optional<std::string> await(double timeoutMs, int xFd, const std::function<void()>& pump)
    {
        const auto start = Clock::now();
        for (;;) {
            const auto newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                return line;
            }
            if (msSince(start) > timeoutMs)
                return std::nullopt;
            pollfd fds[2] = { { answers_, POLLIN, 0 }, { xFd, POLLIN, 0 } };
            poll(fds, xFd >= 0 ? 2 : 1, 10);
            if (pump)
                pump();
            char chunk[512];
            const ssize_t n = ::read(answers_, chunk, sizeof chunk);
            if (n > 0)
                buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    std::optional<std::string> request(const std::string& line, double timeoutMs = 20000, int xFd = -1,
        const std::function<void()>& pump = {})
    {
        send(line);
        return await(timeoutMs, xFd, pump);
    }

private:
    int commands_ = -1;
    int answers_ = -1;
    std::string buffer_;
};

bool waitForFile(const std::string& path, double timeoutMs)
{
    const auto start = Clock::now();
    while (access(path.c_str(), F_OK) != 0) {
        if (msSince(start) > timeoutMs)
            return false;
        sleepMs(20);
    }
    return true;
}

std::optional<termios> parseTermios(const std::string& answer)
{
    if (answer.rfind("termios ", 0) != 0)
        return std::nullopt;
    std::vector<unsigned long> values;
    const char* p = answer.c_str() + 8;
    char* end = nullptr;
    for (;;) {
        const unsigned long value = std::strtoul(p, &end, 16);
        if (end == p)
            break;
        values.push_back(value);
        p = end;
    }
    if (values.size() < 6 + NCCS)
        return std::nullopt;
    termios t {};
    t.c_iflag = static_cast<tcflag_t>(values[0]);
    t.c_oflag = static_cast<tcflag_t>(values[1]);
    t.c_cflag = static_cast<tcflag_t>(values[2]);
    t.c_lflag = static_cast<tcflag_t>(values[3]);
    cfsetispeed(&t, static_cast<speed_t>(values[4]));
    cfsetospeed(&t, static_cast<speed_t>(values[5]));
    for (int i = 0; i < NCCS; ++i)
        t.c_cc[i] = static_cast<cc_t>(values[6 + static_cast<std::size_t>(i)]);
    return t;
}

// The kernel floor: the agent floods a bare pty with the given settings, read here in chunks as
// large as tolva reads, with nothing done to the bytes; the answer goes out once the request,
// the last thing the agent writes, has arrived. Milliseconds, or none.
std::optional<double> floorRun(const std::string& file, const termios& settings)
{
    int master = -1, slave = -1;
    winsize size {};
    size.ws_col = targetCols;
    size.ws_row = targetRows;
    termios copy = settings;
    if (openpty(&master, &slave, nullptr, &copy, &size) != 0)
        return std::nullopt;
    int result[2];
    if (pipe(result) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        dup2(result[1], 3);
        close(master);
        close(slave);
        close(result[0]);
        close(result[1]);
        execl(FLOOD_AGENT, FLOOD_AGENT, "--once", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(slave);
    close(result[1]);
    // A reader that never makes the writer wait and never sleeps itself: it spins on
    // non-blocking reads of up to one chunk (a reader that sleeps in poll until output comes is
    // woken for every few KiB the line discipline hands over, and is slower than the kernel).
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    std::vector<char> buffer(128 * 1024);
    char tail[4] = {};
    bool answered = false;
    bool ended = false;
    const auto started = Clock::now();
    while (!ended && msSince(started) < 60000) {
        ssize_t n = 0;
        for (;;) {
            const ssize_t got = ::read(master, buffer.data() + n, buffer.size() - static_cast<std::size_t>(n));
            if (got > 0) {
                n += got;
                if (static_cast<std::size_t>(n) == buffer.size())
                    break;
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got == 0 || (got < 0 && errno != EAGAIN))
                ended = true;
            break;
        }
        if (n == 0)
            continue;
        // The last four bytes seen so far.
        if (n >= 4) {
            std::memcpy(tail, buffer.data() + n - 4, 4);
        } else {
            std::memmove(tail, tail + n, static_cast<std::size_t>(4 - n));
            std::memcpy(tail + 4 - n, buffer.data(), static_cast<std::size_t>(n));
        }
        if (!answered && std::memcmp(tail, "\x1b[6n", 4) == 0) {
            const char reply[] = "\x1b[50;1R";
            if (::write(master, reply, sizeof reply - 1) > 0)
                answered = true;
        }
    }
    std::string line;
    char c = 0;
    while (::read(result[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(result[0]);
    close(master);
    waitpid(child, nullptr, 0);
    if (line.empty())
        return std::nullopt;
    return static_cast<double>(std::strtoull(line.c_str(), nullptr, 10)) / 1e6;
}

// Counts a window's frames: X damage events with distinct server timestamps.
class FrameCounter {
public:
    void note(Time timestamp)
    {
        if (timestamp != last_) {
            ++frames_;
            last_ = timestamp;
        }
        lastEvent_ = Clock::now();
    }
    long frames() const { return frames_; }
    void reset() { frames_ = 0; }
    double quietMs() const { return msSince(lastEvent_); }

private:
    long frames_ = 0;
    Time last_ = 0;
    Clock::time_point lastEvent_ = Clock::now();
};

struct Subject {
    std::string label;
    std::string binary;
    bool gpu = true;
};

// One running tolva with its private folders, its window and the agents in its panes.
class Instance {
public:
    Instance(Display* display, const std::string& displayName, const Subject& subject, bool session)
        : display_(display)
    {
        char pattern[] = "/tmp/tolva-flood-XXXXXX";
        home_ = mkdtemp(pattern);
        control_ = makeFolder(home_ + "/control");
        makeFolder(home_ + "/.config");
        makeFolder(home_ + "/.config/tolva");
        makeFolder(home_ + "/.local");
        makeFolder(home_ + "/.local/share");
        makeFolder(home_ + "/.local/state");
        makeFolder(home_ + "/.cache");
        makeFolder(home_ + "/runtime");
        writeFile(home_ + "/.config/tolva/settings.json", "{\n    \"tolva.onboarding.completed.v1\": true\n}\n");
        writeFile(home_ + "/flood-notes.txt", "");
        Environment env { { "HOME", home_ }, { "XDG_CONFIG_HOME", home_ + "/.config" }, { "XDG_DATA_HOME", home_ + "/.local/share" },
            { "XDG_STATE_HOME", home_ + "/.local/state" }, { "XDG_CACHE_HOME", home_ + "/.cache" },
            { "XDG_RUNTIME_DIR", home_ + "/runtime" }, { "DISPLAY", displayName }, { "QT_QPA_PLATFORM", "xcb" },
            { "LANG", "C.UTF-8" }, { "SHELL", FLOOD_AGENT }, { "TOLVA_FLOOD_CONTROL", control_ } };
        if (!subject.gpu)
            env.emplace_back("QT_XCB_GL_INTEGRATION", "none");
        std::vector<std::string> argv { subject.binary };
        if (!session)
            argv.insert(argv.end(), { "--", FLOOD_AGENT });
        const int log = open((home_ + "/tolva.log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        pid_ = spawn(argv, env, log, home_);
        if (log >= 0)
            close(log);
        int event = 0, error = 0;
        XDamageQueryExtension(display_, &event, &error);
        damageEvent_ = event + XDamageNotify;
    }
    ~Instance()
    {
        agents_.clear();
        if (damage_ != 0)
            XDamageDestroy(display_, damage_);
        XSync(display_, False);
        stop(pid_);
        if (!keep_)
            removeTree(home_);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    pid_t pid() const { return pid_; }
    Window window() const { return window_; }
    FrameCounter& frames() { return frames_; }
    const std::string& home() const { return home_; }
    // Leaves its folders behind (with tolva's log) for a look at what went wrong.
    void keep() { keep_ = true; }

    // The agent of the n-th pane (from 1), once it has registered.
    Agent* agent(int number, double timeoutMs = 30000)
    {
        if (auto found = agents_.find(number); found != agents_.end())
            return found->second.get();
        if (!waitForFile(control_ + "/agent-" + std::to_string(number) + ".ready", timeoutMs))
            return nullptr;
        auto agent = std::make_unique<Agent>(control_, number);
        if (!agent->valid())
            return nullptr;
        return agents_.emplace(number, std::move(agent)).first->second.get();
    }

    // Takes the X events that came; counts this window's damage.
    void pump()
    {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == damageEvent_) {
                const auto* damage = reinterpret_cast<const XDamageNotifyEvent*>(&event);
                if (damage->damage == damage_)
                    frames_.note(damage->timestamp);
            }
        }
    }
    std::function<void()> pumper()
    {
        return [this] { pump(); };
    }

    // Finds the window again (Qt replaces it when the GL path switches its composition) and
    // follows its damage. False when there is none.
    bool bindWindow()
    {
        const auto found = findWindowOf(display_, pid_);
        if (!found)
            return false;
        if (*found != window_) {
            if (damage_ != 0)
                XDamageDestroy(display_, damage_);
            window_ = *found;
            damage_ = XDamageCreate(display_, window_, XDamageReportRawRectangles);
            grabber_ = std::make_unique<Grabber>(display_, window_);
            XSync(display_, False);
        }
        return true;
    }

    Grabber& grabber() { return *grabber_; }

    // Until the window draws nothing for `quietMs` (at most `timeoutMs`).
    void settle(double quietMs, double timeoutMs = 10000)
    {
        const auto start = Clock::now();
        pump();
        while (frames_.quietMs() < quietMs && msSince(start) < timeoutMs) {
            sleepMs(10);
            pump();
        }
    }

    void place(int x, int y, int width, int height)
    {
        XMoveResizeWindow(display_, window_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(display_, False);
    }

    XWindowAttributes attributes() const
    {
        XWindowAttributes a {};
        XGetWindowAttributes(display_, window_, &a);
        return a;
    }

    // Resizes the window until the agent's terminal has `cols` × `rows` cells.
    bool fitCells(Agent& agent, int x, int y, int cols, int rows)
    {
        double cellWidth = 8;
        double cellHeight = 17;
        int lastCols = -1, lastRows = -1, lastWidth = 0, lastHeight = 0;
        for (int attempt = 0; attempt < 20; ++attempt) {
            const auto answer = agent.request("size", 5000, ConnectionNumber(display_), pumper());
            int c = 0, r = 0;
            if (!answer || std::sscanf(answer->c_str(), "size %d %d", &c, &r) != 2)
                return false;
            const XWindowAttributes a = attributes();
            if (c == cols && r == rows)
                return true;
            if (lastCols >= 0 && std::abs(c - lastCols) >= 2)
                cellWidth = std::abs(static_cast<double>(a.width - lastWidth) / (c - lastCols));
            if (lastRows >= 0 && std::abs(r - lastRows) >= 2)
                cellHeight = std::abs(static_cast<double>(a.height - lastHeight) / (r - lastRows));
            lastCols = c;
            lastRows = r;
            lastWidth = a.width;
            lastHeight = a.height;
            // Aim at the middle of the wanted cell, so rounding lands inside it.
            const auto step = [](int have, int want, double cell) {
                return have == want ? 0 : static_cast<int>(std::lround((want - have) * cell + (want > have ? 0.3 : -0.3) * cell));
            };
            place(x, y, a.width + step(c, cols, cellWidth), a.height + step(r, rows, cellHeight));
            settle(300, 3000);
        }
        return false;
    }

private:
    Display* display_;
    std::string home_;
    std::string control_;
    pid_t pid_ = -1;
    Window window_ = 0;
    Damage damage_ = 0;
    int damageEvent_ = 0;
    std::unique_ptr<Grabber> grabber_;
    FrameCounter frames_;
    std::map<int, std::unique_ptr<Agent>> agents_;
    bool keep_ = false;
};

struct FloodFigures {
    Stats parseMs;
    Stats ratio;
    Stats cpuMsPer16MiB;
    Stats frames;
};

struct KeyFigures {
    Stats pane;
    Stats editor;
    int paneMissed = 0;
    int editorMissed = 0;
};

// Waits for `pixels` of the rectangle to differ from `before`; milliseconds from `sent`, or none
// after `timeoutMs`.
std::optional<double> awaitChange(Grabber& grabber, const Box& box, const std::vector<std::uint32_t>& before, Clock::time_point sent,
    double timeoutMs)
{
    while (msSince(sent) < timeoutMs) {
        if (grabber.grab(box.x, box.y, box.width, box.height) != before)
            return msSince(sent);
    }
    return std::nullopt;
}

// Where typed characters land: the first cell, and the distance between two cells (an editor's
// font may advance by a fraction of a pixel).
struct Cells {
    Box first;
    double width = 0;
    // The middle of a cell: the glyph's ink, and no caret bar at its edges.
    Box inner(int column) const
    {
        const int x = first.x + static_cast<int>(std::lround(column * width + width / 4));
        return Box { x, first.y + first.height / 4, std::max(1, static_cast<int>(width / 2)), std::max(1, first.height / 2) };
    }
};

// Types calibration keys where the keyboard is and finds their cells. The first key may change
// more than its cell (a tab's unsaved dot, a status bar, a line number); the others change only
// theirs (the character, and the caret moving on), and the distance from the second to the last
// gives the advance to a fraction of a pixel.
constexpr int calibrationKeys = 8;
std::optional<Cells> calibrate(Instance& instance, Typist& typist)
{
    Grabber& grabber = instance.grabber();
    const XWindowAttributes a = instance.attributes();
    std::vector<std::vector<std::uint32_t>> grabs { grabber.grab(0, 0, a.width, a.height) };
    for (int k = 0; k < calibrationKeys; ++k) {
        typist.key(XK_a);
        sleepMs(400);
        grabs.push_back(grabber.grab(0, 0, a.width, a.height));
    }
    const auto second = changedBox(grabs[1], grabs[2], a.width, a.height);
    const auto last = changedBox(grabs[calibrationKeys - 1], grabs[calibrationKeys], a.width, a.height);
    if (!second || !last || last->x <= second->x)
        return std::nullopt;
    Cells cells;
    cells.width = static_cast<double>(last->x - second->x) / (calibrationKeys - 2);
    cells.first = Box { second->x - static_cast<int>(std::lround(cells.width)), second->y, static_cast<int>(std::lround(cells.width)),
        second->height };
    return cells;
}

// The window's pixels as a PPM picture.
void saveShot(Instance& instance, const std::string& path)
{
    const XWindowAttributes a = instance.attributes();
    const auto pixels = instance.grabber().grab(0, 0, a.width, a.height);
    std::string ppm = "P6\n" + std::to_string(a.width) + " " + std::to_string(a.height) + "\n255\n";
    for (const std::uint32_t p : pixels) {
        ppm += static_cast<char>((p >> 16) & 0xff);
        ppm += static_cast<char>((p >> 8) & 0xff);
        ppm += static_cast<char>(p & 0xff);
    }
    writeFile(path, ppm);
}

// Keeps the instance's folders, with a picture of its window, and says where.
void giveUp(Instance& instance, const char* why)
{
    instance.keep();
    saveShot(instance, instance.home() + "/window.ppm");
    std::printf("  %s (see %s: tolva.log, window.ppm)\n", why, instance.home().c_str());
}

// The box of magenta pixels (the echo agent's marker) in the window, once it is drawn.
std::optional<Box> findMarkerNow(Instance& instance);
std::optional<Box> findMarker(Instance& instance)
{
    const auto start = Clock::now();
    for (;;) {
        if (auto box = findMarkerNow(instance))
            return box;
        if (msSince(start) > 5000)
            return std::nullopt;
        sleepMs(100);
        instance.pump();
    }
}

std::optional<Box> findMarkerNow(Instance& instance)
{
    const XWindowAttributes a = instance.attributes();
    const auto pixels = instance.grabber().grab(0, 0, a.width, a.height);
    return boxWhere(a.width, a.height, [&](std::size_t i) {
        const std::uint32_t p = pixels[i];
        return ((p >> 16) & 0xff) >= 250 && ((p >> 8) & 0xff) <= 5 && (p & 0xff) >= 250;
    });
}

// 50 keys (or `count`) into the cells from `column` on, at 50 to 150 ms pauses, the first after
// one second of flood in pane 1.
void timeKeys(Instance& instance, Typist& typist, Cells cells, int column, KeySym letter, int count, Stats& into, int& missed,
    FloodStreams::Random& random)
{
    sleepMs(1000);
    Grabber& grabber = instance.grabber();
    for (int k = 0; k < count; ++k) {
        const Box box = cells.inner(column + k);
        // The cell with a cell either side: where the key's change is seen, to follow a font whose
        // advance is a fraction of a pixel off the calibration.
        const int left = cells.first.x + static_cast<int>(std::lround((column + k) * cells.width));
        const Box strip { std::max(0, left - cells.first.width), cells.first.y, 3 * cells.first.width, cells.first.height };
        const auto before = grabber.grab(box.x, box.y, box.width, box.height);
        const auto stripBefore = grabber.grab(strip.x, strip.y, strip.width, strip.height);
        typist.key(letter);
        const auto sent = Clock::now();
        if (const auto ms = awaitChange(grabber, box, before, sent, 1000)) {
            into.values.push_back(*ms);
            const auto stripAfter = grabber.grab(strip.x, strip.y, strip.width, strip.height);
            if (const auto changed = changedBox(stripBefore, stripAfter, strip.width, strip.height))
                cells.first.x += strip.x + changed->x - left;
        } else {
            into.values.push_back(1000);
            ++missed;
        }
        instance.pump();
        sleepMs(50 + random.below(100));
    }
}

void runKeys(Display* display, const std::string& displayName, const Subject& subject, const std::vector<FloodStreams::Kind>& kinds,
    const std::vector<std::string>& files, int count, std::vector<KeyFigures>& figures)
{
    std::printf("keys while a pane floods, %s\n", subject.label.c_str());
    Instance instance(display, displayName, subject, true);
    Agent* flooder = instance.agent(1);
    sleepMs(2000);
    if (flooder == nullptr || !instance.bindWindow()) {
        instance.keep();
        std::printf("  the window did not come up (see %s/tolva.log)\n", instance.home().c_str());
        return;
    }
    instance.place(0, 0, 1900, 1000);
    instance.settle(500);
    instance.bindWindow();
    XSetInputFocus(display, instance.window(), RevertToParent, CurrentTime);
    Typist typist(display);
    // A second pane beside the first, an echo program in it that shows the notes file's path,
    // and the file opened in the editor by a Ctrl-click on the path.
    typist.key(XK_d, { XK_Control_L, XK_Shift_L });
    Agent* echo = instance.agent(2, 10000);
    if (echo == nullptr) {
        giveUp(instance, "the second pane did not start");
        return;
    }
    instance.settle(500);
    echo->request("echo " + instance.home() + "/flood-notes.txt", 5000, ConnectionNumber(display), instance.pumper());
    instance.settle(500);
    auto marker = findMarker(instance);
    if (!marker) {
        giveUp(instance, "the second pane's marker is not on screen");
        return;
    }
    {
        // Over the path, then Ctrl (which underlines it once the pane has found the link), then the click.
        const int cell = marker->width / 12;
        const int x = marker->x + cell * 5;
        const int y = marker->y + marker->height * 2 + marker->height / 2;
        XWarpPointer(display, None, instance.window(), 0, 0, 0, 0, x, y);
        XFlush(display);
        sleepMs(300);
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Control_L), True, 0);
        XFlush(display);
        sleepMs(700);
        typist.click(instance.window(), x, y);
        sleepMs(100);
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Control_L), False, 0);
        XFlush(display);
    }
    sleepMs(1500);
    instance.settle(800);
    instance.bindWindow();
    const auto editorCells = calibrate(instance, typist);
    if (!editorCells) {
        giveUp(instance, "typing into the editor showed nothing");
        return;
    }
    // The editor took room from the panes: the marker moved.
    marker = findMarker(instance);
    if (!marker) {
        giveUp(instance, "the second pane's marker is not on screen beside the editor");
        return;
    }
    typist.click(instance.window(), marker->x + marker->width / 2, marker->y + marker->height / 2);
    sleepMs(300);
    const auto paneCells = calibrate(instance, typist);
    if (!paneCells) {
        giveUp(instance, "typing into the second pane showed nothing");
        return;
    }
    if (const char* shots = std::getenv("TOLVA_FLOOD_SHOTS"))
        saveShot(instance, std::string(shots) + "/keys-layout.ppm");
    FloodStreams::Random random(42);
    KeySym letter = XK_b;
    for (std::size_t s = 0; s < files.size(); ++s) {
        KeyFigures& f = figures[s];
        // The second pane: back to its first column, a new letter over the last line's.
        typist.click(instance.window(), marker->x + marker->width / 2, marker->y + marker->height / 2);
        sleepMs(200);
        typist.key(XK_Return);
        sleepMs(200);
        flooder->request("loop " + files[s], 5000, ConnectionNumber(display), instance.pumper());
        timeKeys(instance, typist, *paneCells, 0, letter, count, f.pane, f.paneMissed, random);
        flooder->request("stop", 30000, ConnectionNumber(display), instance.pumper());
        instance.settle(300);
        // The editor: a click past the end of its line puts the caret after the calibration keys.
        typist.click(instance.window(), editorCells->first.x + static_cast<int>(editorCells->width * (count + calibrationKeys + 10)),
            editorCells->first.y + editorCells->first.height / 2);
        sleepMs(300);
        flooder->request("loop " + files[s], 5000, ConnectionNumber(display), instance.pumper());
        timeKeys(instance, typist, *editorCells, calibrationKeys, letter, count, f.editor, f.editorMissed, random);
        flooder->request("stop", 30000, ConnectionNumber(display), instance.pumper());
        if (const char* shots = std::getenv("TOLVA_FLOOD_SHOTS"))
            saveShot(instance, std::string(shots) + "/keys-" + FloodStreams::shortName(kinds[s]) + ".ppm");
        for (int k = 0; k < count; ++k)
            typist.key(XK_BackSpace);
        instance.settle(300);
        letter = letter == XK_z ? XK_b : letter + 1;
        std::printf("  %-26s pane worst %7.2f median %6.2f (%d missed) | editor worst %7.2f median %6.2f (%d missed) ms\n",
            FloodStreams::name(kinds[s]), f.pane.max(), f.pane.median(), f.paneMissed, f.editor.max(),
            f.editor.median(), f.editorMissed);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int rounds = 5;
    std::size_t mib = 16;
    int keys = 50;
    bool floods = true;
    bool keysToo = true;
    bool eachRound = false;
    bool gpu = true;
    bool painter = true;
    std::vector<std::string> binaries;
    std::vector<FloodStreams::Kind> kinds(std::begin(FloodStreams::allKinds), std::end(FloodStreams::allKinds));
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--mib" && i + 1 < argc)
            mib = static_cast<std::size_t>(std::max(1, std::atoi(argv[++i])));
        else if (argument == "--keys" && i + 1 < argc)
            keys = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--each-round")
            eachRound = true;
        else if (argument == "--no-keys")
            keysToo = false;
        else if (argument == "--keys-only")
            floods = false;
        else if (argument == "--gpu-only")
            painter = false;
        else if (argument == "--painter-only")
            gpu = false;
        else if (argument == "--tolva" && i + 1 < argc)
            binaries.emplace_back(argv[++i]);
        else if (argument == "--streams" && i + 1 < argc) {
            const std::string list = "," + std::string(argv[++i]) + ",";
            kinds.clear();
            for (const FloodStreams::Kind kind : FloodStreams::allKinds)
                if (list.find("," + std::string(FloodStreams::shortName(kind)) + ",") != std::string::npos)
                    kinds.push_back(kind);
        } else {
            std::fprintf(stderr, "usage: TolvaFloodBench [--rounds N] [--mib N] [--keys N] [--no-keys] [--keys-only] [--gpu-only] "
                                 "[--painter-only] [--streams ascii,mixed,redraw,sync] [--each-round] [--tolva PATH ...]\n");
            return 2;
        }
    }
    binaries.insert(binaries.begin(), TOLVA_EXECUTABLE);

    char streamPattern[] = "/tmp/tolva-flood-streams-XXXXXX";
    const std::string streams = mkdtemp(streamPattern);
    std::vector<std::string> files;
    std::vector<double> sizes;
    for (const FloodStreams::Kind kind : kinds) {
        const std::string text = FloodStreams::generate(kind, mib << 20, targetCols, targetRows);
        files.push_back(streams + "/" + FloodStreams::shortName(kind) + ".txt");
        writeFile(files.back(), text);
        sizes.push_back(static_cast<double>(text.size()));
    }

    Server server("3840x2400x24");
    if (server.display.empty()) {
        std::fprintf(stderr, "TolvaFloodBench: Xvfb did not start (scripts/bootstrap installs it)\n");
        return 1;
    }
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Display* display = XOpenDisplay(server.display.c_str());
    int event = 0, error = 0, major = 0, minor = 0;
    if (display == nullptr || !XTestQueryExtension(display, &event, &error, &major, &minor) || !XShmQueryExtension(display)
        || !XDamageQueryExtension(display, &event, &error)) {
        std::fprintf(stderr, "TolvaFloodBench: the display lacks XTest, MIT-SHM or DAMAGE\n");
        return 1;
    }

    std::vector<Subject> subjects;
    for (std::size_t i = 0; i < binaries.size(); ++i) {
        const std::string name = binaries.size() == 1 ? "tolva" : "tolva[" + std::to_string(i + 1) + "]";
        if (gpu)
            subjects.push_back({ name + " GPU", binaries[i], true });
        if (painter)
            subjects.push_back({ name + " QPainter", binaries[i], false });
    }
    const double loadBefore = loadAverage();
    std::printf("TolvaFloodBench: %zu MiB streams, %d×%d cells, 10,000 lines of scrollback, %d round%s\n", mib, targetCols, targetRows,
        rounds, rounds == 1 ? "" : "s");

    std::vector<std::vector<FloodFigures>> flood(files.size(), std::vector<FloodFigures>(subjects.size()));
    std::vector<Stats> floor(files.size());
    if (floods) {
        // Every subject's window at once, side by side, each 150×50 cells; idle while another floods.
        std::vector<std::unique_ptr<Instance>> instances;
        std::optional<termios> settings;
        for (std::size_t s = 0; s < subjects.size(); ++s) {
            auto instance = std::make_unique<Instance>(display, server.display, subjects[s], false);
            Agent* agent = instance->agent(1);
            sleepMs(2000);
            const int x = static_cast<int>(s % 2) * 1900;
            const int y = static_cast<int>(s / 2) * 1150;
            if (agent == nullptr || !instance->bindWindow() || !instance->fitCells(*agent, x, y, targetCols, targetRows)) {
                std::printf("  %s: the window did not come up at %d×%d cells (see %s/tolva.log)\n", subjects[s].label.c_str(), targetCols,
                    targetRows, instance->home().c_str());
                instance->keep();
                instance.reset();
            } else if (!settings) {
                if (const auto answer = agent->request("termios"))
                    settings = parseTermios(*answer);
            }
            instances.push_back(std::move(instance));
        }
        if (!settings) {
            std::fprintf(stderr, "TolvaFloodBench: no terminal settings from tolva's child\n");
            return 1;
        }
        for (auto& instance : instances)
            if (instance)
                instance->settle(1000);
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t f = 0; f < files.size(); ++f) {
                const auto floorMs = floorRun(files[f], *settings);
                if (floorMs)
                    floor[f].values.push_back(*floorMs);
                for (std::size_t s = 0; s < subjects.size(); ++s) {
                    Instance* instance = instances[s].get();
                    if (instance == nullptr)
                        continue;
                    Agent* agent = instance->agent(1);
                    instance->pump();
                    instance->frames().reset();
                    std::optional<PerfRecording> perf;
                    // The last round: the glyphs and caches are warm, as in most of the rounds.
                    if (round == rounds - 1)
                        perf.emplace(instance->pid(), std::string(FloodStreams::shortName(kinds[f])) + "-" + subjects[s].label);
                    const std::uint64_t cpuBefore = mainThreadCpuNs(instance->pid());
                    const auto answer = agent->request("flood " + files[f], 120000, ConnectionNumber(display), instance->pumper());
                    const std::uint64_t cpuAfter = mainThreadCpuNs(instance->pid());
                    perf.reset();
                    instance->pump();
                    unsigned long long ns = 0;
                    if (!answer || std::sscanf(answer->c_str(), "flood %llu", &ns) != 1) {
                        std::printf("  %s: no answer to the flood of %s\n", subjects[s].label.c_str(), files[f].c_str());
                        continue;
                    }
                    FloodFigures& figures = flood[f][s];
                    const double ms = static_cast<double>(ns) / 1e6;
                    figures.parseMs.values.push_back(ms);
                    if (floorMs)
                        figures.ratio.values.push_back(ms / *floorMs);
                    figures.cpuMsPer16MiB.values.push_back(static_cast<double>(cpuAfter - cpuBefore) / 1e6 * mib16 / sizes[f]);
                    figures.frames.values.push_back(static_cast<double>(instance->frames().frames()));
                    if (eachRound)
                        std::printf("    round %d %-26s %-20s %8.1f ms  floor %8.1f ms  main CPU %7.1f ms  %3.0f frames\n", round + 1,
                            FloodStreams::name(kinds[f]), subjects[s].label.c_str(), ms, floorMs.value_or(0.0),
                            figures.cpuMsPer16MiB.values.back(), figures.frames.values.back());
                    instance->settle(300);
                }
            }
            std::printf("  round %d of %d done\n", round + 1, rounds);
        }
        std::printf("\n  %-26s %-20s %10s %10s %9s %16s %8s\n", "stream", "subject", "parsed ms", "floor ms", "÷ floor", "main CPU ms/16MiB",
            "frames");
        for (std::size_t f = 0; f < files.size(); ++f) {
            for (std::size_t s = 0; s < subjects.size(); ++s) {
                const FloodFigures& figures = flood[f][s];
                if (figures.parseMs.values.empty())
                    continue;
                std::printf("  %-26s %-20s %10.1f %10.1f %9.2f %16.1f %8.0f\n", FloodStreams::name(kinds[f]),
                    subjects[s].label.c_str(), figures.parseMs.median(), floor[f].median(), figures.ratio.median(),
                    figures.cpuMsPer16MiB.median(), figures.frames.median());
            }
        }
        std::printf("  (medians of %d rounds; ÷ floor is the median of each round's own ratio; load average %.1f before, %.1f after)\n",
            rounds, loadBefore, loadAverage());
    }

    if (keysToo) {
        std::printf("\n");
        std::vector<std::vector<KeyFigures>> keyFigures(subjects.size(), std::vector<KeyFigures>(files.size()));
        for (std::size_t s = 0; s < subjects.size(); ++s)
            runKeys(display, server.display, subjects[s], kinds, files, keys, keyFigures[s]);
        std::printf("\n  %-26s %-20s %12s %12s %12s %12s  (ms, %d keys after the first second of flood)\n", "keys while a pane floods",
            "subject", "pane worst", "pane median", "editor worst", "editor median", keys);
        for (std::size_t f = 0; f < files.size(); ++f) {
            for (std::size_t s = 0; s < subjects.size(); ++s) {
                const KeyFigures& k = keyFigures[s][f];
                if (k.pane.values.empty())
                    continue;
                std::printf("  %-26s %-20s %12.2f %12.2f %12.2f %12.2f\n", FloodStreams::name(kinds[f]),
                    subjects[s].label.c_str(), k.pane.max(), k.pane.median(), k.editor.max(), k.editor.median());
            }
        }
    }
    XCloseDisplay(display);
    removeTree(streams);
    return 0;
}
