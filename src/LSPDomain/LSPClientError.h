#pragma once

#include <QString>

#include <expected>

namespace LSPDomain {

// How a language-server operation failed. The wire's own cases (`requestFailed`, `invalidMessage`,
// `invalidResponse`, `serverClosed`) come with two more that every client operation may also end
// with: the caller's cancellation and a failed write to the server.
struct LSPClientError {
    enum class Kind { requestFailed, invalidMessage, invalidResponse, serverClosed, cancelled, writeFailed };
    Kind kind = Kind::serverClosed;
    QString text; // why a request failed, or the write error

    static LSPClientError requestFailed(QString text) { return { Kind::requestFailed, std::move(text) }; }
    static LSPClientError invalidMessage() { return { Kind::invalidMessage, {} }; }
    static LSPClientError invalidResponse() { return { Kind::invalidResponse, {} }; }
    static LSPClientError serverClosed() { return { Kind::serverClosed, {} }; }
    static LSPClientError cancelled() { return { Kind::cancelled, {} }; }
    static LSPClientError writeFailed(QString text) { return { Kind::writeFailed, std::move(text) }; }

    bool operator==(const LSPClientError&) const = default;
};

template <typename T>
using LSPResult = std::expected<T, LSPClientError>;

} // namespace LSPDomain
