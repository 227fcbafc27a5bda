#pragma once

#include "AppMessaging/KavrelloTimerSource.h"

#include <QString>

#include <functional>
#include <memory>

namespace Kavrello {

// Where the diagnostics sampler's loops run: a worker thread of their own in the application, the
// test's clock in tests.
class KavrelloDiagnosticsScheduler {
public:
    virtual ~KavrelloDiagnosticsScheduler() = default;

    // Runs the body on the loops' thread and returns once it has run.
    virtual void run(const std::function<void()>& body) = 0;
    // Timers that fire on the loops' thread; made, started and dropped there only.
    virtual AppMessaging::KavrelloTimerSource& timers() = 0;
    // Ends the loops' thread, if it has one of its own; a later `run` starts it again.
    virtual void shutDown() { }

    // A thread of that name with its own event loop, started on the first `run`.
    static std::shared_ptr<KavrelloDiagnosticsScheduler> workerThread(const QString& name);
};

} // namespace Kavrello
