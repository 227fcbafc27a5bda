// How long a typed character takes to reach the screen in tolva: starts Xvfb, runs tolva in it
// with a raw-mode echo program and, separately, interactive bash, types through XTest and polls the
// character's cell through MIT-SHM until its pixels change. Single presses come at random 50 to
// 150 ms pauses, bursts are 30 keys 16 ms apart. Beside the latencies it prints tolva's
// main-thread CPU time per key (key event, echo, frame and its way to the screen). Each round
// first times six starts of every subject: from starting the terminal to the first frame that
// shows its program's first output. Every case runs on the GPU path and on the QPainter path
// (QT_XCB_GL_INTEGRATION=none), and in the same run in every peer terminal installed (xterm,
// alacritty, kitty), in a minimal Qt terminal built beside it (TypingFloorProbe: Qt's X event
// thread, a pty reader thread and QPainter, the least tolva's design does for a key; and once
// more with the pty read on its main thread; typing only)
// and in other tolva binaries given with --tolva (a build before a change), round after round,
// so figures taken on a busy machine compare. A table of every subject side by side ends the run.
//
// Usage: TolvaTypingLatency [--timeline] [--starts-only] [--rounds N] [--no-peers] [--tolva PATH ...] [presses]
//        (default 200 presses, 1 round, the tolva of this build; --starts-only times the starts
//        alone, six of each subject a round)
//
// With --timeline it runs tolva's cases only, with a shim preloaded into tolva that stamps each
// step of a keystroke (X event read, key handled, pty write, echo read, the frame's GL work begun
// and submitted, the backing store's round trip to the X server, and then either the frame's
// read-back and the window's put of the flushed region, or the window's OpenGL composition and
// buffer swap) on the probe's clock, and prints each step's time from the key's flush. Each key
// over 5 ms is listed with its steps and its time on CLOCK_MONOTONIC, to be found in a scheduler
// trace taken alongside (perf sched record -k CLOCK_MONOTONIC).

#include "TimelineRecord.h"
#include "XProbe/XProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace XProbe;

