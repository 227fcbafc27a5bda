#pragma once

#include "Common/DrainedAtExit.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

#if defined(Q_OS_LINUX)
#include <cerrno>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace Common {

// The thread the application's event loop runs on (the UI thread).
inline bool isApplicationThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

// How far below the UI a background thread runs, in nice steps.
inline constexpr int backgroundNiceSteps = 10;

// Marks the calling thread, once, as one whose wake-ups never take the CPU from a running thread:
// otherwise a worker woken by the UI thread (a task handed to its pool) may run in its place for
// a whole time slice, however low its priority, and the frame waits that long. It still gets its
// fair share, only at the next tick. Threads it starts inherit this.
inline void markThisThreadAsBatchWork()
{
    // A task waited for on the UI thread may run there (a pool hands a queued task to the thread
    // that waits for it): the UI thread keeps its own policy.
    if (isApplicationThread())
        return;
    thread_local bool marked = false;
    if (std::exchange(marked, true))
        return;
#if defined(Q_OS_LINUX)
    sched_param param {};
    param.sched_priority = 0;
    (void)::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &param);
#endif
}

// Lowers the calling thread's CPU priority once for its lifetime (it cannot be raised again
// without privileges, hence a pool of its own). On Linux the nice value is per thread; Qt's
// thread priorities there change nothing under the default scheduler.
inline void lowerThisThreadForBackgroundWork()
{
    if (isApplicationThread())
        return;
    thread_local bool lowered = false;
    if (std::exchange(lowered, true))
        return;
    markThisThreadAsBatchWork();
#if defined(Q_OS_LINUX)
    const auto thread = id_t(::syscall(SYS_gettid));
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && current < 19)
        (void)::setpriority(PRIO_PROCESS, thread, std::min(current + backgroundNiceSteps, 19));
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

// Passes over a whole document (tokens, folds, the longest line) run for a second or more after
// a big file opens. At the UI's priority they take turns with the main thread and with the
// helper threads Qt paints large areas with, and a frame then waits for them: here the UI goes
// first.
inline QThreadPool& backgroundPool()
{
    static QThreadPool* const pool = makeDrainedPool(QStringLiteral("tolva.background"));
    return *pool;
}

// `QtConcurrent::run` on the background pool, at the lowered priority.
template <typename Function>
auto runInBackground(Function&& function)
{
    return QtConcurrent::run(&backgroundPool(), [function = std::forward<Function>(function)]() mutable {
        lowerThisThreadForBackgroundWork();
        return function();
    });
}

} // namespace Common
