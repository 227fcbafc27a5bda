/*
 * Asks the kernel which process group holds a pseudo-terminal's foreground, and which executable
 * the process with that group's number runs.
 */
#include "Terminal/ForegroundProcessProbe.h"

#include <QFile>

#include <climits>
#include <cstdio>
#include <unistd.h>

namespace Terminal {

ForegroundProbe ForegroundProcessProbe::probe(int masterDescriptor, pid_t shellPid)
{
    ForegroundProbe result;
    if (masterDescriptor < 0 || shellPid < 1)
        return result;
    const pid_t group = ::tcgetpgrp(masterDescriptor);
    if (group < 1)
        return result;
    result.valid = true;
    result.foregroundGroup = group;
    result.foregroundJob = group != ::getpgid(shellPid);
    return result;
}

std::optional<QString> ForegroundProcessProbe::executablePath(int processGroup)
{
    if (processGroup < 1)
        return std::nullopt;
    char link[32];
    std::snprintf(link, sizeof link, "/proc/%d/exe", processGroup);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target);
    // readlink adds no NUL and cuts without an error, so a target that fills the buffer may be
    // incomplete and is refused.
    if (length <= 0 || length >= ssize_t(sizeof target))
        return std::nullopt;
    return QFile::decodeName(QByteArray(target, length));
}

} // namespace Terminal
