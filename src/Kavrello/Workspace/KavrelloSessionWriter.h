#pragma once

#include "Kavrello/Workspace/KavrelloSessionSnapshot.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QObject;
class QThread;

namespace Kavrello {

// The one thread session files are encoded and written on, in the order asked. A write carries
// its window's generation and is dropped, before writing and again before the file replaces the
// old one, once the window has moved on (a newer write or a deletion).
class KavrelloSessionWriter {
public:
    using Generation = std::shared_ptr<std::atomic<quint64>>;

    static KavrelloSessionWriter& shared();
    ~KavrelloSessionWriter();

    void write(const QString& path, KavrelloSessionSnapshot snapshot, Generation generation, quint64 expected);
    // Removes the files after every write queued before.
    void remove(const QStringList& paths);
    // Returns once everything queued so far is done.
    void waitUntilIdle();

    // Writes done since the process started (for tests and diagnostics).
    int completedWrites() const { return completedWrites_.load(); }

private:
    KavrelloSessionWriter();
    void post(std::function<void()> job);

    QThread* thread_ = nullptr;
    QObject* worker_ = nullptr;
    std::atomic<int> completedWrites_ { 0 };
};

} // namespace Kavrello
