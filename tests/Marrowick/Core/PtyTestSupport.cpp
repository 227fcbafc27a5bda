/*
 * Reads /proc to tell which descriptors this process holds and whether a pid still exists, and
 * manages a scratch directory for tests.
 */
#include "PtyTestSupport.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

namespace MarrowickTest {

std::map<int, std::string> openDescriptors()
{
    std::map<int, std::string> result;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return result;
    }
    const int own = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const int fd = std::atoi(entry->d_name);
        if (fd == own) {
            continue;
        }
        char target[PATH_MAX] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink adds no terminator, so the string is built from the returned length. A failed
        // read is recorded as "?".
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        result[fd] = n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string("?");
    }
    closedir(dir);
    return result;
}

bool processGone(pid_t pid)
{
    // An exited child keeps its /proc entry until it is reaped, so true also means that somebody
    // waited for it.
    return access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "marrowick-pty-XXXXXX").string();
    // mkdtemp fills in the X's in place. On failure path stays empty and the destructor removes
    // nothing.
    if (mkdtemp(pattern.data()) != nullptr) {
        path = pattern;
    }
}

TempDir::~TempDir()
{
    std::error_code ignored;
    if (!path.empty()) {
        std::filesystem::remove_all(path, ignored);
    }
}

} // namespace MarrowickTest
