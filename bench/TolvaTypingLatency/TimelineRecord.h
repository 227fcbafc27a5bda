#pragma once

// The shared file of the typing-latency timeline: tolva (through the preloaded shim) and the probe
// both append stamped records to it, on CLOCK_MONOTONIC.
#include <atomic>
#include <cstdint>
#include <ctime>

enum class TimelineKind : std::uint32_t {
    keySent = 1, // probe: the XTest key press flushed
    xKeyRead, // tolva: Qt's event reader took the key press from the X connection
    keyHandled, // tolva main thread: the key's text looked up
    ptyWrite, // bytes written to the pseudo-terminal
    ptyRead, // bytes read from it (the echo)
    widgetUpdate, // QWidget::update() (the GL widget's frame request)
    paintGl, // a framebuffer bound: the terminal frame's GL work begins (its read-back binds again)
    glFenceSync, // the frame's fence: its GL work submitted
    glFlush, // Qt flushes the GL widget before composing
    glFinish,
    glFinishEnd,
    composeBegin, // Qt composes the window
    composeEnd,
    swapBegin, // glXSwapBuffers
    swapEnd,
    pixelSeen, // probe: the cell's pixels changed
    readPixelsBegin, // glReadPixels: the frame's changed rows read back
    readPixelsEnd,
    shmPutImage, // the window's raster backing store flushed to the X server (MIT-SHM)
    xSyncBegin, // a round trip to the X server (Qt's backing store waits for its last MIT-SHM put)
    xSyncEnd,
    glFenceSyncEnd, // the fence made: the driver has taken the frame's commands
};

struct TimelineEntry {
    std::uint64_t ns;
    std::uint32_t thread;
    TimelineKind kind;
    std::uint64_t argument;
};

struct TimelineFile {
    static constexpr std::uint32_t capacity = 1u << 20;
    std::atomic<std::uint32_t> count;
    std::uint32_t padding;
    TimelineEntry entries[capacity];
};

inline std::uint64_t timelineNow()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(now.tv_nsec);
}

inline void timelineAppend(TimelineFile& file, TimelineKind kind, std::uint32_t thread, std::uint64_t argument)
{
    const std::uint64_t ns = timelineNow();
    const std::uint32_t index = file.count.fetch_add(1, std::memory_order_relaxed);
    if (index < TimelineFile::capacity)
        file.entries[index] = TimelineEntry { ns, thread, kind, argument };
}
