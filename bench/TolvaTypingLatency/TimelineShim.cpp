// Preloaded into tolva by the typing-latency benchmark's timeline mode: stamps, on CLOCK_MONOTONIC
// (the probe's clock), the library calls one keystroke passes through: the X key event read by
// Qt's event reader, its handling on the main thread, the bytes written to and read from the
// pseudo-terminal, the view's update request, the frame's GL work, Qt's composition of the
// window and the buffer swap; or, for frames shown through the window's raster backing store, the
// frame's read-back and the backing store's put of the flushed region. Records go to a shared
// file the probe maps too (TimelineRecord.h).
#include "TimelineRecord.h"

#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

TimelineFile* timeline()
{
    static TimelineFile* file = [] () -> TimelineFile* {
        const char* path = std::getenv("TOLVA_TIMELINE");
        if (path == nullptr)
            return nullptr;
        const int fd = ::open(path, O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        void* memory = mmap(nullptr, sizeof(TimelineFile), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        return memory == MAP_FAILED ? nullptr : static_cast<TimelineFile*>(memory);
    }();
    return file;
}

void mark(TimelineKind kind, std::uint64_t argument = 0)
{
    TimelineFile* file = timeline();
    if (file != nullptr)
        timelineAppend(*file, kind, static_cast<std::uint32_t>(syscall(SYS_gettid)), argument);
}

template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Pseudo-terminal masters, by descriptor: a descriptor is looked at once until it is closed.
std::atomic<std::uint8_t> ptyState[4096];

bool isPty(int fd)
{
    if (fd < 0 || fd >= 4096)
        return false;
    std::uint8_t state = ptyState[fd].load(std::memory_order_relaxed);
    if (state == 0) {
        char link[64];
        char target[64] = {};
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(link, target, sizeof target - 1);
        state = n > 0 && std::strcmp(target, "/dev/ptmx") == 0 ? 2 : 1;
        ptyState[fd].store(state, std::memory_order_relaxed);
    }
    return state == 2;
}

void markEvent(xcb_generic_event_t* event)
{
    if (event != nullptr && (event->response_type & 0x7f) == XCB_KEY_PRESS)
        mark(TimelineKind::xKeyRead, reinterpret_cast<xcb_key_press_event_t*>(event)->detail);
}

using GlFunction = void (*)();
using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
ReadPixels realReadPixels = nullptr;
GlFunction realFlush = nullptr;
void (*realBindFramebuffer)(unsigned, unsigned) = nullptr;
GlFunction realFinish = nullptr;
void* (*realFenceSync)(unsigned, unsigned) = nullptr;

void shimFlush()
{
    mark(TimelineKind::glFlush);
    realFlush();
}

// A terminal frame's GL work begins by binding its framebuffer (so does its read-back, later).
void shimBindFramebuffer(unsigned target, unsigned framebuffer)
{
    mark(TimelineKind::paintGl);
    realBindFramebuffer(target, framebuffer);
}

void shimFinish()
{
    mark(TimelineKind::glFinish);
    realFinish();
    mark(TimelineKind::glFinishEnd);
}

void shimReadPixels(int x, int y, int width, int height, unsigned format, unsigned type, void* pixels)
{
    mark(TimelineKind::readPixelsBegin, static_cast<std::uint64_t>(width) << 32 | static_cast<std::uint32_t>(height));
    realReadPixels(x, y, width, height, format, type, pixels);
    mark(TimelineKind::readPixelsEnd);
}

void* shimFenceSync(unsigned condition, unsigned flags)
{
    mark(TimelineKind::glFenceSync);
    void* fence = realFenceSync(condition, flags);
    mark(TimelineKind::glFenceSyncEnd);
    return fence;
}

GlFunction wrapGl(const char* name, GlFunction real)
{
    if (real == nullptr)
        return real;
    if (std::strcmp(name, "glFlush") == 0) {
        realFlush = real;
        return shimFlush;
    }
    if (std::strcmp(name, "glFinish") == 0) {
        realFinish = real;
        return shimFinish;
    }
    if (std::strcmp(name, "glReadPixels") == 0) {
        realReadPixels = reinterpret_cast<ReadPixels>(real);
        return reinterpret_cast<GlFunction>(shimReadPixels);
    }
    if (std::strcmp(name, "glBindFramebuffer") == 0) {
        realBindFramebuffer = reinterpret_cast<void (*)(unsigned, unsigned)>(real);
        return reinterpret_cast<GlFunction>(shimBindFramebuffer);
    }
    if (std::strcmp(name, "glFenceSync") == 0) {
        realFenceSync = reinterpret_cast<void* (*)(unsigned, unsigned)>(real);
        return reinterpret_cast<GlFunction>(shimFenceSync);
    }
    return real;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) xcb_generic_event_t* xcb_wait_for_event(xcb_connection_t* c)
{
    static const auto real = next<xcb_generic_event_t* (*)(xcb_connection_t*)>("xcb_wait_for_event");
    xcb_generic_event_t* event = real(c);
    markEvent(event);
    return event;
}

__attribute__((visibility("default"))) xcb_generic_event_t* xcb_poll_for_event(xcb_connection_t* c)
{
    static const auto real = next<xcb_generic_event_t* (*)(xcb_connection_t*)>("xcb_poll_for_event");
    xcb_generic_event_t* event = real(c);
    markEvent(event);
    return event;
}

__attribute__((visibility("default"))) xcb_generic_event_t* xcb_poll_for_queued_event(xcb_connection_t* c)
{
    static const auto real = next<xcb_generic_event_t* (*)(xcb_connection_t*)>("xcb_poll_for_queued_event");
    xcb_generic_event_t* event = real(c);
    markEvent(event);
    return event;
}

// Qt's keyboard looks up a key press's text on the main thread.
__attribute__((visibility("default"))) int xkb_state_key_get_utf8(void* state, std::uint32_t key, char* buffer, std::size_t size)
{
    static const auto real = next<int (*)(void*, std::uint32_t, char*, std::size_t)>("xkb_state_key_get_utf8");
    mark(TimelineKind::keyHandled, key);
    return real(state, key, buffer, size);
}

__attribute__((visibility("default"))) ssize_t write(int fd, const void* data, std::size_t length)
{
    static const auto real = next<ssize_t (*)(int, const void*, std::size_t)>("write");
    const ssize_t n = real(fd, data, length);
    if (n > 0 && isPty(fd))
        mark(TimelineKind::ptyWrite, static_cast<std::uint64_t>(n));
    return n;
}

__attribute__((visibility("default"))) ssize_t read(int fd, void* data, std::size_t length)
{
    static const auto real = next<ssize_t (*)(int, void*, std::size_t)>("read");
    const ssize_t n = real(fd, data, length);
    if (n > 0 && isPty(fd))
        mark(TimelineKind::ptyRead, static_cast<std::uint64_t>(n));
    return n;
}

__attribute__((visibility("default"))) int close(int fd)
{
    static const auto real = next<int (*)(int)>("close");
    if (fd >= 0 && fd < 4096)
        ptyState[fd].store(0, std::memory_order_relaxed);
    return real(fd);
}

// Qt's raster backing store puts the flushed region into the window through MIT-SHM (the
// segment is an xcb_shm_seg_t: libxcb-shm has no development package here).
__attribute__((visibility("default"))) xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t* c, xcb_drawable_t drawable,
    xcb_gcontext_t gc, std::uint16_t totalWidth, std::uint16_t totalHeight, std::uint16_t srcX, std::uint16_t srcY,
    std::uint16_t srcWidth, std::uint16_t srcHeight, std::int16_t dstX, std::int16_t dstY, std::uint8_t depth,
    std::uint8_t format, std::uint8_t sendEvent, std::uint32_t shmseg, std::uint32_t offset)
{
    using Real = xcb_void_cookie_t (*)(xcb_connection_t*, xcb_drawable_t, xcb_gcontext_t, std::uint16_t, std::uint16_t,
        std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, std::int16_t, std::int16_t, std::uint8_t, std::uint8_t,
        std::uint8_t, std::uint32_t, std::uint32_t);
    // Loaded with Qt's platform plugin, out of the global scope RTLD_NEXT searches.
    static const auto real = [] {
        auto found = next<Real>("xcb_shm_put_image");
        if (found == nullptr)
            found = reinterpret_cast<Real>(dlsym(dlopen("libxcb-shm.so.0", RTLD_NOW | RTLD_NOLOAD), "xcb_shm_put_image"));
        return found;
    }();
    mark(TimelineKind::shmPutImage, static_cast<std::uint64_t>(srcWidth) << 32 | srcHeight);
    return real(c, drawable, gc, totalWidth, totalHeight, srcX, srcY, srcWidth, srcHeight, dstX, dstY, depth, format,
        sendEvent, shmseg, offset);
}

// Qt's backing store waits for the X server this way before it paints over what it last put.
__attribute__((visibility("default"))) xcb_get_input_focus_reply_t* xcb_get_input_focus_reply(xcb_connection_t* c,
    xcb_get_input_focus_cookie_t cookie, xcb_generic_error_t** error)
{
    static const auto real = next<xcb_get_input_focus_reply_t* (*)(xcb_connection_t*, xcb_get_input_focus_cookie_t,
        xcb_generic_error_t**)>("xcb_get_input_focus_reply");
    mark(TimelineKind::xSyncBegin);
    xcb_get_input_focus_reply_t* reply = real(c, cookie, error);
    mark(TimelineKind::xSyncEnd);
    return reply;
}

__attribute__((visibility("default"))) void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    static const auto real = next<void (*)(Display*, GLXDrawable)>("glXSwapBuffers");
    mark(TimelineKind::swapBegin);
    real(display, drawable);
    mark(TimelineKind::swapEnd);
}

