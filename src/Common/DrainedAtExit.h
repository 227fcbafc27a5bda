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

struct ExitStep {
    std::function<void()> run;
    // Run at the end of every application the process makes, not only the first.
    bool everyApplication = false;
    // The drained pool this step waits for, if it is one.
    QThreadPool* pool = nullptr;
};

struct ExitSteps {
    std::mutex mutex;
    std::vector<ExitStep> steps;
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
    std::vector<ExitStep> steps;
    {
        const std::lock_guard lock(all.mutex);
        steps = all.steps;
        std::erase_if(all.steps, [](const ExitStep& step) { return !step.everyApplication; });
    }
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        step->run();
}

// Qt forgets its post routines once it has run them: each new application object is given the
// steps again.
inline void armForThisApplication()
{
    qAddPostRoutine(&runExitSteps);
}

inline void addExitStep(ExitStep step)
{
    static const bool registered = [] {
        qAddPreRoutine(&armForThisApplication);
        std::atexit(&runExitSteps);
        return true;
    }();
    (void)registered;
    ExitSteps& all = exitSteps();
    const std::lock_guard lock(all.mutex);
    all.steps.push_back(std::move(step));
}

} // namespace Detail

// Threads of our own that still run when main returns meet statics (Qt's among them) already
// destroyed. A step given here runs when the application object is destroyed, before any static
// goes, newest first; without an application object, at exit.
inline void runBeforeExit(std::function<void()> step)
{
    Detail::addExitStep({ std::move(step), false });
}

// A process-wide pool apart from the global one. It is never destroyed (a task of it may wait on
// another pool at exit), but the work it holds is finished before the process's statics go, and
// before each application object goes, so none of it meets a Qt that is gone.
inline QThreadPool* makeDrainedPool(const QString& name, int maxThreads = -1, QThread::Priority priority = QThread::InheritPriority)
{
    auto* pool = new QThreadPool;
    pool->setObjectName(name);
    if (maxThreads > 0)
        pool->setMaxThreadCount(maxThreads);
    if (priority != QThread::InheritPriority)
        pool->setThreadPriority(priority);
    Detail::addExitStep({ [pool] { pool->waitForDone(); }, true, pool });
    return pool;
}

// Waits until the drained pools hold no work: what an application left to write (a copy of
// unsaved text, say) is on disk before its folders go.
inline void finishDrainedWork()
{
    std::vector<QThreadPool*> pools;
    {
        Detail::ExitSteps& all = Detail::exitSteps();
        const std::lock_guard lock(all.mutex);
        for (const Detail::ExitStep& step : all.steps)
            if (step.pool)
                pools.push_back(step.pool);
    }
    for (auto pool = pools.rbegin(); pool != pools.rend(); ++pool)
        (*pool)->waitForDone();
}

} // namespace Common
