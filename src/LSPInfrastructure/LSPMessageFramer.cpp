/*
 * Writes and reads messages preceded by a Content-Length header. contentLength() splits a header
 * into lines, takes the first one with the field name and hands its trimmed value to
 * parseLength(); extractBody() uses that length to cut one body out of a buffer. An incomplete
 * message and an unusable header both give nothing, so the result of extractBody() does not tell
 * them apart.
 */
#include "LSPInfrastructure/LSPMessageFramer.h"

#include <QList>
#include <QUtf8StringView>
#include <QString>

namespace LSPInfrastructure::LSPMessageFramer {

QByteArray frame(QByteArrayView body)
{
    // The length counts bytes, not characters: a body holding only "é" in UTF-8 is announced as 2.
    QByteArray framed = "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    framed.append(body);
    return framed;
}

namespace {
std::optional<qint64> parseLength(QStringView text)
{
    // Optional sign, then decimal digits only, fitting 64 bits.
    qsizetype index = 0;
    bool negative = false;
    if (index < text.size() && (text[index] == u'+' || text[index] == u'-')) {
        negative = text[index] == u'-';
        ++index;
    }
    if (index == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; index < text.size(); ++index) {
        const char16_t c = text[index].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Checked before multiplying, because signed overflow is undefined. After
        // 922337203685477580 a digit 7 is still accepted and gives the largest qint64, while an 8
        // is refused.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // "-0" passes as 0, and "-5" gives nothing.
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

bool isLineBreak(QChar c, bool anyLineBreak)
{
    const char16_t u = c.unicode();
    if (!anyLineBreak)
        return false;
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}
} // namespace

std::optional<qint64> contentLength(QByteArrayView header, bool anyLineBreak)
{
    // fromUtf8() would replace bad bytes instead of failing, so validity has to be tested first.
    if (!QUtf8StringView(header.data(), header.size()).isValidUtf8())
        return std::nullopt;
    const QString text = QString::fromUtf8(header);
    QList<QStringView> lines;
    if (anyLineBreak) {
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // "\r\n" counts as two breaks here; the empty line between them matches no field name
            // and is passed over.
            if (isLineBreak(text[i], true)) {
                lines.append(QStringView(text).mid(start, i - start));
                start = i + 1;
            }
        }
        lines.append(QStringView(text).mid(start));
    } else {
        for (QStringView line : QStringView(text).split(u"\r\n"))
            lines.append(line);
    }
    for (QStringView line : lines) {
        if (!line.toString().toLower().startsWith(u"content-length:"))
            continue;
        QList<QStringView> pieces;
        for (QStringView piece : line.split(u':', Qt::SkipEmptyParts))
            pieces.append(piece);
        if (pieces.size() < 2)
            return std::nullopt;
        QStringView value = pieces[1];
        while (!value.isEmpty() && (value.front() == u' ' || value.front() == u'\t'))
            value = value.mid(1);
        while (!value.isEmpty() && (value.back() == u' ' || value.back() == u'\t'))
            value.chop(1);
        if (value.isEmpty())
            return std::nullopt;
        return parseLength(value);
    }
    return std::nullopt;
}

std::optional<QByteArray> extractBody(QByteArrayView buffer)
{
    const qsizetype end = buffer.indexOf(QByteArrayView("\r\n\r\n"));
    if (end < 0)
        return std::nullopt;
    const auto length = contentLength(buffer.first(end), false);
    if (!length)
        return std::nullopt;
    const qsizetype bodyStart = end + 4;
    // Compared by subtraction, since bodyStart + *length could overflow for a huge announced
    // length.
    if (buffer.size() - bodyStart < *length)
        return std::nullopt;
    return buffer.sliced(bodyStart, *length).toByteArray();
}

} // namespace LSPInfrastructure::LSPMessageFramer