namespace {

// The shared record of the timeline mode; none otherwise.
TimelineFile* timeline = nullptr;
std::string timelinePath;

void probeMark(TimelineKind kind)
{
    if (timeline != nullptr)
        timelineAppend(*timeline, kind, 0, 0);
}

// The line a typed character's time to the screen should stay under, even in its slow tail.
constexpr double slowKeyMs = 5.0;

constexpr int startsPerRound = 6;

// Each keystroke's steps, in order, as found after the key's flush (each the first of its kind
// after the step before); their times from the flush and from the step before, over all keys
// (the p99 shows which step the slow keys lose their time in).
void printTimeline(const TimelineFile& file, pid_t tolva)
{
    struct Step {
        TimelineKind kind;
        const char* name;
        const char* shortName;
    };
    static const Step steps[] = {
        { TimelineKind::xKeyRead, "X key event read by Qt", "xread" },
        { TimelineKind::keyHandled, "key handled (main thread)", "handled" },
        { TimelineKind::ptyWrite, "bytes written to the pty", "write" },
        { TimelineKind::ptyRead, "echo read from the pty", "echo" },
        { TimelineKind::widgetUpdate, "update() requested", "update" },
        { TimelineKind::paintGl, "frame's GL work begins", "gl" },
        { TimelineKind::glFenceSync, "frame submitted (fence)", "fence" },
        { TimelineKind::glFenceSyncEnd, "fence made (flushed)", "flushed" },
        { TimelineKind::readPixelsBegin, "read-back start", "readback" },
        { TimelineKind::readPixelsEnd, "read-back end", "readback-end" },
        { TimelineKind::shmPutImage, "backing store put (SHM)", "put" },
        { TimelineKind::xSyncBegin, "X round trip start", "xsync" },
        { TimelineKind::xSyncEnd, "X round trip end", "xsynced" },
        { TimelineKind::glFlush, "Qt flushes the GL widget", "glflush" },
        { TimelineKind::composeBegin, "composition start", "compose" },
        { TimelineKind::swapBegin, "glXSwapBuffers start", "swap" },
        { TimelineKind::swapEnd, "glXSwapBuffers end", "swapped" },
        { TimelineKind::composeEnd, "composition end", "composed" },
        { TimelineKind::pixelSeen, "probe sees the pixel", "seen" },
    };
    constexpr std::size_t stepCount = std::size(steps);
    const std::uint32_t count = std::min(file.count.load(), TimelineFile::capacity);
    std::vector<TimelineEntry> entries(file.entries, file.entries + count);
    std::stable_sort(entries.begin(), entries.end(), [](const TimelineEntry& a, const TimelineEntry& b) { return a.ns < b.ns; });
    std::vector<Stats> fromKey(stepCount);
    std::vector<Stats> fromPrevious(stepCount);
    std::vector<int> onMain(stepCount, 0);
    Stats rendererFrame, xSync, readBack, composition, swap, composedArea, putArea, updates, frames, swaps;
    struct SlowKey {
        int index;
        double at; // CLOCK_MONOTONIC seconds, as perf's -k CLOCK_MONOTONIC stamps
        double ms;
        std::string steps;
    };
    std::vector<SlowKey> slowKeys;
    int keyIndex = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].kind != TimelineKind::keySent)
            continue;
        std::size_t end = i + 1;
        while (end < entries.size() && entries[end].kind != TimelineKind::keySent)
            ++end;
        const std::uint64_t t0 = entries[i].ns;
        std::uint64_t previous = t0;
        std::size_t at = i + 1;
        std::uint64_t found[stepCount] = {};
        std::uint64_t composedRegion = 0;
        const auto countOf = [&](TimelineKind kind) {
            return static_cast<double>(std::count_if(entries.begin() + static_cast<std::ptrdiff_t>(i),
                entries.begin() + static_cast<std::ptrdiff_t>(end), [&](const TimelineEntry& e) { return e.kind == kind; }));
        };
        updates.values.push_back(countOf(TimelineKind::widgetUpdate));
        double put = 0;
        for (std::size_t j = i; j < end; ++j) {
            if (entries[j].kind == TimelineKind::shmPutImage)
                put += static_cast<double>((entries[j].argument >> 32) * (entries[j].argument & 0xffffffffu));
        }
        putArea.values.push_back(put);
        frames.values.push_back(countOf(TimelineKind::paintGl));
        swaps.values.push_back(countOf(TimelineKind::swapBegin));
        for (std::size_t s = 0; s < stepCount; ++s) {
            for (std::size_t j = at; j < end; ++j) {
                if (entries[j].kind == steps[s].kind) {
                    found[s] = entries[j].ns;
                    if (steps[s].kind == TimelineKind::composeBegin)
                        composedRegion = entries[j].argument;
                    fromKey[s].values.push_back(static_cast<double>(entries[j].ns - t0) / 1e6);
                    fromPrevious[s].values.push_back(static_cast<double>(entries[j].ns - previous) / 1e6);
                    onMain[s] += entries[j].thread == static_cast<std::uint32_t>(tolva);
                    previous = entries[j].ns;
                    at = j + 1;
                    break;
                }
            }
        }
        const auto foundAt = [&](TimelineKind kind) {
            for (std::size_t s = 0; s < stepCount; ++s) {
                if (steps[s].kind == kind)
                    return found[s];
            }
            return std::uint64_t { 0 };
        };
        const auto span = [&](TimelineKind a, TimelineKind b, Stats& into) {
            if (foundAt(a) != 0 && foundAt(b) >= foundAt(a))
                into.values.push_back(static_cast<double>(foundAt(b) - foundAt(a)) / 1e6);
        };
        span(TimelineKind::paintGl, TimelineKind::glFenceSync, rendererFrame);
        span(TimelineKind::xSyncBegin, TimelineKind::xSyncEnd, xSync);
        span(TimelineKind::readPixelsBegin, TimelineKind::readPixelsEnd, readBack);
        span(TimelineKind::composeBegin, TimelineKind::composeEnd, composition);
        span(TimelineKind::swapBegin, TimelineKind::swapEnd, swap);
        if (foundAt(TimelineKind::composeBegin) != 0)
            composedArea.values.push_back(static_cast<double>((composedRegion >> 32) * (composedRegion & 0xffffffffu)));
        // A key over 5 ms: each step up to the pixel with its time from the step before, to see
        // which hop the slow keys lose their time in.
        for (std::size_t j = i + 1; j < end; ++j) {
            if (entries[j].kind != TimelineKind::pixelSeen)
                continue;
            if (static_cast<double>(entries[j].ns - t0) > slowKeyMs * 1e6) {
                std::string line;
                std::uint64_t before = t0;
                for (std::size_t s = 0; s < stepCount; ++s) {
                    if (found[s] == 0 || found[s] > entries[j].ns || steps[s].kind == TimelineKind::pixelSeen)
                        continue;
                    char part[64];
                    std::snprintf(part, sizeof part, " %s %.2f", steps[s].shortName, static_cast<double>(found[s] - before) / 1e6);
                    line += part;
                    before = found[s];
                }
                slowKeys.push_back({ keyIndex, static_cast<double>(t0) / 1e9, static_cast<double>(entries[j].ns - t0) / 1e6, line });
            }
            break;
        }
        ++keyIndex;
    }
    std::printf("  timeline (ms; cumulative from the key's flush | from the step before | share on tolva's main thread)\n");
    for (std::size_t s = 0; s < stepCount; ++s) {
        std::vector<double> a = fromKey[s].values, b = fromPrevious[s].values;
        if (a.empty()) {
            std::printf("    %-28s never seen\n", steps[s].name);
            continue;
        }
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        const auto median = [](const std::vector<double>& v) { return v[v.size() / 2]; };
        const auto p90 = [](const std::vector<double>& v) { return v[std::min(v.size() - 1, v.size() * 9 / 10)]; };
        const auto p99 = [](const std::vector<double>& v) { return v[std::min(v.size() - 1, v.size() * 99 / 100)]; };
        std::printf("    %-28s n=%-4zu median %6.3f p90 %6.3f p99 %6.3f | median %6.3f p90 %6.3f p99 %6.3f | %d%%\n", steps[s].name,
            a.size(), median(a), p90(a), p99(a), median(b), p90(b), p99(b), static_cast<int>(100 * onMain[s] / static_cast<int>(a.size())));
    }
    std::printf("  keys over 5 ms (key at monotonic seconds: total | each step's time from the step before, ms)\n");
    for (const SlowKey& key : slowKeys)
        std::printf("    #%d at %.6f: %.2f |%s\n", key.index, key.at, key.ms, key.steps.c_str());
    rendererFrame.print("GL work to fence");
    xSync.print("X round trip");
    readBack.print("glReadPixels");
    composition.print("Qt composition (rhiFlush)");
    swap.print("glXSwapBuffers");
    const auto mean = [](const Stats& stats) {
        double sum = 0;
        for (double v : stats.values)
            sum += v;
        return stats.values.empty() ? 0.0 : sum / static_cast<double>(stats.values.size());
    };
    std::printf("  a key on average: %.2f update() calls, %.2f framebuffer binds, %.2f buffer swaps; raster region composed %.0f pixels, "
                "put into the window %.0f pixels\n",
        mean(updates), mean(frames), mean(swaps), mean(composedArea), mean(putArea));
}

