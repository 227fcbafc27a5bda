/*
 * Reads JSON straight from bytes, value by value as the caller asks, and gives up on forms it does
 * not handle. `at_` moves towards `end_`, and `first_` holds one flag per open container, telling
 * whether its first element is still to come. A caller opens a container, then calls nextKey() or
 * nextElement() before each value until it returns false. False means either a closed container or
 * a failure, and a failure sticks in `failed_`, so atEnd() must be asked last to know that the
 * whole text was read.
 */
#include "DomainCoding/JsonReader.h"

#include <charconv>
#include <cmath>

namespace DomainCoding {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Gives -1 for anything but a hex digit; callers test for that before shifting the digit in.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// One well-formed UTF-8 sequence starting at `p` (its first byte is not ASCII); none for
// malformed bytes and for noncharacters, which readers may treat differently.
bool decodeUtf8(const char*& p, const char* end, char32_t& scalar)
{
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    const auto available = end - p;
    const unsigned char b0 = s[0];
    int length = 0;
    char32_t minimum = 0;
    // C0 and C1 could only start overlong forms, and bytes from F5 up would pass U+10FFFF; these
    // and stray continuation bytes end in the last branch.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        scalar = b0 & 0x1F;
        minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        scalar = b0 & 0x0F;
        minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        scalar = b0 & 0x07;
        minimum = 0x10000;
    } else {
        return false;
    }
    if (available < length)
        return false;
    // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(s[i]))
            return false;
        scalar = scalar << 6 | (s[i] & 0x3F);
    }
    // The minimum catches overlong forms: E0 80 80 decodes to 0, below the 0x800 that three bytes
    // must reach.
    if (scalar < minimum || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF))
        return false;
    // The mask catches the last two code points of every plane, such as U+FFFF and U+1FFFE.
    if ((scalar >= 0xFDD0 && scalar <= 0xFDEF) || (scalar & 0xFFFE) == 0xFFFE)
        return false;
    // `p` moves only on success, past the whole sequence.
    p += length;
    return true;
}

// 1e22 is the largest power of ten a double holds exactly, so the table stops there.
constexpr double PowersOfTen[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19,
    1e20, 1e21, 1e22 };

} // namespace

// Returns false so that callers can record the failure and leave in one statement.
bool JsonReader::fail()
{
    failed_ = true;
    return false;
}

