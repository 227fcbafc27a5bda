#pragma once

#include "Platform/ProcessLaunch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <sys/types.h>

#include <functional>

namespace PlatformTesting {

// Runs the event loop until the condition holds; false when it still did not after `limitMs`
// (a safety net for a broken build, not a timing the test relies on).
inline bool processEventsUntil(const std::function<bool()>& condition, int limitMs = 10000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// /bin/sh running `script`, with `arguments` as $1...
inline Platform::ProcessLaunch shell(const QString& script, const QStringList& arguments = {})
{
    Platform::ProcessLaunch launch;
    launch.program = "/bin/sh";
    launch.arguments = QStringList{"-c", script, "sh"} + arguments;
    return launch;
}

// Waits for a process that is not our child (so not ours to reap) to be gone; a zombie waiting for
// its parent counts as gone.
inline bool processEnds(pid_t pid)
{
    return processEventsUntil([&] {
        QFile stat(QString("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray text = stat.readAll();
        return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
    });
}

} // namespace PlatformTesting
