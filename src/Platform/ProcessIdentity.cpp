#include "Platform/ProcessIdentity.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace Platform {

namespace {

// Field 22 of a stat line, counted after the name's last closing parenthesis (the name may hold
// blanks and parentheses).
std::optional<unsigned long long> startTimeOf(std::string_view line)
{
    const std::size_t close = line.rfind(')');
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = line.substr(close + 1);
    // Fields 3 to 21 come before it.
    for (int field = 3; field <= 22; ++field) {
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(start);
        const std::size_t end = std::min(rest.find(' '), rest.size());
        if (field == 22) {
            unsigned long long value = 0;
            const auto [tail, error] = std::from_chars(rest.data(), rest.data() + end, value);
            if (error != std::errc() || tail != rest.data() + end)
                return std::nullopt;
            return value;
        }
        rest.remove_prefix(end);
    }
    return std::nullopt;
}

} // namespace

const ProcessIdentity& ProcessIdentity::current()
{
    static const ProcessIdentity self = of(::getpid()).value_or(ProcessIdentity { ::getpid(), 0 });
    return self;
}

std::optional<ProcessIdentity> ProcessIdentity::of(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char text[1024];
    ssize_t length;
    do {
        length = ::read(fd, text, sizeof text);
    } while (length < 0 && errno == EINTR);
    ::close(fd);
    if (length <= 0)
        return std::nullopt;
    const auto start = startTimeOf(std::string_view(text, std::size_t(length)));
    if (!start)
        return std::nullopt;
    return ProcessIdentity { pid, *start };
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
