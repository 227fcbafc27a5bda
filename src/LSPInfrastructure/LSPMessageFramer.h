#pragma once

#include <QByteArray>

#include <optional>

namespace LSPInfrastructure {

// The "Content-Length" framing of the base protocol.
namespace LSPMessageFramer {

// "Content-Length: <n>\r\n\r\n" then the body.
QByteArray frame(QByteArrayView body);

// The body of the first complete message at the start of the buffer; nothing while it holds no
// complete message or its header is unusable. No limits apply.
std::optional<QByteArray> extractBody(QByteArrayView buffer);

// The length a header announces: the first line starting (in any case) with "content-length:";
// nothing for no such line or a value that is empty, not a decimal integer, or negative.
std::optional<qint64> contentLength(QByteArrayView header, bool anyLineBreak);

} // namespace LSPMessageFramer

} // namespace LSPInfrastructure