struct Case {
    const char* name;
    std::string command;
    bool bash;
};

// What types: a tolva binary on one of its paths, or a peer terminal.
struct Subject {
    std::string label;
    // The command before `sh -c COMMAND`.
    std::vector<std::string> prefix;
    std::vector<std::pair<std::string, std::string>> env;
    // The title its window has.
    std::string title;
    bool tolvaGpu = false;
    // Draws no colours: its start is not timed.
    bool typingOnly = false;
};

struct Result {
    Stats single;
    std::vector<double> singleP99ByRound;
    Stats burst;
    std::vector<double> cpuMsPerKey;
};

// The environment a subject runs in on the probe's display.
std::vector<std::pair<std::string, std::string>> subjectEnvironment(const std::string& displayName, const Subject& subject)
{
    std::vector<std::pair<std::string, std::string>> env { { "DISPLAY", displayName }, { "QT_QPA_PLATFORM", "xcb" } };
    env.insert(env.end(), subject.env.begin(), subject.env.end());
    return env;
}

// From starting the terminal to the first frame that shows its program's first output: eight
// cells of magenta background (a palette colour in 256 colours too), looked for in the window's
// pixels as soon as the window exists. None when it never showed.
std::optional<double> measureStart(Display* display, const std::string& displayName, const Subject& subject)
{
    std::vector<std::string> argv = subject.prefix;
    argv.insert(argv.end(), { "sh", "-c", "printf '\\033[48;2;255;0;255m        \\033[0m'; exec cat" });
    const auto started = Clock::now();
    const pid_t child = spawn(argv, subjectEnvironment(displayName, subject));
    std::optional<double> seen;
    std::unique_ptr<Grabber> grabber;
    Window bound = 0;
    while (!seen && msSince(started) < 20000) {
        const auto window = findWindow(display, DefaultRootWindow(display), subject.title.c_str());
        XWindowAttributes attributes;
        if (!window || !XGetWindowAttributes(display, *window, &attributes)) {
            sleepMs(1);
            continue;
        }
        if (*window != bound) {
            bound = *window;
            grabber = std::make_unique<Grabber>(display, bound);
        }
        int marked = 0;
        for (const std::uint32_t pixel : grabber->grab(0, 0, attributes.width, attributes.height)) {
            const int r = (pixel >> 16) & 0xff;
            const int g = (pixel >> 8) & 0xff;
            const int b = pixel & 0xff;
            marked += r >= 250 && g <= 5 && b >= 250;
        }
        if (marked >= 200)
            seen = msSince(started);
    }
    grabber.reset();
    stop(child);
    sleepMs(300);
    return seen;
}

