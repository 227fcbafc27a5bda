/*
 * Bytes appended to one buffer leave it as message bodies: next() alternates between looking for a
 * header and, once bodyLength_ is set, waiting for that many body bytes. position_ marks how far
 * the buffer is consumed, and compact() cuts off the consumed part from time to time. The first
 * error is kept in failure_ and returned by every later call.
 */
#include "LSPInfrastructure/LSPFrameReader.h"

#include "LSPInfrastructure/LSPMessageFramer.h"

namespace LSPInfrastructure {

using LSPDomain::LSPClientError;

LSPFrameReader::LSPFrameReader(qint64 maxHeaderBytes, qint64 maxBodyBytes)
    : maxHeaderBytes_(maxHeaderBytes), maxBodyBytes_(maxBodyBytes)
{
}

void LSPFrameReader::compact()
{
    // The consumed front goes only when it exceeds 64 KiB and half of the buffer: 70000 bytes
    // consumed are cut from a buffer of 100000, but not from one of 200000.
    if (position_ > 65536 && position_ * 2 > buffer_.size()) {
        buffer_.remove(0, position_);
        position_ = 0;
    }
}

LSPFrameReader::Next LSPFrameReader::next()
{
    if (failure_)
        return *failure_;
    for (;;) {
        const QByteArrayView pending = QByteArrayView(buffer_).sliced(position_);
        if (bodyLength_) {
            if (pending.size() < *bodyLength_) {
                // Tested only once the bytes at hand fall short, so complete messages already
                // buffered are still delivered after finish().
                if (ended_)
                    return *(failure_ = LSPClientError::serverClosed());
                return NeedMore {};
            }
            QByteArray body = pending.first(*bodyLength_).toByteArray();
            position_ += *bodyLength_;
            bodyLength_.reset();
            skipped_ = 0;
            compact();
            return body;
        }
        // The header ends at the first blank line, looked for only as far as the limit allows:
        // a header with its blank line of exactly the limit is accepted, one byte more is not.
        const QByteArrayView window = pending.first(std::min<qsizetype>(pending.size(), maxHeaderBytes_));
        const qsizetype terminator = window.indexOf(QByteArrayView("\r\n\r\n"));
        qsizetype rejected = 0;
        if (terminator >= 0) {
            const qsizetype headerSize = terminator + 4;
            const auto length = LSPMessageFramer::contentLength(pending.first(headerSize), true);
            if (length) {
                if (*length > maxBodyBytes_)
                    return *(failure_ = LSPClientError::invalidMessage());
                position_ += headerSize;
                bodyLength_ = *length;
                continue;
            }
            rejected = headerSize;
        } else if (pending.size() > maxHeaderBytes_) {
            // No blank line ends within the limit, so the whole window and one more byte are
            // dropped.
            rejected = maxHeaderBytes_ + 1;
        } else {
            if (ended_)
                return *(failure_ = LSPClientError::serverClosed());
            return NeedMore {};
        }
        position_ += rejected;
        skipped_ += rejected;
        compact();
        if (skipped_ > discardBudget)
            return *(failure_ = LSPClientError::invalidMessage());
    }
}

} // namespace LSPInfrastructure
