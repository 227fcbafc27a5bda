/*
 * Holds JsonReader to the behaviour of QJsonDocument and of the shared DomainCoding functions.
 * Random numbers and strings are read both ways, and whatever the reader accepts must have the
 * same value in Qt; it may refuse more than Qt does. Fixed tables cover UUIDs, object keys and the
 * nesting limit. A last test reads URLs, writes them and reads them again, without the reader.
 */
#include "DomainCoding/JsonReader.h"
#include "DomainCoding/KeyedDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <bit>
#include <random>

using DomainCoding::JsonReader;

namespace {

// The value QJsonDocument reads from `text` as the one element of an array; none when it does
// not read it.
std::optional<QJsonValue> qtValue(const QByteArray& text)
{
    QJsonParseError error {};
    // The brackets let a bare value such as 17 parse as a document.
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &error);
    // The size check turns down texts that change the array itself: empty text gives no element,
    // and "1,2" would give two.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

// Reads `text` as the one element of an array with `read`; none when the reader fails.
template <typename T, typename Read>
std::optional<T> readElement(const QByteArray& text, Read read)
{
    const QByteArray array = "[" + text + "]";
    JsonReader in(array);
    T value {};
    // The order follows the reader's protocol: open the array, step to the element, read it, then
    // step again to meet the closing bracket. The second nextElement has to return false, so "1,2"
    // fails there, and atEnd turns down anything left over.
    if (!in.beginArray() || !in.nextElement() || !read(in, value) || in.nextElement() || !in.atEnd())
        return std::nullopt;
    return value;
}

// Builds mostly valid JSON numbers with an optional sign, fraction and exponent. A run of several
// digits may start with 0, which JSON forbids, so some texts are invalid even before the
// deliberate damage at the end.
QByteArray randomNumber(std::mt19937& random)
{
    const auto digits = [&](int most) {
        QByteArray out;
        for (int n = 1 + int(random() % unsigned(most)); n > 0; --n)
            out += char('0' + random() % 10);
        return out;
    };
    QByteArray text;
    if (random() % 3 == 0)
        text += '-';
    // One number in five is a plain 0. Of the others, a quarter may run to 25 digits, more than a
    // qint64 can hold or a double can keep exactly.
    text += random() % 5 == 0 ? QByteArray("0") : digits(random() % 4 == 0 ? 25 : 8);
    if (random() % 2)
        text += "." + digits(random() % 4 == 0 ? 25 : 6);
    if (random() % 3 == 0) {
        text += random() % 2 ? 'e' : 'E';
        if (random() % 2)
            text += random() % 2 ? '-' : '+';
        // Up to three digits allow exponents as far as 999, well past the range of a double in
        // both directions.
        text += digits(3);
    }
    // Now and then something that is not a JSON number at all.
    if (random() % 10 == 0)
        text.insert(qsizetype(random() % quint32(text.size() + 1)), "0.-eE+x"[random() % 7]);
    return text;
}

TEST(JsonReader, NumbersReadAsQJsonDocumentReadsThem)
{
    // A fixed seed, so that a failing round can be repeated.
    std::mt19937 random(11);
    int read = 0;
    for (int round = 0; round < 20000; ++round) {
        const QByteArray text = randomNumber(random);
        const auto qt = qtValue(text);
        const auto number = readElement<double>(text, [](JsonReader& in, double& v) { return in.number(v); });
        // The check runs one way: what the reader accepts, Qt must read to the same value. Texts
        // the reader refuses are not compared.
        if (number) {
            ++read;
            ASSERT_TRUE(qt && qt->isDouble()) << text.toStdString();
            // Bit for bit; QJsonDocument keeps minus zero written as a whole number as 0.
            ASSERT_EQ(std::bit_cast<quint64>(*number), std::bit_cast<quint64>(qt->toDouble())) << text.toStdString();
        }
        // The same text is read again as an integer, on its own and not from the double, and held
        // against decodeInt64 on Qt's value, so large values must agree to the last digit.
        const auto integer = readElement<qint64>(text, [](JsonReader& in, qint64& v) { return in.integer(v); });
        if (integer) {
            ASSERT_TRUE(qt) << text.toStdString();
            const auto decoded = DomainCoding::decodeInt64(*qt, {});
            ASSERT_TRUE(decoded) << text.toStdString();
            ASSERT_EQ(*integer, *decoded) << text.toStdString();
        }
    }
    // Without this floor, a reader that refused everything would pass the loop, since refusals are
    // skipped.
    EXPECT_GT(read, 15000);
}

TEST(JsonReader, StringsReadAsQJsonDocumentReadsThem)
{
    // Random bytes from an alphabet of plain text, escapes, UTF-8 (well-formed or not, with
    // surrogates, noncharacters and overlong forms) and control characters.
    const char* const pieces[] = { "a", "Z", " ", "/", "\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t", "\\u0041", "\\u00e9", "\\uFFFF",
        "\\ud83d", "\\ude00", "\\u12", "\\x", "\\", "\x01", "\t", "\x7f", "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80", "\xed\xa0\x80",
        "\xef\xbf\xbe", "\xef\xb7\x90", "\xc0\xaf", "\xe0\x80\xaf", "\xf4\x90\x80\x80", "\xc3", "\xa9", "\xff" };
    std::mt19937 random(3);
    int read = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray body;
        for (int n = int(random() % 6); n > 0; --n)
            body += pieces[random() % std::size(pieces)];
        const QByteArray text = "\"" + body + "\"";
        const auto string = readElement<QString>(text, [](JsonReader& in, QString& v) { return in.string(v); });
        if (!string)
            continue;
        ++read;
        const auto qt = qtValue(text);
        ASSERT_TRUE(qt && qt->isString()) << text.toStdString();
        ASSERT_EQ(*string, qt->toString()) << text.toStdString();
    }
    // Many bodies contain a broken piece and are refused, so the floor is lower than for numbers.
    EXPECT_GT(read, 2000);
}

