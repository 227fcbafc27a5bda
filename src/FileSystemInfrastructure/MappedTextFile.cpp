/*
 * Reads a file through a private read-only mapping and survives the SIGBUS that comes when the
 * file shrinks underneath it. Checks on the open descriptor come first, then the mapping, the
 * UTF-8 check and the decoder. The signal handler is installed once for the process, but the jump
 * target is per thread, so a fault returns to the read on the thread that caused it. Faults
 * outside a guarded read go to the action that was installed before.
 */
#include "FileSystemInfrastructure/MappedTextFile.h"

#include "FileSystemInfrastructure/Utf8.h"

#include "Platform/UniqueFd.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace FileSystemInfrastructure {

namespace {

// The jump target of the thread that is reading a mapping, none elsewhere.
thread_local sigjmp_buf* guardedRead = nullptr;
// Filled when the handler is installed, and read by the handler to pass on faults that are not its
// own.
struct sigaction previousBusAction;

void onBusError(int signal, siginfo_t* info, void* context)
{
    // The target is cleared before the jump, so it serves one fault only: another SIGBUS before
    // the next read arms it takes the path below.
    if (sigjmp_buf* target = guardedRead) {
        guardedRead = nullptr;
        siglongjmp(*target, 1);
    }
    // Not ours: what was there before decides.
    if (previousBusAction.sa_flags & SA_SIGINFO) {
        if (previousBusAction.sa_sigaction)
            previousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    if (previousBusAction.sa_handler == SIG_IGN)
        return;
    if (previousBusAction.sa_handler != SIG_DFL) {
        previousBusAction.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
}

void installBusHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_sigaction = onBusError;
        // SA_NODEFER leaves SIGBUS unblocked while the handler runs, which matters because the
        // handler may leave by a jump instead of returning.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousBusAction);
    });
}

// Unmaps on every way out of the read, including the return after a jump, since the jump lands in
// the frame that owns this object.
struct Mapping {
    void* address = MAP_FAILED;
    size_t length = 0;
    ~Mapping()
    {
        if (address != MAP_FAILED)
            ::munmap(address, length);
    }
};

} // namespace

QString MappedTextFile::message(Error error)
{
    switch (error) {
    case Error::notFound:
        return QStringLiteral("The file does not exist.");
    case Error::notRegularFile:
        return QStringLiteral("This is not a regular file.");
    case Error::unreadable:
        return QStringLiteral("The file cannot be read.");
    case Error::notUtf8:
        return QStringLiteral("The file is not UTF-8 text.");
    case Error::truncated:
        return QStringLiteral("The file changed size while it was read.");
    }
    return {};
}

std::optional<MappedTextFile::Error> MappedTextFile::read(const QByteArray& path, const Decoder& decode)
{
    // Non-blocking, so a pipe or a device under a file's name cannot hold the reader.
    Platform::UniqueFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd)
        return errno == ENOENT || errno == ENOTDIR ? Error::notFound : Error::unreadable;
    struct stat status;
    if (::fstat(fd.get(), &status) != 0)
        return Error::unreadable;
    if (!S_ISREG(status.st_mode))
        return Error::notRegularFile;
    // mmap refuses a length of zero, so an empty file gets its one empty decode call here.
    if (status.st_size == 0) {
        decode(QByteArrayView());
        return std::nullopt;
    }
    Mapping mapping;
    mapping.length = size_t(status.st_size);
    mapping.address = ::mmap(nullptr, mapping.length, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (mapping.address == MAP_FAILED)
        return Error::unreadable;
    ::madvise(mapping.address, mapping.length, MADV_SEQUENTIAL);
    const QByteArrayView bytes(static_cast<const char*>(mapping.address), qsizetype(mapping.length));

    installBusHandler();
    // A page past a shrunk file's end raises SIGBUS: the handler jumps back here. The decoder is
    // cut off; what it built lives in its caller's storage, which its caller frees.
    sigjmp_buf target;
    // Returns 0 when the target is set and 1 when the handler jumps back. The second argument
    // saves the signal mask, so the jump restores it.
    if (sigsetjmp(target, 1) != 0) {
        guardedRead = nullptr;
        return Error::truncated;
    }
    guardedRead = &target;
    // Keeps the compiler from moving reads of the mapping ahead of the store that arms the guard;
    // the fence after decoding does the same for disarming.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // Walks the whole mapping before any decoding, so it can fault as well and must run with the
    // guard armed.
    if (!Utf8::isValid(bytes)) {
        guardedRead = nullptr;
        return Error::notUtf8;
    }
    decode(bytes);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    guardedRead = nullptr;
    return std::nullopt;
}

} // namespace FileSystemInfrastructure
