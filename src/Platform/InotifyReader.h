#pragma once

#include "Platform/InotifyEvent.h"
#include "Platform/SystemError.h"
#include "Platform/UniqueFd.h"

#include <QString>

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace Platform {

// One inotify instance: its descriptor (non-blocking, close-on-exec), its watches and the
// decoding of what it reads. It has no thread or event loop of its own and serves two shapes:
//  - on a thread with a Qt event loop, `InotifyNotifier` reads it when the descriptor is ready;
//  - on a thread of the owner's own, a loop calls `waitForEvents()` then `readEvents()`, and
//    another thread stops that loop with `wake()` (the descriptor is never closed under a reader:
//    destroy the reader only after the loop has returned).
//
// Watches are the kernel's: adding a path watched already (the same inode) returns the same
// descriptor and replaces its mask unless IN_MASK_ADD is given. To follow a file that may be
// replaced by a rename or deleted and created again, watch its folder and match the name.
//
// Limits: creating the instance fails with EMFILE/ENFILE when the per-user instance or descriptor
// limit is reached; adding a watch fails with ENOSPC at fs.inotify.max_user_watches. Both come
// back as a `SystemError` whose `isResourceLimit()` holds; the caller decides what to degrade.
// A queue overflow comes back as an event whose `isOverflow()` holds, in stream order.
//
// addWatch, removeWatch and wake may be called from any thread; readEvents and waitForEvents
// belong to one reading thread at a time.
class InotifyReader {
public:
    static std::expected<std::unique_ptr<InotifyReader>, SystemError> create();
    ~InotifyReader();

    InotifyReader(const InotifyReader&) = delete;
    InotifyReader& operator=(const InotifyReader&) = delete;

    // Watches `path` for the events in `mask` (IN_* bits; IN_ONLYDIR, IN_DONT_FOLLOW,
    // IN_MASK_ADD, IN_EXCL_UNLINK are honoured). Returns the watch descriptor.
    std::expected<int, SystemError> addWatch(const QString& path, std::uint32_t mask);
    // Stops a watch; an IN_IGNORED event for it follows. False when the kernel no longer knows it
    // (already removed, or its object was deleted).
    bool removeWatch(int watch);

    // Reads and decodes every event queued now, without blocking; empty when none are.
    std::vector<InotifyEvent> readEvents();

    enum class WaitResult { EventsReady, Woken, TimedOut };
    // Blocks until events can be read, `wake()` is called, or the timeout passes (none: no
    // limit). A wake that came before the call is not lost: the call returns Woken at once.
    WaitResult waitForEvents(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // Makes the current or the next `waitForEvents()` return Woken. Safe from any thread and
    // from a signal handler.
    void wake();

    // The inotify descriptor, for an event loop's notifier. Owned by the reader.
    int descriptor() const { return inotify_.get(); }

private:
    InotifyReader(UniqueFd inotify, UniqueFd wake);

    UniqueFd inotify_;
    UniqueFd wake_;
};

} // namespace Platform
