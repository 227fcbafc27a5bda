#pragma once

#include "LSPDomain/LSPClientError.h"

#include <QByteArray>

#include <optional>
#include <variant>

namespace LSPInfrastructure {

// Cuts a server's output stream into message bodies, in chunks as they arrive, with the limits of
// the stdio transport: a header (with its blank line) of at most `maxHeaderBytes`, a body of at
// most `maxBodyBytes`, and at most `discardBudget` bytes of rejected headers skipped before one
// message. A rejected header (too long, not UTF-8, no usable length) is skipped and the next
// header starts at the very next byte. Once it has failed it stays failed.
class LSPFrameReader {
public:
    static constexpr qint64 defaultMaxHeaderBytes = 16384;
    static constexpr qint64 defaultMaxBodyBytes = 16777216;
    static constexpr qint64 discardBudget = 262144;

    struct NeedMore { };
    using Next = std::variant<NeedMore, QByteArray, LSPDomain::LSPClientError>;

    LSPFrameReader(qint64 maxHeaderBytes = defaultMaxHeaderBytes, qint64 maxBodyBytes = defaultMaxBodyBytes);

    void append(QByteArrayView bytes) { buffer_.append(bytes); }
    // The end of the stream: a message cut short is `serverClosed`.
    void finish() { ended_ = true; }
    // The next body, a wait for more bytes, or the error that ends the stream.
    Next next();
    qsizetype bufferedBytes() const { return buffer_.size() - position_; }

private:
    void compact();

    qint64 maxHeaderBytes_;
    qint64 maxBodyBytes_;
    QByteArray buffer_;
    qsizetype position_ = 0;
    qint64 skipped_ = 0;
    std::optional<qint64> bodyLength_; // header read, body awaited
    std::optional<LSPDomain::LSPClientError> failure_;
    bool ended_ = false;
};

} // namespace LSPInfrastructure
