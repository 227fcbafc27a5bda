/*
 * Appends JSON text to one byte buffer as the calls come in, with no tree behind it. Two stacks,
 * one entry per open container, remember whether that container already has an entry and which key
 * came last. Values pass through `beforeValue`, which places the comma and line break, unless
 * `key` has just done so for a member and set `afterKey_`. Calls must therefore nest properly:
 * inside an object each value follows its own `key`, and each container opened is closed before
 * `take` hands the buffer over.
 */
#include "DomainCoding/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <cstring>

namespace DomainCoding {

namespace {

constexpr char LowerHex[] = "0123456789abcdef";

} // namespace

JsonWriter::JsonWriter(Style style)
    : style_(style)
{
    out_.reserve(1024);
}

void JsonWriter::indent(std::size_t depth)
{
    out_ += '\n';
    // Four spaces a level: depth 2 gives a line feed and eight spaces.
    out_.append(static_cast<qsizetype>(depth) * 4, ' ');
}

void JsonWriter::beforeValue()
{
    // The member's comma and indent were written by `key`, so the flag is only used up here; a
    // second comma would otherwise land between the key and its value.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // No container is open, so this is a top-level value and needs no separator.
    if (levelHasEntries_.empty())
        return;
    if (levelHasEntries_.back())
        out_ += ',';
    levelHasEntries_.back() = true;
    if (style_ == Style::indented)
        indent(levelHasEntries_.size());
}

void JsonWriter::open(char bracket)
{
    // A container is itself a value of its parent, so the separator must be written before the new
    // level is pushed.
    beforeValue();
    out_ += bracket;
    levelHasEntries_.push_back(false);
    lastKeys_.emplace_back();
}

void JsonWriter::close(char bracket)
{
    // Popped before indenting, so the bracket lines up with the line that opened the container:
    // closing the outermost one indents by 0. Both stacks must shrink together, as `key` reads the
    // back of each.
    levelHasEntries_.pop_back();
    lastKeys_.pop_back();
    // Even an empty container is closed on a line of its own.
    if (style_ == Style::indented)
        indent(levelHasEntries_.size());
    out_ += bracket;
}

void JsonWriter::key(QLatin1StringView name)
{
    // Needs an open object. The strict comparison refuses a repeated key as well as a descending
    // one. Only a view is kept, so the characters of `name` must stay alive until the object's
    // next key.
    Q_ASSERT_X(!levelHasEntries_.back() || lastKeys_.back() < name, "JsonWriter::key", "keys out of order");
    lastKeys_.back() = name;
    if (levelHasEntries_.back())
        out_ += ',';
    levelHasEntries_.back() = true;
    if (style_ == Style::indented)
        indent(levelHasEntries_.size());
    out_ += '"';
    out_.append(name.data(), name.size());
    out_ += style_ == Style::indented ? QByteArrayView("\": ") : QByteArrayView("\":");
    afterKey_ = true;
}

void JsonWriter::string(QStringView text)
{
    beforeValue();
    out_ += '"';
    const char16_t* units = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // A run of printable ASCII without quote or backslash goes in as it stands.
        qsizetype run = i;
        while (run < n && units[run] >= 0x20 && units[run] < 0x80 && units[run] != u'"' && units[run] != u'\\')
            ++run;
        if (run > i) {
            const qsizetype at = out_.size();
            out_.resize(at + (run - i));
            char* dst = out_.data() + at;
            for (qsizetype k = i; k < run; ++k)
                *dst++ = static_cast<char>(units[k]);
            i = run;
            if (i == n)
                break;
        }
        // The run stopped here, so this unit is a control character, a quote, a backslash or at
        // least 0x80. Each `continue` below goes back to look for the next run.
        const char16_t c = units[i++];
        switch (c) {
        case u'"':
            out_ += "\\\"";
            continue;
        case u'\\':
            out_ += "\\\\";
            continue;
        case u'\b':
            out_ += "\\b";
            continue;
        case u'\f':
            out_ += "\\f";
            continue;
        case u'\n':
            out_ += "\\n";
            continue;
        case u'\r':
            out_ += "\\r";
            continue;
        case u'\t':
            out_ += "\\t";
            continue;
        default:
            break;
        }
        const auto escaped = [&](char16_t unit) {
            const char digits[6] = { '\\', 'u', LowerHex[unit >> 12], LowerHex[(unit >> 8) & 0xF], LowerHex[(unit >> 4) & 0xF], LowerHex[unit & 0xF] };
            out_.append(digits, 6);
        };
        if (c < 0x20) {
            escaped(c);
            continue;
        }
        char32_t scalar = c;
        // The bounds check keeps a high surrogate at the very end from reading past the text; it
        // then falls to the lone surrogate branch. A proper pair uses up two units.
        if (QChar::isHighSurrogate(c) && i < n && QChar::isLowSurrogate(units[i])) {
            scalar = QChar::surrogateToUcs4(c, units[i++]);
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate has no UTF-8 form: it is kept as an escape.
            escaped(c);
            continue;
        }
        // UTF-8 by hand: the lead byte holds the top bits and each later byte six more. U+00E9
        // gives 0xC3 0xA9. One-byte forms can't reach this point, so the shared last byte is
        // always a continuation byte.
        char bytes[4];
        int count = 0;
        if (scalar < 0x800) {
            bytes[count++] = static_cast<char>(0xC0 | (scalar >> 6));
        } else if (scalar < 0x10000) {
            bytes[count++] = static_cast<char>(0xE0 | (scalar >> 12));
            bytes[count++] = static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        } else {
            bytes[count++] = static_cast<char>(0xF0 | (scalar >> 18));
            bytes[count++] = static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
            bytes[count++] = static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        }
        bytes[count++] = static_cast<char>(0x80 | (scalar & 0x3F));
        out_.append(bytes, count);
    }
    out_ += '"';
}