// One window, one program: single presses then bursts. Nothing recorded when the window never
// came up.
void runCase(Display* display, const std::string& displayName, const Subject& subject, const Case& c, int presses, Result& result)
{
    auto env = subjectEnvironment(displayName, subject);
    if (timeline != nullptr) {
        env.emplace_back("TOLVA_TIMELINE", timelinePath);
        env.emplace_back("LD_PRELOAD", TIMELINE_SHIM);
    }
    std::vector<std::string> argv = subject.prefix;
    argv.insert(argv.end(), { "sh", "-c", c.command });
    const pid_t child = spawn(argv, env);
    const char* title = subject.title.c_str();
    std::optional<Window> window;
    const auto started = Clock::now();
    while (!window && msSince(started) < 20000) {
        window = findWindow(display, DefaultRootWindow(display), title);
        if (!window)
            sleepMs(50);
    }
    std::printf("%s, %s\n", c.name, subject.label.c_str());
    if (!window) {
        std::printf("  the window did not appear\n");
        stop(child);
        return;
    }
    // Settle: the program's prompt drawn, nothing changing for a second. The window is looked up
    // again meanwhile: switching to OpenGL composition makes Qt replace tolva's X window with a new
    // one, and the first one never shows anything again.
    std::unique_ptr<Grabber> grabberOwner;
    int width = 0;
    int height = 0;
    const auto bind = [&](Window found) {
        window = found;
        XWindowAttributes attributes;
        XGetWindowAttributes(display, found, &attributes);
        width = attributes.width;
        height = attributes.height;
        grabberOwner = std::make_unique<Grabber>(display, found);
    };
    bind(*window);
    const auto settle = [&] {
        if (const auto current = findWindow(display, DefaultRootWindow(display), title))
            bind(*current);
        auto last = grabberOwner->grab(0, 0, width, height);
        auto quiet = Clock::now();
        while (msSince(quiet) < 1000 && msSince(started) < 60000) {
            sleepMs(50);
            if (const auto current = findWindow(display, DefaultRootWindow(display), title); current && *current != *window) {
                bind(*current);
                last = grabberOwner->grab(0, 0, width, height);
                quiet = Clock::now();
                continue;
            }
            auto now = grabberOwner->grab(0, 0, width, height);
            if (now != last) {
                last = std::move(now);
                quiet = Clock::now();
            }
        }
        XSetInputFocus(display, *window, RevertToParent, CurrentTime);
        XFlush(display);
    };
    Typist typist(display);

    // Calibration: two keys give the first cell and the cell width. A window replaced after it
    // looked settled (start-up can hold tolva's main thread for a second) is found again.
    std::optional<Box> first;
    std::optional<Box> second;
    for (int attempt = 0; attempt < 3 && !(first && second && second->x > first->x); ++attempt) {
        settle();
        const auto before = grabberOwner->grab(0, 0, width, height);
        typist.key(XK_a);
        sleepMs(500);
        const auto afterOne = grabberOwner->grab(0, 0, width, height);
        typist.key(XK_a);
        sleepMs(500);
        const auto afterTwo = grabberOwner->grab(0, 0, width, height);
        first = changedBox(before, afterOne, width, height);
        second = changedBox(afterOne, afterTwo, width, height);
    }
    if (!first || !second || second->x <= first->x) {
        std::printf("  typing showed nothing\n");
        stop(child);
        return;
    }
    Grabber& grabber = *grabberOwner;
    // The first change covers the character and the caret's old and new cells: one cell is the
    // distance between the two characters.
    const int cellWidth = second->x - first->x;
    const int rowY = first->y;
    const int rowHeight = first->height;
    // The window's width says nothing of where the terminal wraps (tolva's pane keeps a margin and
    // a scrollbar to its right): a line that wrapped would put every later key on a row the probe
    // does not watch. Lines stay within 72 cells, which every subject's 80 columns hold after
    // bash's prompt.
    const int lineCells = std::min(72, (width - 20 - first->x) / cellWidth);
    int column = 2; // cells typed on the current line
    int letter = 1;
    const auto newLine = [&] {
        // bash: Ctrl-U empties the line; the echo program: a carriage return goes back to its start.
        if (c.bash)
            typist.key(XK_u, { XK_Control_L });
        else
            typist.key(XK_Return);
        sleepMs(100);
        column = 0;
        letter = (letter + 1) % 26;
    };
    newLine();
    const auto measureKey = [&](double timeoutMs) -> std::optional<double> {
        const int x = first->x + column * cellWidth;
        if (column >= lineCells)
            return std::nullopt;
        const auto previous = grabber.grab(x, rowY, cellWidth, rowHeight);
        typist.key(XK_a + letter);
        const auto sent = Clock::now();
        probeMark(TimelineKind::keySent);
        ++column;
        while (msSince(sent) < timeoutMs) {
            if (grabber.grab(x, rowY, cellWidth, rowHeight) != previous) {
                probeMark(TimelineKind::pixelSeen);
                return msSince(sent);
            }
        }
        return std::nullopt;
    };

    std::mt19937 random(42);
    std::uniform_real_distribution<double> pause(50, 150);
    Stats single;
    // tolva's main thread's CPU time over the single presses, new lines included (a few per
    // line), over the same time idle first.
    const auto idleStart = mainThreadCpuNs(child);
    const auto idleWall = Clock::now();
    sleepMs(2000);
    const double idleNsPerMs = static_cast<double>(mainThreadCpuNs(child) - idleStart) / msSince(idleWall);
    const auto cpuStart = mainThreadCpuNs(child);
    const auto wallStart = Clock::now();
    if (timeline != nullptr)
        timeline->count.store(0);
    for (int i = 0; i < presses; ++i) {
        if (column >= lineCells)
            newLine();
        if (auto latency = measureKey(1000))
            single.values.push_back(*latency);
        sleepMs(pause(random));
    }
    const double cpuNs = static_cast<double>(mainThreadCpuNs(child) - cpuStart) - idleNsPerMs * msSince(wallStart);
    single.print("single presses");
    result.single.values.insert(result.single.values.end(), single.values.begin(), single.values.end());
    if (!single.values.empty())
        result.singleP99ByRound.push_back(single.at(0.99));
    result.cpuMsPerKey.push_back(cpuNs / 1e6 / presses);
    if (timeline != nullptr) {
        printTimeline(*timeline, static_cast<pid_t>(child));
        stop(child);
        sleepMs(300);
        return;
    }
    std::printf("  %-28s %.3f ms a key (idle %.3f%% of a core taken out)\n", "main-thread CPU", cpuNs / 1e6 / presses,
        idleNsPerMs / 1e4);

    // Bursts: 30 keys 16 ms apart; each key's own cell is watched from its press on.
    Stats burst;
    for (int round = 0; round < std::max(1, presses / 30); ++round) {
        newLine();
        sleepMs(200);
        std::vector<std::vector<std::uint32_t>> previous;
        std::vector<Clock::time_point> sent;
        std::vector<double> seen(30, -1);
        const int start = column;
        for (int k = 0; k < 30; ++k) {
            const int x = first->x + (start + k) * cellWidth;
            previous.push_back(grabber.grab(x, rowY, cellWidth, rowHeight));
            typist.key(XK_a + letter);
            sent.push_back(Clock::now());
            const auto next = sent.back() + std::chrono::milliseconds(16);
            do {
                for (int j = 0; j <= k; ++j) {
                    if (seen[j] >= 0)
                        continue;
                    const int xj = first->x + (start + j) * cellWidth;
                    if (grabber.grab(xj, rowY, cellWidth, rowHeight) != previous[j])
                        seen[j] = msSince(sent[j]);
                }
            } while (Clock::now() < next);
        }
        const auto end = Clock::now();
        while (std::chrono::duration<double, std::milli>(Clock::now() - end).count() < 1000
            && std::count(seen.begin(), seen.end(), -1.0) > 0) {
            for (int j = 0; j < 30; ++j) {
                if (seen[j] < 0 && grabber.grab(first->x + (start + j) * cellWidth, rowY, cellWidth, rowHeight) != previous[j])
                    seen[j] = msSince(sent[j]);
            }
        }
        column = start + 30;
        for (double value : seen)
            if (value >= 0)
                burst.values.push_back(value);
    }
    burst.print("bursts of 30 keys, 16 ms apart");
    result.burst.values.insert(result.burst.values.end(), burst.values.begin(), burst.values.end());
    stop(child);
    sleepMs(300);
}

bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string paths = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= paths.size()) {
        const std::size_t end = std::min(paths.find(':', start), paths.size());
        if (access((paths.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Figures appear as each case ends, also when the output is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool timelineMode = false;
    bool peers = true;
    bool startsOnly = false;
    int rounds = 1;
    int presses = 200;
    std::vector<std::string> tolvas;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--timeline")
            timelineMode = true;
        else if (argument == "--no-peers")
            peers = false;
        else if (argument == "--starts-only")
            startsOnly = true;
        else if (argument == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--tolva" && i + 1 < argc)
            tolvas.push_back(argv[++i]);
        else
            presses = std::max(10, std::atoi(argument.c_str()));
    }
    if (tolvas.empty()) {
#ifdef TOLVA_EXECUTABLE
        tolvas.push_back(TOLVA_EXECUTABLE);
#else
        tolvas.push_back("tolva");
#endif
    }
    Server server;
    if (server.display.empty()) {
        std::fprintf(stderr, "TolvaTypingLatency: Xvfb did not start (scripts/bootstrap installs it)\n");
        return 1;
    }
    // Windows come and go while the tree is searched: an error about one that went is no failure.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Display* display = XOpenDisplay(server.display.c_str());
    int event = 0, error = 0, major = 0, minor = 0;
    if (display == nullptr || !XTestQueryExtension(display, &event, &error, &major, &minor) || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "TolvaTypingLatency: the display lacks XTest or MIT-SHM\n");
        return 1;
    }
    // A steady caret: a blinking one would change pixels on its own.
    const std::vector<Case> cases {
        { "raw-mode echo program", "printf '\\033[2 q'; stty raw -echo; exec cat", false },
        { "interactive bash", "printf '\\033[2 q'; exec env PS1='$ ' bash --norc --noprofile -i", true },
    };
    std::vector<Subject> subjects;
    for (std::size_t i = 0; i < tolvas.size(); ++i) {
        const std::string name = tolvas.size() == 1 ? "tolva" : "tolva[" + std::to_string(i + 1) + "]";
        subjects.push_back({ name + " GPU", { tolvas[i], "--" }, {}, "Tolva", true });
        subjects.push_back({ name + " QPainter", { tolvas[i], "--" }, { { "QT_XCB_GL_INTEGRATION", "none" } }, "Tolva", false });
    }
    const std::string peerTitle = "TolvaBenchPeer";
    if (peers && !timelineMode) {
#ifdef FLOOR_PROBE
        subjects.push_back({ "Qt floor probe", { FLOOR_PROBE, "--" }, {}, "TolvaBenchProbe", false, true });
        subjects.push_back({ "Qt probe, read on main", { FLOOR_PROBE, "--read-on-main", "--" }, {}, "TolvaBenchProbe", false, true });
#endif
        if (onPath("alacritty"))
            subjects.push_back({ "alacritty", { "alacritty", "-t", peerTitle, "-e" }, {}, peerTitle, false });
        if (onPath("kitty"))
            subjects.push_back({ "kitty", { "kitty", "-T", peerTitle }, {}, peerTitle, false });
        if (onPath("xterm"))
            subjects.push_back({ "xterm", { "xterm", "-T", peerTitle, "-e" }, {}, peerTitle, false });
    }
    if (timelineMode) {
        char path[] = "/tmp/tolva-timeline-XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0 || ftruncate(fd, sizeof(TimelineFile)) != 0) {
            std::fprintf(stderr, "TolvaTypingLatency: no timeline file\n");
            return 1;
        }
        void* memory = mmap(nullptr, sizeof(TimelineFile), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (memory == MAP_FAILED)
            return 1;
        timeline = static_cast<TimelineFile*>(memory);
        timelinePath = path;
    }
    const double loadBefore = loadAverage();
    std::vector<std::vector<Result>> results(cases.size(), std::vector<Result>(subjects.size()));
    std::vector<Stats> starts(subjects.size());
    for (int round = 0; round < rounds; ++round) {
        // Starts first, each subject in turn. Starts spread over tens of milliseconds on a busy
        // machine: a dozen of them leave a median that moves by more than the gaps compared.
        for (int start = 0; start < startsPerRound && !timelineMode; ++start) {
            for (std::size_t s = 0; s < subjects.size(); ++s) {
                if (subjects[s].typingOnly)
                    continue;
                if (const auto ms = measureStart(display, server.display, subjects[s]))
                    starts[s].values.push_back(*ms);
            }
        }
        for (std::size_t k = 0; k < cases.size() && !startsOnly; ++k) {
            for (std::size_t s = 0; s < subjects.size(); ++s)
                runCase(display, server.display, subjects[s], cases[k], presses, results[k][s]);
        }
    }
    if (timeline != nullptr)
        unlink(timelinePath.c_str());
    XCloseDisplay(display);
    if (timelineMode)
        return 0;
    std::printf("\nAll subjects side by side (%d round%s, load average %.1f before, %.1f after), milliseconds:\n", rounds,
        rounds == 1 ? "" : "s", loadBefore, loadAverage());
    std::printf("  %-22s %-20s %8s %8s %8s\n", "start to first output", "subject", "median", "min", "max");
    for (std::size_t s = 0; s < subjects.size(); ++s) {
        if (subjects[s].typingOnly)
            continue;
        if (starts[s].values.empty()) {
            std::printf("  %-22s %-20s no samples\n", "", subjects[s].label.c_str());
            continue;
        }
        std::printf("  %-22s %-20s %8.1f %8.1f %8.1f\n", "", subjects[s].label.c_str(), starts[s].at(0.5), starts[s].at(0),
            starts[s].at(1));
    }
    if (startsOnly)
        return 0;
    // The slow keys counted whole, and the rounds whose own p99 passed the line: a p99 over a few
    // hundred keys turns on a handful of them, so a run's figure alone says little of the tail.
    char keysHeading[32];
    std::snprintf(keysHeading, sizeof keysHeading, "keys over %g ms", slowKeyMs);
    char roundsHeading[32];
    std::snprintf(roundsHeading, sizeof roundsHeading, "rounds p99 > %g", slowKeyMs);
    std::printf("  %-22s %-20s %8s %8s %8s %12s %12s %10s %16s %14s\n", "typing", "subject", "median", "p90", "p99",
        "burst median", "burst max", "CPU a key", keysHeading, roundsHeading);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        for (std::size_t s = 0; s < subjects.size(); ++s) {
            const Result& r = results[k][s];
            if (r.single.values.empty()) {
                std::printf("  %-22s %-20s no samples\n", cases[k].name, subjects[s].label.c_str());
                continue;
            }
            Stats cpu { r.cpuMsPerKey };
            const auto over = [](const std::vector<double>& v) {
                return std::count_if(v.begin(), v.end(), [](double ms) { return ms > slowKeyMs; });
            };
            const auto slowKeys = over(r.single.values);
            char keys[32];
            std::snprintf(keys, sizeof keys, "%ld (%.2f%%)", static_cast<long>(slowKeys),
                100.0 * static_cast<double>(slowKeys) / static_cast<double>(r.single.values.size()));
            char slowRounds[32];
            std::snprintf(slowRounds, sizeof slowRounds, "%ld of %zu", static_cast<long>(over(r.singleP99ByRound)),
                r.singleP99ByRound.size());
            std::printf("  %-22s %-20s %8.2f %8.2f %8.2f %12.2f %12.2f %10.3f %16s %14s\n", cases[k].name,
                subjects[s].label.c_str(), r.single.at(0.5), r.single.at(0.9), r.single.at(0.99), r.burst.at(0.5),
                r.burst.at(1.0), cpu.at(0.5), keys, slowRounds);
        }
    }
    return 0;
}
