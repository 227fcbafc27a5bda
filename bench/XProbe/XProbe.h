/*
 * Gives a benchmark its own X display and the means to drive and watch a program on it. A Server
 * holds the display name, which a caller can put in the environment that spawn passes on; the
 * program's window is then looked up by title or by process id. Typist sends input, and Grabber
 * turns window rectangles into tightly packed pixel vectors that changedBox reduces to the area
 * that changed. Times are in milliseconds and Stats summarises them. Display connections are
 * passed in and never closed here, so one must outlive the Grabber built on it.
 */
#pragma once

// What the window benchmarks share: a private Xvfb server, starting and stopping programs on it,
// finding a program's window, reading a window's pixels through MIT-SHM, typing through XTest,
// and a process's main-thread CPU time. Header-only; each benchmark links Xlib, XTest and Xext.

#include <X11/Xatom.h>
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
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

namespace XProbe {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The wait is cut to whole microseconds, so 0.5 sleeps 500 and anything under 0.001 sleeps not at
// all.
inline void sleepMs(double ms) { std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(ms * 1000))); }

using Environment = std::vector<std::pair<std::string, std::string>>;

// Starts a program with these variables set over the probe's environment, in `folder` when one
// is given; its output goes to `outFd`, or nowhere.
inline pid_t spawn(const std::vector<std::string>& argv, const Environment& env, int outFd = -1, const std::string& folder = {})
{
    const pid_t pid = fork();
    if (pid == 0) {
        // The child leaves through _exit, which skips the exit handlers and the stdio buffers it
        // inherited from the parent.
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(126);
        // This runs after the fork, so the parent's own environment stays as it was.
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        if (outFd >= 0) {
            dup2(outFd, 1);
            dup2(outFd, 2);
        } else {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execvp finds the end of the arguments by this null pointer.
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // A failed fork gives -1, which stop ignores. A bad folder or a program that can't be run
    // still gives a valid pid, and shows only as exit status 126 or 127.
    return pid;
}

// SIGTERM, and SIGKILL two seconds later if it is still there.
inline void stop(pid_t pid)
{
    // kill gives 0 and negative numbers a wider meaning (the caller's process group, or every
    // process it may signal), so a pid from a failed fork must not get that far.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        // waitpid also reaps the process, so no zombie is left; it works only for children of the
        // caller. A hundred rounds of 20 ms make up the two seconds.
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        sleepMs(20);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// CPU time a process's main thread has run, in nanoseconds (the scheduler's own account).
inline std::uint64_t mainThreadCpuNs(pid_t pid)
{
    // The main thread's id equals the process id, and the first number in schedstat is its time on
    // the CPU. The result is 0 when the file can't be read, for example after the process has
    // gone.
    const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat";
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return 0;
    unsigned long long ns = 0;
    if (std::fscanf(file, "%llu", &ns) != 1)
        ns = 0;
    std::fclose(file);
    return ns;
}

inline double loadAverage()
{
    // -1 stands for a load that could not be read; otherwise this is the first figure in the file,
    // the one-minute average.
    double load = -1;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = -1;
        std::fclose(file);
    }
    return load;
}

// An Xvfb server on a display it picks itself.
struct Server {
    pid_t pid = -1;
    std::string display;
    explicit Server(const char* screen = "1280x1024x24")
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // With -displayfd the server chooses a free display and writes its number to this
            // descriptor once it is ready, so the parent needs neither a fixed number nor a delay.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent has to drop its write end: if Xvfb fails to start, the read below then meets
        // end of file instead of blocking for good.
        close(fds[1]);
        char c = 0;
        std::string number;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number.push_back(c);
        close(fds[0]);
        // A server that wrote "99" and a line break gives ":99". An empty display is the sign that
        // the start failed.
        if (!number.empty())
            display = ":" + number;
    }
    ~Server() { stop(pid); }
    // A copy would stop the same process a second time.
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
};

// The first viewable window under `root` whose name is `title`.
inline std::optional<Window> findWindow(Display* display, Window root, const char* title)
{
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
        return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && XFetchName(display, children[i], &name) && name != nullptr) {
            if (std::strcmp(name, title) == 0)
                found = children[i];
            XFree(name);
        }
        // The search is depth first: a window is tested before its children, and its whole subtree
        // before its next sibling. It also descends into windows that are not viewable or have
        // another name, so a title held by a nested window is found.
        if (!found)
            found = findWindow(display, children[i], title);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// The largest viewable top-level window whose _NET_WM_PID is `pid`.
inline std::optional<Window> findWindowOf(Display* display, pid_t pid)
{
    // True asks for the atom only if it already exists; when it doesn't, no client has set the
    // property and there is nothing to look for.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return std::nullopt;
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count))
        return std::nullopt;
    std::optional<Window> found;
    long bestArea = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success
            && data != nullptr) {
            // Xlib hands out format 32 items as longs, even where a long has 64 bits, hence the
            // pointer type. -1 marks a property of another shape and matches no real process.
            const long owner = items == 1 && format == 32 ? *reinterpret_cast<long*>(data) : -1;
            XFree(data);
            const long area = static_cast<long>(attributes.width) * attributes.height;
            // The strict comparison keeps the earlier window when two have the same area.
            if (owner == pid && area > bestArea) {
                found = children[i];
                bestArea = area;
            }
        }
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// Polls rectangles of a window through shared memory, one image per rectangle size.
class Grabber {
public:
    Grabber(Display* display, Window window) : display_(display), window_(window)
    {
        // The shared images must have the window's visual and depth, so both are read once here;
        // the window has to exist by then.
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        visual_ = attributes.visual;
        depth_ = static_cast<unsigned>(attributes.depth);
    }
    ~Grabber()
    {
        for (Image& image : images_) {
            // The server lets go of the segment first, then the image structure is freed, and the
            // memory is unmapped last.
            XShmDetach(display_, &image.info);
            XDestroyImage(image.image);
            shmdt(image.info.shmaddr);
        }
    }
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    Window window() const { return window_; }