void JsonWriter::string(QLatin1StringView text)
{
    string(QString(text));
}

void JsonWriter::integer(qint64 number)
{
    beforeValue();
    // Filled from the right, since the digits come out lowest first. The longest qint64 takes 19
    // digits and a sign, so 24 bytes are enough. The loop tests at its end so that 0 still writes
    // one digit.
    char digits[24];
    char* end = digits + sizeof(digits);
    char* at = end;
    // Counted on the unsigned magnitude, so the smallest qint64 has a form too.
    quint64 magnitude = number < 0 ? 0 - static_cast<quint64>(number) : static_cast<quint64>(number);
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0)
        *--at = '-';
    out_.append(at, end - at);
}

void JsonWriter::number(double number)
{
    if (!std::isfinite(number)) {
        null();
        return;
    }
    // QJsonValue keeps a whole double below 2^53 as an integer.
    constexpr double Exact = 9007199254740992.0;
    // 3.0 is written as 3 and negative zero as 0, while 0.5 goes on to the shortest text that
    // reads back as the same double. The range check also keeps the cast within qint64.
    if (number == std::trunc(number) && std::abs(number) < Exact) {
        integer(static_cast<qint64>(number));
        return;
    }
    beforeValue();
    out_ += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
}

void JsonWriter::boolean(bool flag)
{
    beforeValue();
    out_ += flag ? QByteArrayView("true") : QByteArrayView("false");
}

void JsonWriter::null()
{
    beforeValue();
    out_ += "null";
}

void JsonWriter::uuid(const QUuid& uuid)
{
    beforeValue();
    static constexpr char UpperHex[] = "0123456789ABCDEF";
    // Fills a fixed width from the right, so leading zeros stay: 0x1F in 4 digits is 001F.
    const auto hex = [](char* at, quint64 value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value >>= 4)
            at[i] = UpperHex[value & 0xF];
    };
    // 36 characters and two quotes. Nothing here needs escaping, so the text skips `string`.
    char text[38];
    text[0] = '"';
    hex(text + 1, uuid.data1, 8);
    text[9] = '-';
    hex(text + 10, uuid.data2, 4);
    text[14] = '-';
    hex(text + 15, uuid.data3, 4);
    text[19] = '-';
    hex(text + 20, quint64(uuid.data4[0]) << 8 | uuid.data4[1], 4);
    text[24] = '-';
    // The last six bytes, first byte highest, form one 48-bit number that prints as the 12-digit
    // group.
    quint64 node = 0;
    for (int i = 2; i < 8; ++i)
        node = node << 8 | uuid.data4[i];
    hex(text + 25, node, 12);
    int at = 37;
    text[at++] = '"';
    out_.append(text, at);
}

void JsonWriter::url(const QUrl& url)
{
    string(url.toString(QUrl::FullyEncoded));
}

QByteArray JsonWriter::take()
{
    // Call once, after the last container is closed: the buffer is moved out, not copied.
    if (style_ == Style::indented)
        out_ += '\n';
    return std::move(out_);
}

QJsonValue parsedJsonValue(const QByteArray& compactText)
{
    // Wrapped in an array so that a bare scalar such as 5 parses as a document too. If the text
    // doesn't parse, the array is empty and the result is an undefined value.
    const QJsonDocument document = QJsonDocument::fromJson('[' + compactText + ']');
    return document.array().at(0);
}

} // namespace DomainCoding
