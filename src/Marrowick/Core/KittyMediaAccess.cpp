#include "Marrowick/Core/KittyMediaAccess.h"

#include "Marrowick/Core/KittyImageCodec.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace Marrowick {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) { }
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

class SystemMediaAccess final : public KittyMediaAccess {
public:
    std::optional<std::string> resolvePath(const std::string& path) override
    {
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved))
            return std::nullopt;
        std::string result(resolved);
        if (result.size() > 1024)
            return std::nullopt;
        return result;
    }

    std::optional<std::vector<std::uint8_t>> readFile(
        const std::string& path, std::int64_t offset, std::int64_t size, bool deleteAfter) override
    {
        if (offset < 0 || size < 0)
            return std::nullopt;
        const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (!fd.valid())
            return std::nullopt;
        struct stat status {};
        if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kittySizeCap
            || status.st_size < offset)
            return std::nullopt;
        auto finish = [&](std::optional<std::vector<std::uint8_t>> result) {
            if (deleteAfter)
                ::unlink(path.c_str());
            return result;
        };
        if (offset > 0 && ::lseek(fd.get(), static_cast<off_t>(offset), SEEK_SET) < 0)
            return finish(std::nullopt);
        std::int64_t amount = status.st_size - offset;
        amount = std::min<std::int64_t>(amount, size >= 1 && size < kittySizeCap ? size : kittySizeCap);
        std::vector<std::uint8_t> bytes;
        if (amount < 1)
            return finish(bytes);
        bytes.reserve(static_cast<std::size_t>(amount));
        std::uint8_t piece[4096];
        while (static_cast<std::int64_t>(bytes.size()) < amount) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(sizeof piece, amount - static_cast<std::int64_t>(bytes.size())));
            const ssize_t got = ::read(fd.get(), piece, want);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return finish(std::nullopt);
            }
            if (got == 0)
                break;
            bytes.insert(bytes.end(), piece, piece + got);
        }
        return finish(std::move(bytes));
    }

    std::optional<std::vector<std::uint8_t>> readSharedMemory(
        const std::string& name, std::optional<std::int64_t> expected, std::int64_t offset, std::int64_t size) override
    {
        if (offset < 0 || size < 0)
            return std::nullopt;
        const FileDescriptor fd(::shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0));
        if (!fd.valid())
            return std::nullopt;
        struct stat status {};
        if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 1 || status.st_size > kittySizeCap)
            return std::nullopt;
        std::int64_t end = expected ? offset + *expected : status.st_size;
        if (size != 0)
            end = std::min(end, offset + size);
        if (offset >= end || end > status.st_size)
            return std::nullopt;
        void* mapped = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_SHARED, fd.get(), 0);
        if (mapped == MAP_FAILED)
            return std::nullopt;
        const auto* base = static_cast<const std::uint8_t*>(mapped);
        std::vector<std::uint8_t> bytes(base + offset, base + end);
        ::munmap(mapped, static_cast<std::size_t>(status.st_size));
        ::shm_unlink(name.c_str());
        return bytes;
    }

    std::vector<std::string> temporaryDirectories() override
    {
        const char* env = std::getenv("TMPDIR");
        std::string directory = env && *env ? env : "/tmp";
        while (directory.size() > 1 && directory.back() == '/')
            directory.pop_back();
        std::vector<std::string> result { directory };
        if (auto resolved = resolvePath(directory); resolved && *resolved != directory)
            result.push_back(*resolved);
        return result;
    }
};

} // namespace

KittyMediaAccess& KittyMediaAccess::system()
{
    static SystemMediaAccess instance;
    return instance;
}

} // namespace Marrowick