TEST(JsonReader, UuidsReadAsTheSharedCodingReadsThem)
{
    // After three good forms come braces, a digit outside hexadecimal, a hyphen one place too
    // early, a missing digit, a number and null.
    const QByteArray texts[] = { "\"01234567-89AB-CDEF-0123-456789ABCDEF\"", "\"01234567-89ab-cdef-0123-456789abcdef\"",
        "\"00000000-0000-0000-0000-000000000000\"", "\"{01234567-89ab-cdef-0123-456789abcdef}\"", "\"01234567-89ab-cdef-0123-456789abcdeg\"",
        "\"0123456-789ab-cdef-0123-456789abcdef\"", "\"01234567-89ab-cdef-0123-456789abcde\"", "17", "null" };
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const auto uuid = readElement<QUuid>(text, [](JsonReader& in, QUuid& v) { return in.uuid(v); });
        const auto decoded = DomainCoding::decodeUuid(qtValue(text).value_or(QJsonValue()), {});
        // Unlike the number and string tests, this compares refusals too: the reader and
        // decodeUuid must accept exactly the same texts in this table.
        EXPECT_EQ(uuid.has_value(), decoded.has_value());
        // EXPECT_EQ does not end the test, so both values have to be checked before they are
        // dereferenced.
        if (uuid && decoded) {
            EXPECT_EQ(*uuid, *decoded);
        }
    }
    // Fresh UUIDs on each run, written without braces, must come back unchanged.
    for (int i = 0; i < 50; ++i) {
        const QUuid id = QUuid::createUuid();
        EXPECT_EQ(readElement<QUuid>("\"" + id.toString(QUuid::WithoutBraces).toUtf8() + "\"", [](JsonReader& in, QUuid& v) { return in.uuid(v); }), id);
    }
}

TEST(JsonReader, ObjectsTakeEachKnownKeyOnceAndNothingElse)
{
    struct Case {
        const char* text;
        bool read;
        unsigned seen;
    };
    const Case cases[] = {
        { R"({"a": 1, "b": true})", true, 0b11 },
        { R"({ })", true, 0 },
        { R"({"b":false})", true, 0b10 },
        { R"({"a": 1, "a": 2})", false, 0 },
        { R"({"a": 1, "c": 2})", false, 0 },
        { R"({"a": 1,})", false, 0 },
        { R"({"a" 1})", false, 0 },
        { R"({"a": 1 "b": true})", false, 0 },
        { R"({"\u0061": 1})", false, 0 },
        { R"({"a": 1})" "x", false, 0 },
        { R"({"a": 1)", false, 0 },
        { R"([])", false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonReader in(QByteArrayView(c.text, qsizetype(strlen(c.text))));
        qint64 a = 0;
        bool b = false;
        unsigned seen = 0;
        // The callback gets the key's position in the list, 0 for "a" and 1 for "b", and must read
        // the value itself. Testing atEnd afterwards is what refuses the row with a trailing x.
        const bool read = in.object({ "a", "b" }, seen, [&](unsigned key) { return key == 0 ? in.integer(a) : in.boolean(b); }) && in.atEnd();
        EXPECT_EQ(read, c.read);
        // After a failed read the mask is not compared, so nothing is promised about it.
        if (c.read) {
            EXPECT_EQ(seen, c.seen);
        }
        // For a row that should read, this also demands that QJsonDocument accepts the text; for
        // the other rows it only repeats that the reader refused.
        EXPECT_EQ(read, qtValue(c.text).has_value() && c.read);
    }

    // Nesting deeper than the reader takes fails instead of recursing on.
    QByteArray deep = QByteArray(JsonReader::MaximumDepth + 1, '[') + QByteArray(JsonReader::MaximumDepth + 1, ']');
    JsonReader in(deep);
    int depth = 0;
    // The text has one bracket more than the limit, so the loop ends because of the depth and not
    // because the brackets ran out.
    while (in.beginArray())
        ++depth;
    EXPECT_EQ(depth, JsonReader::MaximumDepth);
    // The refused bracket must leave the reader failed, so that a caller can tell it from an
    // ordinary end of nesting.
    EXPECT_TRUE(in.failed());
}

} // namespace

TEST(UrlCoding, AUrlReadBackAfterASaveEqualsTheOneRead)
{
    // Tolerant parsing keeps a raw '#' inside a fragment, which the written form escapes.
    for (const char* text : { "file:///p/a b#x##y", "file:///p/main.swift", "tolva-diff://comparison/all%20changes",
             "https://example.test/a?b=c d#e%23f", "file:///p/%E2%82%AC" }) {
        const auto read = DomainCoding::urlFromString(QString::fromUtf8(text));
        ASSERT_TRUE(read) << text;
        // The written text may differ from the original, as escapes are added, so the comparison
        // is between the two parsed URLs and not between texts.
        const auto again = DomainCoding::urlFromString(DomainCoding::encodeUrl(*read));
        ASSERT_TRUE(again) << text;
        EXPECT_EQ(*again, *read) << text;
        // Writing must also be stable: a second save gives the same text as the first, so saving
        // again changes nothing.
        EXPECT_EQ(DomainCoding::encodeUrl(*again), DomainCoding::encodeUrl(*read)) << text;
    }
}
