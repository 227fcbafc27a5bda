/*
 * Holds the streaming writer to byte-for-byte agreement with Qt's own JSON output. Single scalars
 * go through bothForms, which wraps the value in an array on both sides and returns the expected
 * and written bytes. Nested documents come from RandomDocument, which streams into the writer
 * while it builds the same value for QJsonDocument. Both paths end in take(), called once the
 * outermost container is closed.
 */
#include "DomainCoding/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using DomainCoding::JsonWriter;

namespace {

using Style = JsonWriter::Style;

QJsonDocument::JsonFormat formatOf(Style style)
{
    return style == Style::indented ? QJsonDocument::Indented : QJsonDocument::Compact;
}

// What QJsonDocument writes for `value` inside a one-element array, and what the writer writes
// for the same; the shared wrapping keeps scalars comparable.
std::pair<QByteArray, QByteArray> bothForms(const QJsonValue& value, Style style, const std::function<void(JsonWriter&)>& write)
{
    const QByteArray expected = QJsonDocument(QJsonArray { value }).toJson(formatOf(style));
    JsonWriter writer(style);
    writer.beginArray();
    write(writer);
    writer.endArray();
    return { expected, writer.take() };
}

TEST(JsonWriter, EveryUtf16UnitIsWrittenAsQtWritesIt)
{
    // The counter is wider than 16 bits so that it can reach 0x10000 and end the loop; a char16_t
    // would wrap from 0xFFFF to 0 and run forever.
    for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
        // With a letter on both sides, a surrogate such as 0xD800 can never form a pair, so this
        // loop covers lone surrogates only and leaves pairs to the list below.
        const QString text = QStringLiteral("a") + QChar(char16_t(unit)) + QStringLiteral("b");
        const auto [expected, written] = bothForms(text, Style::compact, [&](JsonWriter& w) { w.string(text); });
        ASSERT_EQ(written, expected) << "unit " << std::hex << unsigned(unit);
    }
    // Pairs, reversed pairs, a high surrogate at the end and one before a plain character.
    const QString tricky[] = {
        QString::fromUtf16(u"\U0001F600x\U00010000"),
        QString(QChar(0xDC00)) + QChar(0xD800),
        QStringLiteral("x") + QChar(0xD83D),
        QString(QChar(0xD83D)) + QStringLiteral("x"),
        QString(QChar(0xD83D)) + QChar(0xD83D) + QChar(0xDE00),
    };
    for (const QString& text : tricky) {
        for (const Style style : { Style::compact, Style::indented }) {
            const auto [expected, written] = bothForms(text, style, [&](JsonWriter& w) { w.string(text); });
            EXPECT_EQ(written, expected);
        }
    }
}

TEST(JsonWriter, NumbersTakeQJsonValueForms)
{
    constexpr double Exact = 9007199254740992.0; // 2^53
    // Exact + 2 is the next double after 2^53, since Exact + 1 has no double of its own. Qt writes
    // NaN and the infinities as null, so the writer has to do so too.
    const double doubles[] = { 0.0, -0.0, 0.1, -1.5, 17.5, 512.25, 1e21, 1e-7, 123456789.0, 100000.0, Exact - 1, Exact, -Exact, -(Exact - 1),
        Exact + 2, 1e300, 5e-324, -1e16, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity() };
    for (const double number : doubles) {
        const auto [expected, written] = bothForms(number, Style::compact, [&](JsonWriter& w) { w.number(number); });
        EXPECT_EQ(written, expected) << number;
    }
    // Values beyond 2^53 show whether the digits survive: taken through a double, the maximum
    // 9223372036854775807 would round to 9223372036854775808.
    const qint64 integers[] = { 0, -1, 42, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), qint64(1) << 60 };
    for (const qint64 number : integers) {
        const auto [expected, written] = bothForms(QJsonValue(number), Style::compact, [&](JsonWriter& w) { w.integer(number); });
        EXPECT_EQ(written, expected) << number;
    }
}

