#include "Platform/UniqueFd.h"

#include <unistd.h>

namespace Platform {

void UniqueFd::reset(int fd) noexcept
{
    const int old = std::exchange(fd_, fd);
    // close() on Linux releases the descriptor even when it reports EINTR: never retry.
    if (old >= 0)
        ::close(old);
}

} // namespace Platform
