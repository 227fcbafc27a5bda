/*
 * Pairs a pid with the start time from `ProcessStat` and turns the pair into text and back, so a
 * stored identity can be compared with whatever holds that pid now.
 */
#include "Platform/ProcessIdentity.h"

#include "Platform/ProcessStat.h"

#include <unistd.h>

namespace Platform {

const ProcessIdentity& ProcessIdentity::current()
{
    // Computed once, on the first call; the start is 0 when the stat line cannot be read.
    static const ProcessIdentity self = of(::getpid()).value_or(ProcessIdentity { ::getpid(), 0 });
    return self;
}

std::optional<ProcessIdentity> ProcessIdentity::of(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    const auto stat = ProcessStat::read(pid);
    if (!stat)
        return std::nullopt;
    return ProcessIdentity { pid, stat->startTime };
}

bool ProcessIdentity::isRunning() const
{
    const auto now = of(pid);
    return now && now->startTime == startTime;
}

QString ProcessIdentity::text() const
{
    return QString::number(pid) + u'-' + QString::number(startTime);
}

std::optional<ProcessIdentity> ProcessIdentity::fromText(QStringView text)
{
    const qsizetype dash = text.indexOf(u'-');
    // "42-1000" has its dash at 2 and gives pid 42, start 1000; text starting with a dash has no
    // pid.
    if (dash <= 0)
        return std::nullopt;
    bool pidRead = false;
    bool startRead = false;
    const int pid = text.left(dash).toInt(&pidRead);
    const unsigned long long start = text.mid(dash + 1).toULongLong(&startRead);
    if (!pidRead || !startRead || pid <= 0)
        return std::nullopt;
    return ProcessIdentity { pid_t(pid), start };
}

} // namespace Platform