TEST(JsonWriter, UuidsAndUrlsAsTheSharedCodingWritesThem)
{
    const QUuid ids[] = { QUuid(), QUuid::fromString(u"01234567-89ab-cdef-0123-456789abcdef"), QUuid::createUuid() };
    for (const QUuid& id : ids) {
        // The expected form is upper case without braces, whereas QUuid gives lower case by
        // default; the second id has hex letters that make the difference visible.
        const QString text = id.toString(QUuid::WithoutBraces).toUpper();
        const auto [expected, written] = bothForms(text, Style::compact, [&](JsonWriter& w) { w.uuid(id); });
        EXPECT_EQ(written, expected);
    }
    // Space, accent and quotes are percent-encoded before JSON escaping is reached: the space
    // becomes %20, the accented letter %C3%A9 and a quote %22.
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/p/a b/\u00e9 \"q\".md"));
    const auto [expected, written] = bothForms(url.toString(QUrl::FullyEncoded), Style::compact, [&](JsonWriter& w) { w.url(url); });
    EXPECT_EQ(written, expected);
}

// Random documents of nested objects and arrays (empty ones included) with every kind of scalar,
// built as a QJsonValue and written alongside.
class RandomDocument {
public:
    explicit RandomDocument(unsigned seed) : random_(seed) { }

    // Each branch must hand the writer exactly the value it returns, or the two forms drift apart.
    // From depth 4 on only the six scalar kinds are drawn, which ends the recursion: containers
    // occur at depths 0 to 3.
    QJsonValue make(JsonWriter& writer, int depth)
    {
        const int kind = int(random_() % (depth >= 4 ? 6 : 8));
        switch (kind) {
        case 0: {
            const bool flag = random_() % 2;
            writer.boolean(flag);
            return flag;
        }
        case 1: {
            // Numerators from -10000 to 10000 over divisors 1 to 8 give whole numbers as well as
            // endless fractions such as 1/3, which need all their digits.
            const double number = double(int(random_() % 20001) - 10000) / double(1 + random_() % 8);
            writer.number(number);
            return number;
        }
        case 2: {
            // The difference of two 32-bit draws can be negative or too large for a 32-bit int.
            const qint64 number = qint64(random_()) - qint64(random_());
            writer.integer(number);
            return number;
        }
        case 3: {
            QString text;
            for (unsigned n = random_() % 6; n > 0; --n)
                text += QChar(char16_t(random_() % 3 == 0 ? random_() % 0x3000 : 0x20 + random_() % 0x60));
            writer.string(text);
            return text;
        }
        case 4:
            writer.null();
            return QJsonValue(QJsonValue::Null);
        case 5:
            writer.string(QLatin1StringView("latin"));
            return QStringLiteral("latin");
        case 6: {
            QJsonArray array;
            writer.beginArray();
            for (unsigned n = random_() % 4; n > 0; --n)
                array.append(make(writer, depth + 1));
            writer.endArray();
            return array;
        }
        default: {
            // QJsonObject keeps its keys sorted, so this list has to stay in ascending order for
            // the streamed members to match.
            static const char* const keys[] = { "_0", "a", "abc", "b", "bufferID", "id", "isPinned", "z" };
            QJsonObject object;
            writer.beginObject();
            for (const char* key : keys) {
                if (random_() % 3)
                    continue;
                // The key goes out first because the nested make call writes its value straight
                // away.
                writer.key(QLatin1StringView(key));
                object.insert(QLatin1StringView(key), make(writer, depth + 1));
            }
            writer.endObject();
            return object;
        }
        }
    }

private:
    std::mt19937 random_;
};

TEST(JsonWriter, RandomDocumentsMatchQJsonDocumentInBothStyles)
{
    for (unsigned seed = 0; seed < 300; ++seed) {
        for (const Style style : { Style::compact, Style::indented }) {
            // A new generator with the same seed for each style replays the same draws, so both
            // styles are tested on the same document.
            RandomDocument generator(seed);
            JsonWriter writer(style);
            // A QJsonDocument holds an array or an object at the top, so a scalar drawn at depth 0
            // needs this wrapping.
            writer.beginObject();
            writer.key(QLatin1StringView("root"));
            const QJsonValue value = generator.make(writer, 0);
            writer.endObject();
            const QByteArray expected = QJsonDocument(QJsonObject { { QStringLiteral("root"), value } }).toJson(formatOf(style));
            ASSERT_EQ(writer.take(), expected) << "seed " << seed;
        }
    }
}

} // namespace
