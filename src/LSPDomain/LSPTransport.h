#pragma once

#include "LSPDomain/LSPClientError.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <optional>

namespace LSPDomain {

// A pipe of whole messages.
class LSPTransport {
public:
    virtual ~LSPTransport() = default;
    // Finishes once the whole message was written, or with the write error.
    virtual QFuture<LSPResult<void>> send(QByteArray body) = 0;
    // The body of the next message, or `serverClosed` / `invalidMessage`.
    virtual QFuture<LSPResult<QByteArray>> receive() = 0;
    // Idempotent.
    virtual void close() = 0;
    // How the server behind the pipe ended ("killed by signal 9, SIGKILL", say), once its
    // output ended; none while it runs or when nothing is known.
    virtual std::optional<QString> endReason() const { return std::nullopt; }
};

} // namespace LSPDomain
