#include "Platform/ProcessStat.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace Platform {

std::optional<ProcessStat> ProcessStat::parse(const char* line, std::size_t length)
{
    const std::string_view text(line, length);
    const std::size_t close = text.rfind(')');
    if (close == std::string_view::npos)
        return std::nullopt;
    // After the name: fields 3 (state) to 22 (start time); those read here are ppid, pgrp,
    // session, tpgid and the start time.
    std::string_view rest = text.substr(close + 1);
    long long values[23] = {};
    for (int field = 3; field <= 22; ++field) {
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(start);
        const std::size_t end = std::min(rest.find(' '), rest.size());
        if (field > 3) {
            const auto [tail, error] = std::from_chars(rest.data(), rest.data() + end, values[field]);
            if (error != std::errc() || tail != rest.data() + end)
                return std::nullopt;
        }
        rest.remove_prefix(end);
    }
    return ProcessStat { pid_t(values[4]), pid_t(values[5]), pid_t(values[6]), pid_t(values[8]), static_cast<unsigned long long>(values[22]) };
}

std::optional<ProcessStat> ProcessStat::read(pid_t pid)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // A name is at most 16 bytes; the fields read here come well within the first 1024.
    char text[1024];
    ssize_t length;
    do {
        length = ::read(fd, text, sizeof text);
    } while (length < 0 && errno == EINTR);
    ::close(fd);
    if (length <= 0)
        return std::nullopt;
    return parse(text, std::size_t(length));
}

} // namespace Platform
