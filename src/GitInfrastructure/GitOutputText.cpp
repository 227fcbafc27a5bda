/*
 * Holds the text rules the git parsers share: whole numbers, C-quoted paths and trimming. Reading
 * a path goes through readQuoted, which undoes the escapes that quoted writes, so a path survives
 * the round trip. Both work on UTF-8 bytes, because git's octal escapes name bytes and not
 * characters. Unreadable input is reported by an empty optional or, for a path, by giving the
 * field back unchanged.
 */
#include "GitInfrastructure/GitOutputText.h"

#include <algorithm>
#include <limits>

namespace GitInfrastructure::GitOutputText {

std::optional<qint64> decimalInteger(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Tests before multiplying, since signed overflow is undefined. With 922337203685477580
        // read so far, a next digit of 7 gives the largest qint64 and passes, while 8 is refused.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

// `position` moves only on success, so after a failure the caller can still use it.
std::optional<QString> readQuoted(QStringView text, qsizetype& position)
{
    if (position >= text.size() || text[position] != u'"')
        return std::nullopt;
    // Escapes stand for bytes (octal ones for the bytes of one UTF-8 character), so the text is
    // rebuilt as UTF-8 and decoded once at the end.
    QByteArray bytes;
    qsizetype i = position + 1;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'"') {
            position = i + 1;
            return QString::fromUtf8(bytes);
        }
        // Copies a run of plain characters in one go. The run starts at i + 1, so the loop
        // advances even on a lone backslash at the very end, which is taken as text; the string is
        // then unclosed and gives no value.
        if (c != u'\\' || i + 1 >= text.size()) {
            const qsizetype runEnd = [&] {
                qsizetype j = i + 1;
                while (j < text.size() && text[j] != u'"' && text[j] != u'\\')
                    ++j;
                return j;
            }();
            bytes += text.sliced(i, runEnd - i).toUtf8();
            i = runEnd;
            continue;
        }
        const QChar escaped = text[i + 1];
        i += 2;
        switch (escaped.unicode()) {
        case u'a': bytes += '\a'; break;
        case u'b': bytes += '\b'; break;
        case u'f': bytes += '\f'; break;
        case u'n': bytes += '\n'; break;
        case u'r': bytes += '\r'; break;
        case u't': bytes += '\t'; break;
        case u'v': bytes += '\v'; break;
        case u'"': bytes += '"'; break;
        case u'\\': bytes += '\\'; break;
        default:
            // A first digit of at most 3 keeps the value within one byte, as \377 is 255. For
            // example \303\251 gives the bytes C3 A9, which decode together to "é".
            if (escaped >= u'0' && escaped <= u'3' && i + 1 < text.size() && text[i] >= u'0' && text[i] <= u'7'
                && text[i + 1] >= u'0' && text[i + 1] <= u'7') {
                bytes += char(((escaped.unicode() - u'0') << 6) | ((text[i].unicode() - u'0') << 3) | (text[i + 1].unicode() - u'0'));
                i += 2;
            } else {
                // Not an escape git writes: keep it as it stands.
                bytes += '\\';
                bytes += QString(escaped).toUtf8();
            }
        }
    }
    return std::nullopt;
}

QString path(QStringView field)
{
    if (field.size() >= 2 && field.front() == u'"' && field.back() == u'"') {
        qsizetype position = 0;
        // The closing quote found must be the field's last character; otherwise, as in "a"b", the
        // field is taken literally.
        if (auto unquoted = readQuoted(field, position); unquoted && position == field.size())
            return *unquoted;
    }
    return field.toString();
}

QString quoted(const QString& path)
{
    auto special = [](QChar c) { return c < u' ' || c == u'"' || c == u'\\' || c == u'\x7f'; };
    if (!std::any_of(path.begin(), path.end(), special))
        return path;
    QByteArray out = "\"";
    for (const char byte : path.toUtf8()) {
        // Without the unsigned type, bytes of non-ASCII letters could be negative and would fall
        // into the control character branch.
        const auto c = static_cast<unsigned char>(byte);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += byte;
        } else if (c < 0x20 || c == 0x7f) {
            out += '\\';
            // Writes exactly three octal digits, as readQuoted expects: a tab becomes \011 and a
            // DEL \177.
            out += char('0' + (c >> 6));
            out += char('0' + ((c >> 3) & 7));
            out += char('0' + (c & 7));
        } else {
            out += byte;
        }
    }
    out += '"';
    return QString::fromUtf8(out);
}

// Other white space, such as a carriage return, stays. The result is a view into the caller's text
// and must not outlive it.
QStringView trimmedHorizontal(QStringView text)
{
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    return text;
}

} // namespace GitInfrastructure::GitOutputText
