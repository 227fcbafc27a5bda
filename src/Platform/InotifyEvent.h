#pragma once

#include <QByteArray>
#include <QFile>
#include <QMetaType>
#include <QString>

#include <sys/inotify.h>

#include <cstdint>

namespace Platform {

// One decoded inotify event. `mask` holds the kernel's IN_* bits as they came (see inotify(7));
// `name` is the entry's name inside a watched folder, as raw bytes, empty for events on the
// watched object itself.
struct InotifyEvent {
    // The watch descriptor that `InotifyReader::addWatch` returned; -1 for a queue overflow.
    int watch = -1;
    std::uint32_t mask = 0;
    // Pairs an IN_MOVED_FROM with its IN_MOVED_TO; 0 otherwise.
    std::uint32_t cookie = 0;
    QByteArray name;

    // The kernel's queue overflowed and events were lost: every watched object may have changed.
    bool isOverflow() const { return (mask & IN_Q_OVERFLOW) != 0; }
    // The watch is gone (removed, or its object deleted or its file system unmounted); no more
    // events will carry its descriptor, and the kernel may hand the number out again.
    bool isWatchRemoved() const { return (mask & IN_IGNORED) != 0; }
    QString fileName() const { return QFile::decodeName(name); }

    bool operator==(const InotifyEvent&) const = default;
};

} // namespace Platform

Q_DECLARE_METATYPE(Platform::InotifyEvent)
