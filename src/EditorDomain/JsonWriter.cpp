/*
 * Appends JSON to one byte buffer as the calls arrive, with no tree in between. Each value, and
 * each opening bracket, first passes through beforeValue, which decides on comma and line break
 * from the innermost open level; key does this itself for object members. Callers must therefore
 * pair each begin with its end, give a key before each value in an object, and call take once all
 * is closed.
 */
#include "EditorDomain/JsonWriter.h"

#include "DomainCoding/KeyedDecoder.h"

#include <QLocale>

#include <cmath>

namespace EditorDomain {

void JsonWriter::newline()
{
    if (style_ != Style::indented)
        return;
    out_ += '\n';
    // Indents by the levels open at this moment, four spaces each, so callers must push or pop
    // before the call as the new line requires.
    out_.append(static_cast<qsizetype>(levels_.size()) * 4, ' ');
}

void JsonWriter::beforeValue()
{
    // After a key the comma and line break are already written, so the value follows directly and
    // only the flag is cleared.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty())
        return;
    Level& level = levels_.back();
    if (!level.empty)
        out_ += ',';
    level.empty = false;
    newline();
}

void JsonWriter::open(char bracket)
{
    // The separator belongs to the enclosing level, so it is settled before the new level is
    // pushed.
    beforeValue();
    out_ += bracket;
    levels_.push_back({});
}

void JsonWriter::close(char bracket)
{
    const bool empty = levels_.back().empty;
    // Popping first lines the bracket up with its parent's indentation. An empty container gets no
    // line break and stays as {} or [].
    levels_.pop_back();
    if (!empty)
        newline();
    out_ += bracket;
}

void JsonWriter::key(QLatin1String name)
{
    Level& level = levels_.back();
    // The comparison is strict, so a repeated key trips it too. lastKey is a view, so the
    // characters of name must stay alive until the object's next key.
    Q_ASSERT_X(level.empty || level.lastKey < name, "JsonWriter::key", "keys out of order");
    if (!level.empty)
        out_ += ',';
    level.empty = false;
    level.lastKey = name;
    newline();
    out_ += '"';
    // The name is copied unescaped, so it must hold plain ASCII without quotes, backslashes or
    // control characters.
    out_.append(name.data(), name.size());
    out_ += style_ == Style::indented ? "\": " : "\":";
    afterKey_ = true;
}

void JsonWriter::value(const QString& text)
{
    beforeValue();
    static const char hex[] = "0123456789abcdef";
    out_ += '"';
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\') {
            out_ += static_cast<char>(c);
            continue;
        }
        // Each continue here moves on to the next character of the loop; the default alone falls
        // through to the code below.
        switch (c) {
        case u'"':
            out_ += "\\\"";
            continue;
        case u'\\':
            out_ += "\\\\";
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
        case u'\b':
            out_ += "\\b";
            continue;
        case u'\f':
            out_ += "\\f";
            continue;
        default:
            break;
        }
        if (c < 0x20) {
            out_ += "\\u00";
            out_ += hex[c >> 4];
            out_ += hex[c & 0xF];
            continue;
        }
        // UTF-8 of the character; a lone surrogate becomes U+FFFD, as in any UTF-8 text.
        char32_t scalar = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode()))
            scalar = QChar::surrogateToUcs4(c, text[++i].unicode());
        else if (QChar::isSurrogate(c))
            scalar = 0xFFFD;
        // ASCII never gets here, so two bytes is the shortest form. The last byte is shared by all
        // three branches and written after them: U+00E9 gives 0xC3 here, then 0xA9.
        if (scalar < 0x800) {
            out_ += static_cast<char>(0xC0 | (scalar >> 6));
        } else if (scalar < 0x10000) {
            out_ += static_cast<char>(0xE0 | (scalar >> 12));
            out_ += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        } else {
            out_ += static_cast<char>(0xF0 | (scalar >> 18));
            out_ += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
            out_ += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        }
        out_ += static_cast<char>(0x80 | (scalar & 0x3F));
    }
    out_ += '"';
}

void JsonWriter::value(QLatin1String text)
{
    value(QString(text));
}

void JsonWriter::value(qint64 number)
{
    beforeValue();
    out_ += QByteArray::number(number);
}

void JsonWriter::value(double number)
{
    beforeValue();
    // Integral values below 2^53 go through qint64, so 3.0 becomes 3 and no exponent appears.
    // Others get the fewest digits that read back as the same double, such as 0.1.
    if (number == std::trunc(number) && std::abs(number) < 9007199254740992.0)
        out_ += QByteArray::number(static_cast<qint64>(number));
    else
        out_ += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
}

void JsonWriter::value(bool flag)
{
    beforeValue();
    out_ += flag ? "true" : "false";
}

void JsonWriter::value(const QUuid& uuid)
{
    beforeValue();
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = uuid.toRfc4122();
    // Two quotes and 36 characters fill the array exactly, with no terminator. Dashes before bytes
    // 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, where JsonNode::uuid expects them.
    char text[38];
    int at = 0;
    text[at++] = '"';
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text[at++] = '-';
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[at++] = hex[b >> 4];
        text[at++] = hex[b & 0xF];
    }
    text[at++] = '"';
    out_.append(text, at);
}

void JsonWriter::value(const QUrl& url)
{
    value(DomainCoding::encodeUrl(url));
}

} // namespace EditorDomain
