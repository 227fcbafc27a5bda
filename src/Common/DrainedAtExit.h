#pragma once

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace Common {

namespace Detail {

struct ExitSteps {
    std::mutex mutex;
    std::vector<std::function<void()>> steps;
};

// Never destroyed: steps may be added while other statics go away.
inline ExitSteps& exitSteps()
{
    static ExitSteps* const steps = new ExitSteps;
    return *steps;
}

inline void runExitSteps()
{
    ExitSteps& all = exitSteps();
    std::vector<std::function<void()>> steps;
    {
        const std::lock_guard lock(all.mutex);
        steps.swap(all.steps);
    }
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        (*step)();
}

} // namespace Detail

// Threads of our own that still run when main returns meet statics (Qt's among them) already
// destroyed. A step given here runs when the application object is destroyed, before any static
// goes, newest first; without an application object, at exit.
inline void runBeforeExit(std::function<void()> step)
{
    static const bool registered = [] {
        qAddPostRoutine(&Detail::runExitSteps);
        std::atexit(&Detail::runExitSteps);
        return true;
    }();
    (void)registered;
    Detail::ExitSteps& all = Detail::exitSteps();
    const std::lock_guard lock(all.mutex);
    all.steps.push_back(std::move(step));
}

// A process-wide pool apart from the global one. It is never destroyed (a task of it may wait on
// another pool at exit), but the work it holds is finished before the process's statics go.
inline QThreadPool* makeDrainedPool(const QString& name, int maxThreads = -1, QThread::Priority priority = QThread::InheritPriority)
{
    auto* pool = new QThreadPool;
    pool->setObjectName(name);
    if (maxThreads > 0)
        pool->setMaxThreadCount(maxThreads);
    if (priority != QThread::InheritPriority)
        pool->setThreadPriority(priority);
    runBeforeExit([pool] { pool->waitForDone(); });
    return pool;
}

} // namespace Common
