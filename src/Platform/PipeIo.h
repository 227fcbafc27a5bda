#pragma once

#include <QByteArray>

#include <sys/types.h>

namespace Platform {

// Writes to a pipe without the process dying of SIGPIPE when the reader is gone: the signal is
// blocked in the calling thread for the write and a SIGPIPE the write raised is consumed, so the
// write just fails with EPIPE. Returns write()'s result (errno set on failure); EINTR is retried.
ssize_t writeWithoutSigpipe(int fd, const char* data, size_t size);

// The most one read of a pipe takes.
inline constexpr qsizetype PipeReadChunkBytes = 64 * 1024;

// Reads what is available now (at most `PipeReadChunkBytes`) from a non-blocking descriptor,
// retrying EINTR. `endOfFile` is set at end of file or on an error other than EAGAIN.
QByteArray readAvailable(int fd, bool& endOfFile);

} // namespace Platform
