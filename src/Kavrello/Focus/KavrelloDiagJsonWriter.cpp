/*
 * Appends JSON text directly to the byte buffer `out_`, one key or value per call. Whether a key
 * needs a comma is read from the last byte written, so calls must come in the order of the
 * finished text. Strings go out as escaped UTF-8.
 */
#include "Kavrello/Focus/KavrelloDiagJsonWriter.h"

#include <QLocale>

#include <cmath>

namespace Kavrello {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";
constexpr char upperHexDigits[] = "0123456789ABCDEF";

// Encodes one code point of 0x80 or more; a smaller one would wrongly take two bytes. U+20AC takes
// the middle branch and gives E2 82, then AC from the last line, which all lengths share.
void appendUtf8(QByteArray& out, char32_t code)
{
    if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
    }
    out += char(0x80 | (code & 0x3F));
}

void appendEscapedUnit(QByteArray& out, char16_t unit)
{
    const char escape[] = { '\\', 'u', hexDigits[unit >> 12], hexDigits[(unit >> 8) & 0xF], hexDigits[(unit >> 4) & 0xF], hexDigits[unit & 0xF] };
    out.append(escape, sizeof escape);
}

// Highest digit first, padded with zeros: 0x2A in 4 digits gives 002A. Digits above that width are
// dropped.
void appendHex(QByteArray& out, quint64 value, int digits)
{
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += upperHexDigits[(value >> shift) & 0xF];
}

} // namespace

// The name is written unescaped, so it must hold no quote, backslash or control character; the
// other overload escapes its name.
void KavrelloDiagJsonWriter::key(const char* name)
{
    // The first key of an object follows its brace and takes no comma. A string value ending in a
    // brace does not mislead this test, as its closing quote comes last.
    if (!out_.endsWith('{'))
        out_ += ',';
    out_ += '"';
    out_ += name;
    out_ += "\":";
}

void KavrelloDiagJsonWriter::key(QStringView name)
{
    if (!out_.endsWith('{'))
        out_ += ',';
    string(name);
    out_ += ':';
}

void KavrelloDiagJsonWriter::string(QStringView text)
{
    out_ += '"';
    const qsizetype size = text.size();
    const char16_t* units = text.utf16();
    qsizetype i = 0;
    while (i < size) {
        // Runs of plain ASCII go in one append.
        qsizetype end = i;
        while (end < size && units[end] >= 0x20 && units[end] < 0x7F && units[end] != u'"' && units[end] != u'\\')
            ++end;
        if (end > i) {
            const qsizetype start = out_.size();
            out_.resize(start + (end - i));
            char* to = out_.data() + start;
            // The scan above let through only units below 0x7F, so narrowing each to one byte
            // loses nothing.
            for (qsizetype k = i; k < end; ++k)
                *to++ = char(units[k]);
            i = end;
            continue;
        }
        const char16_t unit = units[i++];
        switch (unit) {
        case u'"': out_ += "\\\""; break;
        case u'\\': out_ += "\\\\"; break;
        case u'\b': out_ += "\\b"; break;
        case u'\f': out_ += "\\f"; break;
        case u'\n': out_ += "\\n"; break;
        case u'\r': out_ += "\\r"; break;
        case u'\t': out_ += "\\t"; break;
        default:
            if (unit < 0x20 || unit == 0x7F) {
                appendEscapedUnit(out_, unit);
            } else if (QChar::isHighSurrogate(unit) && i < size && QChar::isLowSurrogate(units[i])) {
                // Both halves make one code point: D83D DE00 is U+1F600, written F0 9F 98 80. The
                // second half is then skipped so that it is not taken for a lone one.
                appendUtf8(out_, QChar::surrogateToUcs4(unit, units[i]));
                ++i;
            } else if (QChar::isSurrogate(unit)) {
                // A lone half has no UTF-8 form.
                appendEscapedUnit(out_, unit);
            } else {
                appendUtf8(out_, unit);
            }
        }
    }
    out_ += '"';
}

void KavrelloDiagJsonWriter::uuid(const QUuid& id)
{
    out_ += '"';
    appendHex(out_, id.data1, 8);
    out_ += '-';
    appendHex(out_, id.data2, 4);
    out_ += '-';
    appendHex(out_, id.data3, 4);
    out_ += '-';
    // The first two bytes of `data4` form the fourth group, the other six the last.
    appendHex(out_, id.data4[0], 2);
    appendHex(out_, id.data4[1], 2);
    out_ += '-';
    for (int i = 2; i < 8; ++i)
        appendHex(out_, id.data4[i], 2);
    out_ += '"';
}

void KavrelloDiagJsonWriter::number(double value)
{
    // JSON has no form for NaN or infinity.
    if (!std::isfinite(value)) {
        null();
        return;
    }
    // Whole numbers that a double holds exactly are written out in full, others in their
    // shortest form.
    const bool exactWhole = std::abs(value) <= 9007199254740992.0 && value == std::trunc(value);
    // With `f`, 1500000 is written as 1500000, where `g` may choose an exponent; 0.1 goes through
    // `g` and stays 0.1.
    out_ += QByteArray::number(value, exactWhole ? 'f' : 'g', QLocale::FloatingPointShortest);
}

void KavrelloDiagJsonWriter::integer(qint64 value)
{
    out_ += QByteArray::number(value);
}

} // namespace Kavrello