    std::vector<std::uint32_t> grab(int x, int y, int width, int height)
    {
        // Rectangles of one size share an image wherever they lie, so each grab overwrites the
        // last one; that is why the pixels are copied out.
        Image& image = imageOf(width, height);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
        XShmGetImage(display_, window_, image.image, x, y, AllPlanes);
        for (int row = 0; row < height; ++row) {
            // Rows in the image may be padded, so the source steps by bytes_per_line while the
            // result has exactly `width` pixels a row: pixel (x, y) is at y * width + x, as
            // boxWhere expects. Pixels are taken to be 4 bytes each.
            const auto* line = reinterpret_cast<const std::uint32_t*>(image.image->data + row * image.image->bytes_per_line);
            std::memcpy(pixels.data() + static_cast<std::size_t>(row) * width, line, static_cast<std::size_t>(width) * 4);
        }
        return pixels;
    }

private:
    struct Image {
        int width;
        int height;
        XImage* image;
        XShmSegmentInfo info;
    };
    Image& imageOf(int width, int height)
    {
        for (Image& image : images_)
            if (image.width == width && image.height == height)
                return image;
        // The image keeps a pointer to its segment's record: the record lives in the deque.
        Image& image = images_.emplace_back(Image { width, height, nullptr, {} });
        image.image = XShmCreateImage(display_, visual_, depth_, ZPixmap, nullptr, &image.info, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
        // The segment's size depends on bytes_per_line, which is known only once the image
        // structure has been created.
        image.info.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image.image->bytes_per_line) * height, IPC_CREAT | 0600);
        image.info.shmaddr = image.image->data = static_cast<char*>(shmat(image.info.shmid, nullptr, 0));
        image.info.readOnly = False;
        XShmAttach(display_, &image.info);
        // The attach request must have been carried out before the segment is marked for removal
        // below. After that mark the kernel frees it when the last side detaches, even if the
        // benchmark dies early.
        XSync(display_, False);
        shmctl(image.info.shmid, IPC_RMID, nullptr);
        return images_.back();
    }

    Display* display_;
    Window window_;
    Visual* visual_ = nullptr;
    unsigned depth_ = 24;
    std::deque<Image> images_;
};

// A box in window coordinates.
struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The bounding box of the pixels of a grab (row after row, `width` a row) at whose index
// `selected` holds.
template <typename Selected>
std::optional<Box> boxWhere(int width, int height, Selected&& selected)
{
    // The box starts inside out, so the first selected pixel sets all four edges, and x1 still at
    // -1 afterwards means that none was selected.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (selected(static_cast<std::size_t>(y) * width + x)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0)
        return std::nullopt;
    // Both edges are inclusive, hence the + 1: columns 3 to 5 give a width of 3.
    return Box { x0, y0, x1 - x0 + 1, y1 - y0 + 1 };
}

// The bounding box of the pixels that differ between two grabs of the same rectangle.
inline std::optional<Box> changedBox(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int width, int height)
{
    // Both grabs must hold width * height pixels, since they are indexed without a check.
    return boxWhere(width, height, [&](std::size_t i) { return a[i] != b[i]; });
}

// Presses and releases keys through XTest.
class Typist {
public:
    explicit Typist(Display* display) : display_(display) { }

    // `modifiers` are keysyms held around the key (XK_Control_L, XK_Shift_L, ...).
    void key(KeySym symbol, std::initializer_list<KeySym> modifiers = {})
    {
        for (const KeySym modifier : modifiers)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, modifier), True, 0);
        // A keysym is reduced to its physical key, so the shift level is lost: an upper-case
        // letter needs XK_Shift_L among the modifiers.
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        // Modifiers are released in the reverse of the order they were pressed, as a hand would do
        // it.
        for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *it), False, 0);
        // Sends the queued events without waiting for the server to handle them.
        XFlush(display_);
    }

    // Lower-case letters, digits, '-' and '.'.
    void type(const std::string& text, double pauseMs = 20)
    {
        for (const char c : text) {
            // For letters and digits the keysym has the same value as the character code.
            KeySym symbol = static_cast<KeySym>(c);
            if (c == '-')
                symbol = XK_minus;
            else if (c == '.')
                symbol = XK_period;
            key(symbol);
            sleepMs(pauseMs);
        }
    }

    // A click of the first button at window coordinates.
    void click(Window window, int x, int y)
    {
        // A button event carries no position and lands where the pointer is, so the pointer is
        // moved first.
        XWarpPointer(display_, None, window, 0, 0, 0, 0, x, y);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XFlush(display_);
    }

private:
    Display* display_;
};

struct Stats {
    std::vector<double> values;
    // Takes the nearest rank from a sorted copy, so `values` keeps its order. With 5 samples, 0.5
    // gives index 2 and 0.9 gives int(0.9 * 4 + 0.5) = 4, the largest. Without samples the result
    // is -1.
    double at(double q) const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v.empty() ? -1 : v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
    }
    double median() const { return at(0.5); }
    double max() const { return values.empty() ? -1 : *std::max_element(values.begin(), values.end()); }
    void print(const char* name) const
    {
        if (values.empty()) {
            std::printf("  %-28s no samples\n", name);
            return;
        }
        std::printf("  %-28s n=%zu  min %.2f  median %.2f  p90 %.2f  p99 %.2f  max %.2f ms\n", name, values.size(), at(0), at(0.5),
            at(0.9), at(0.99), at(1));
    }
};

} // namespace XProbe
