#pragma once

#include "LSPDomain/LSPClientError.h"

#include <QByteArray>
#include <QFuture>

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
};

} // namespace LSPDomain