void JsonReader::skipSpace()
{
    while (at_ < end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
        ++at_;
}

// Enters a container unless that would exceed MaximumDepth open ones. The flag pushed lets next()
// accept a first element without a comma.
bool JsonReader::open(char bracket)
{
    if (failed_)
        return false;
    skipSpace();
    if (at_ == end_ || *at_ != bracket || first_.size() >= static_cast<std::size_t>(MaximumDepth))
        return fail();
    ++at_;
    first_.push_back(true);
    return true;
}

// True means an element should follow. The closing bracket is looked for before the flag, so an
// empty container ends at once. After a comma it is not looked for: in "[1,]" next() returns true
// and the value read then fails on the bracket.
bool JsonReader::next(char closing)
{
    if (failed_ || first_.empty())
        return fail();
    skipSpace();
    if (at_ == end_)
        return fail();
    if (*at_ == closing) {
        ++at_;
        first_.pop_back();
        return false;
    }
    if (first_.back()) {
        first_.back() = false;
        return true;
    }
    if (*at_ != ',')
        return fail();
    ++at_;
    return true;
}

bool JsonReader::beginObject()
{
    return open('{');
}

bool JsonReader::beginArray()
{
    return open('[');
}

bool JsonReader::nextElement()
{
    return next(']');
}

// `key` is a view into the input, valid only as long as those bytes are. On success `at_` is past
// the colon, ready for the value.
bool JsonReader::nextKey(QByteArrayView& key)
{
    if (!next('}'))
        return false;
    skipSpace();
    if (at_ == end_ || *at_ != '"')
        return fail();
    const char* start = ++at_;
    while (at_ < end_ && *at_ != '"') {
        const auto c = static_cast<unsigned char>(*at_);
        // A view cannot hold unescaped text, so a key with an escape, a control character or a
        // non-ASCII byte fails.
        if (c < 0x20 || c >= 0x80 || c == '\\')
            return fail();
        ++at_;
    }
    if (at_ == end_)
        return fail();
    key = QByteArrayView(start, at_ - start);
    ++at_;
    skipSpace();
    if (at_ == end_ || *at_ != ':')
        return fail();
    ++at_;
    return true;
}

bool JsonReader::string(QString& value)
{
    if (failed_)
        return false;
    skipSpace();
    if (at_ == end_ || *at_ != '"')
        return fail();
    const char* start = ++at_;
    // Plain ASCII without escapes is nearly every string this system writes.
    while (at_ < end_) {
        const auto c = static_cast<unsigned char>(*at_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
            break;
        ++at_;
    }
    if (at_ == end_)
        return fail();
    if (*at_ == '"') {
        value = QString::fromLatin1(start, at_ - start);
        ++at_;
        return true;
    }
    // Keeps the plain run already scanned and goes on from the byte that stopped it. `value` is
    // assigned only at the closing quote, so a failure leaves it as it was.
    QString text = QString::fromLatin1(start, at_ - start);
    while (at_ < end_) {
        const auto c = static_cast<unsigned char>(*at_);
        if (c == '"') {
            ++at_;
            value = std::move(text);
            return true;
        }
        if (c < 0x20)
            return fail();
        if (c < 0x80 && c != '\\') {
            text += QChar(char16_t(c));
            ++at_;
            continue;
        }
        if (c >= 0x80) {
            char32_t scalar = 0;
            if (!decodeUtf8(at_, end_, scalar))
                return fail();
            // QChar holds 16 bits, so a scalar above U+FFFF takes two: U+1F600 becomes D83D DE00.
            if (QChar::requiresSurrogates(scalar)) {
                text += QChar(QChar::highSurrogate(scalar));
                text += QChar(QChar::lowSurrogate(scalar));
            } else {
                text += QChar(char16_t(scalar));
            }
            continue;
        }
        if (end_ - at_ < 2)
            return fail();
        const char escape = at_[1];
        at_ += 2;
        switch (escape) {
        case '"':
        case '\\':
        case '/':
            text += QChar(char16_t(escape));
            break;
        case 'b':
            text += u'\b';
            break;
        case 'f':
            text += u'\f';
            break;
        case 'n':
            text += u'\n';
            break;
        case 'r':
            text += u'\r';
            break;
        case 't':
            text += u'\t';
            break;
        case 'u': {
            if (end_ - at_ < 4)
                return fail();
            int unit = 0;
            for (int i = 0; i < 4; ++i) {
                const int digit = hexValue(at_[i]);
                if (digit < 0)
                    return fail();
                // Four hex digits, high one first: "00e9" gives 0, 0, 0xE and then 0xE9.
                unit = unit << 4 | digit;
            }
            // Escaped surrogates are left to the full reader.
            if (QChar::isSurrogate(char32_t(unit)))
                return fail();
            text += QChar(char16_t(unit));
            at_ += 4;
            break;
        }
        default:
            return fail();
        }
    }
    // The input ended before a closing quote.
    return fail();
}

// Scans the digits first and moves `at_` past them only on success. What follows the number is
// left to the next call, which refuses anything out of place.
bool JsonReader::integer(qint64& value)
{
    if (failed_)
        return false;
    skipSpace();
    const char* p = at_;
    const bool negative = p < end_ && *p == '-';
    if (negative)
        ++p;
    const char* digits = p;
    while (p < end_ && isDigit(*p))
        ++p;
    const auto count = p - digits;
    // Up to 18 digits always fit; a leading zero, a fraction or an exponent go to the full reader.
    if (count == 0 || count > 18 || (count > 1 && *digits == '0') || (p < end_ && (*p == '.' || *p == 'e' || *p == 'E')))
        return fail();
    qint64 magnitude = 0;
    for (const char* d = digits; d < p; ++d)
        magnitude = magnitude * 10 + (*d - '0');
    value = negative ? -magnitude : magnitude;
    at_ = p;
    return true;
}

// Checks the literal against JSON's grammar first, then converts it by the first of three ways
// that fits: as an integer, as a mantissa with a power of ten, or with std::from_chars.
bool JsonReader::number(double& value)
{
    if (failed_)
        return false;
    skipSpace();
    const char* p = at_;
    const bool negative = p < end_ && *p == '-';
    if (negative)
        ++p;
    const char* integral = p;
    while (p < end_ && isDigit(*p))
        ++p;
    const auto integralDigits = p - integral;
    if (integralDigits == 0 || (integralDigits > 1 && *integral == '0'))
        return fail();
    const char* fraction = p;
    qsizetype fractionDigits = 0;
    if (p < end_ && *p == '.') {
        fraction = ++p;
        while (p < end_ && isDigit(*p))
            ++p;
        fractionDigits = p - fraction;
        if (fractionDigits == 0)
            return fail();
    }
    bool hasExponent = false;
    int exponent = 0;
    if (p < end_ && (*p == 'e' || *p == 'E')) {
        hasExponent = true;
        ++p;
        const bool negativeExponent = p < end_ && *p == '-';
        if (p < end_ && (*p == '-' || *p == '+'))
            ++p;
        const char* exponentDigits = p;
        while (p < end_ && isDigit(*p)) {
            // Stops growing once it reaches 10000, so it stays at 99999 or less and cannot
            // overflow; the remaining digits are still consumed.
            if (exponent < 10000)
                exponent = exponent * 10 + (*p - '0');
            ++p;
        }
        if (p == exponentDigits)
            return fail();
        if (negativeExponent)
            exponent = -exponent;
    }

    // QJsonDocument keeps a whole number as an integer, so minus zero reads as 0.
    if (fractionDigits == 0 && !hasExponent && integralDigits <= 18) {
        qint64 magnitude = 0;
        // With no fraction part, `fraction` still points just past the integral digits, so it
        // serves as their end.
        for (const char* d = integral; d < fraction; ++d)
            magnitude = magnitude * 10 + (*d - '0');
        value = static_cast<double>(negative ? -magnitude : magnitude);
        at_ = p;
        return true;
    }
    // Few digits and a small power of ten: one exact operation on exact operands, so correctly
    // rounded, as a full conversion is.
    if (integralDigits + fractionDigits <= 15) {
        qint64 mantissa = 0;
        for (const char* d = integral; d < integral + integralDigits; ++d)
            mantissa = mantissa * 10 + (*d - '0');
        for (const char* d = fraction; d < fraction + fractionDigits; ++d)
            mantissa = mantissa * 10 + (*d - '0');
        // "1.25" gives mantissa 125 and scale -2, hence 125 / 100. Dividing matters: 0.01 has no
        // exact double, so multiplying by it could round twice.
        const int scale = exponent - static_cast<int>(fractionDigits);
        if (scale >= -22 && scale <= 22) {
            double result = static_cast<double>(mantissa);
            result = scale < 0 ? result / PowersOfTen[-scale] : result * PowersOfTen[scale];
            // Zero keeps no sign here either, so "-0.0" reads as 0.
            value = negative && result != 0 ? -result : result;
            at_ = p;
            return true;
        }
    }
    double result = 0;
    // Takes what is left, such as 19-digit whole numbers or large exponents, and starts at `at_`
    // to include the minus sign. A value out of range, such as 1e400, fails.
    const auto [end, error] = std::from_chars(at_, p, result);
    if (error != std::errc() || end != p || !std::isfinite(result))
        return fail();
    value = result == 0 ? 0.0 : result;
    at_ = p;
    return true;
}

bool JsonReader::boolean(bool& value)
{
    if (failed_)
        return false;
    skipSpace();
    const auto rest = end_ - at_;
    if (rest >= 4 && QByteArrayView(at_, 4) == "true") {
        value = true;
        at_ += 4;
        return true;
    }
    if (rest >= 5 && QByteArrayView(at_, 5) == "false") {
        value = false;
        at_ += 5;
        return true;
    }
    return fail();
}

// Accepts just the quoted 36-character form with dashes, in either letter case; 38 counts both
// quotes.
bool JsonReader::uuid(QUuid& value)
{
    if (failed_)
        return false;
    skipSpace();
    if (end_ - at_ < 38 || at_[0] != '"' || at_[37] != '"')
        return fail();
    const char* text = at_ + 1;
    quint64 parts[5] = {};
    // Where each hex group starts; the dashes sit one before, at 8, 13, 18 and 23.
    const int starts[5] = { 0, 9, 14, 19, 24 };
    const int lengths[5] = { 8, 4, 4, 4, 12 };
    for (int part = 0; part < 5; ++part) {
        if (part > 0 && text[starts[part] - 1] != '-')
            return fail();
        for (int i = starts[part]; i < starts[part] + lengths[part]; ++i) {
            const int digit = hexValue(text[i]);
            if (digit < 0)
                return fail();
            parts[part] = parts[part] << 4 | static_cast<quint64>(digit);
        }
    }
    const quint64 node = parts[4];
    // The fourth group is split into two bytes and the 48-bit last one into six, high byte first;
    // the casts drop the higher bits.
    value = QUuid(static_cast<uint>(parts[0]), static_cast<ushort>(parts[1]), static_cast<ushort>(parts[2]), static_cast<uchar>(parts[3] >> 8),
        static_cast<uchar>(parts[3]), static_cast<uchar>(node >> 40), static_cast<uchar>(node >> 32), static_cast<uchar>(node >> 24),
        static_cast<uchar>(node >> 16), static_cast<uchar>(node >> 8), static_cast<uchar>(node));
    at_ += 38;
    return true;
}

// True only when nothing failed, each container was closed and just white space is left, so "{} x"
// gives false.
bool JsonReader::atEnd()
{
    if (failed_ || !first_.empty())
        return false;
    skipSpace();
    return at_ == end_;
}

} // namespace DomainCoding