__attribute__((visibility("default"))) __GLXextFuncPtr glXGetProcAddressARB(const GLubyte* name)
{
    static const auto real = next<__GLXextFuncPtr (*)(const GLubyte*)>("glXGetProcAddressARB");
    return wrapGl(reinterpret_cast<const char*>(name), real(name));
}

__attribute__((visibility("default"))) __GLXextFuncPtr glXGetProcAddress(const GLubyte* name)
{
    static const auto real = next<__GLXextFuncPtr (*)(const GLubyte*)>("glXGetProcAddress");
    return wrapGl(reinterpret_cast<const char*>(name), real(name));
}

// QWidget::update(): the GL widget's frame request.
__attribute__((visibility("default"))) void _ZN7QWidget6updateEv(void* widget)
{
    static const auto real = next<void (*)(void*)>("_ZN7QWidget6updateEv");
    mark(TimelineKind::widgetUpdate);
    real(widget);
}

// QPlatformBackingStore::rhiFlush(): Qt composes the window (raster content and GL widgets).
__attribute__((visibility("default"))) int _ZN21QPlatformBackingStore8rhiFlushEP7QWindowdRK7QRegionRK6QPointP20QPlatformTextureListb(
    void* store, void* window, double ratio, const void* region, const void* offset, void* textures, bool translucent)
{
    using Real = int (*)(void*, void*, double, const void*, const void*, void*, bool);
    static const auto real = next<Real>("_ZN21QPlatformBackingStore8rhiFlushEP7QWindowdRK7QRegionRK6QPointP20QPlatformTextureListb");
    // The region's bounding box: how much of the window Qt was told changed.
    struct Rect {
        int x1, y1, x2, y2;
    };
    static const auto bounds = next<Rect (*)(const void*)>("_ZNK7QRegion12boundingRectEv");
    const Rect box = bounds != nullptr ? bounds(region) : Rect { 0, 0, -1, -1 };
    mark(TimelineKind::composeBegin,
        static_cast<std::uint64_t>(box.x2 - box.x1 + 1) << 32 | static_cast<std::uint32_t>(box.y2 - box.y1 + 1));
    const int result = real(store, window, ratio, region, offset, textures, translucent);
    mark(TimelineKind::composeEnd);
    return result;
}

} // extern "C"
