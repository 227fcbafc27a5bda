/*
 * Checks the JSON form of message metadata in both directions: values are written and read back
 * for equality, and malformed objects must fail with a precise error kind and the path to the
 * offending key. The fixed identifiers and timestamp below are shared by the tests. Identifiers
 * are written as nested objects, so their errors can have a path two keys deep.
 */
#include "AppMessagingDomain/AppMessageMetadata.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace AppMessagingDomain {
namespace {

using DomainCoding::DecodingError;

const QUuid first = QUuid::fromString(QStringLiteral("6f1c3a2e-8d4b-4f0a-9c1e-2b3d4e5f6a7b"));
const QUuid second = QUuid::fromString(QStringLiteral("A0B1C2D3-E4F5-4607-8899-AABBCCDDEEFF"));
// The 250 milliseconds make the round trip fail if the written timestamp loses its fraction.
const QDateTime noon = QDateTime(QDate(2025, 3, 1), QTime(12, 0, 0, 250), Qt::UTC);

// Text that is not a JSON object comes back as an empty object, so a typing error in a test row
// looks like missing keys.
QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

TEST(AppMessageMetadata, RoundTripsWithAndWithoutACorrelation)
{
    const AppMessageMetadata plain(AppMessageID(first), AppMessageSource::unknown(), noon);
    const QJsonObject written = plain.toJson();
    // Only id, source and timestamp are written: a missing correlation is left out, not stored as
    // null.
    EXPECT_EQ(written.size(), 3);
    // The identifier was given in lower case but is written in upper case and without braces.
    EXPECT_EQ(written.value("id").toObject(), parse(R"({"rawValue":"6F1C3A2E-8D4B-4F0A-9C1E-2B3D4E5F6A7B"})"));
    EXPECT_EQ(written.value("source").toString(), "unknown");
    EXPECT_EQ(AppMessageMetadata::fromJson(written), plain);

    QJsonObject withNull = written;
    // On reading, an explicit null means the same as a missing correlation.
    withNull.insert("correlationID", QJsonValue::Null);
    EXPECT_EQ(AppMessageMetadata::fromJson(withNull), plain);

    const AppMessageMetadata answer(AppMessageID(second), AppMessageSource(QStringLiteral("menu")), noon, AppMessageID(first));
    EXPECT_EQ(AppMessageMetadata::fromJson(answer.toJson()), answer);
    EXPECT_NE(answer, plain);
    EXPECT_NE(plain, AppMessageMetadata(AppMessageID(first), AppMessageSource::unknown(), noon.addMSecs(1)));
    EXPECT_EQ(AppMessageSource::unknown(), AppMessageSource(QStringLiteral("unknown")));
}

TEST(AppMessageMetadata, MalformedFormsAreErrorsWithTheirPath)
{
    struct Case {
        const char* json;
        DecodingError::Kind kind;
        QStringList path;
    };
    // Each row breaks one thing. An id given as a bare string is a typeMismatch at "id", while a
    // bad string inside it is dataCorrupted at "id", "rawValue". The correlation is optional, but
    // once present it must be complete, so an empty object fails.
    const Case cases[] = {
        { R"({"source":"a","timestamp":"2025-03-01T12:00:00.250Z"})", DecodingError::Kind::keyNotFound, { "id" } },
        { R"({"id":"6F1C3A2E-8D4B-4F0A-9C1E-2B3D4E5F6A7B","source":"a","timestamp":"2025-03-01T12:00:00Z"})",
            DecodingError::Kind::typeMismatch, { "id" } },
        { R"({"id":{"rawValue":"not a uuid"},"source":"a","timestamp":"2025-03-01T12:00:00Z"})",
            DecodingError::Kind::dataCorrupted, { "id", "rawValue" } },
        { R"({"id":{"rawValue":"6F1C3A2E-8D4B-4F0A-9C1E-2B3D4E5F6A7B"},"source":null,"timestamp":"2025-03-01T12:00:00Z"})",
            DecodingError::Kind::valueNotFound, { "source" } },
        { R"({"id":{"rawValue":"6F1C3A2E-8D4B-4F0A-9C1E-2B3D4E5F6A7B"},"source":"a"})", DecodingError::Kind::keyNotFound,
            { "timestamp" } },
        { R"({"id":{"rawValue":"6F1C3A2E-8D4B-4F0A-9C1E-2B3D4E5F6A7B"},"source":"a","timestamp":"yesterday"})",
            DecodingError::Kind::dataCorrupted, { "timestamp" } },
        { R"({"id":{"rawValue":"6F1C3A2E-8D4B-4F0A-9C1E-2B3D4E5F6A7B"},"source":"a","timestamp":"2025-03-01T12:00:00Z","correlationID":{}})",
            DecodingError::Kind::keyNotFound, { "correlationID", "rawValue" } },
    };
    for (const Case& c : cases) {
        const auto decoded = AppMessageMetadata::fromJson(parse(c.json));
        // Reading error() below is valid only after a failed decode.
        ASSERT_FALSE(decoded) << c.json;
        EXPECT_EQ(decoded.error().kind, c.kind) << c.json;
        EXPECT_EQ(decoded.error().codingPath, c.path) << c.json;
    }
    // An identifier in lower case reads as the same identifier.
    EXPECT_EQ(AppMessageID::fromJson(parse(R"({"rawValue":"a0b1c2d3-e4f5-4607-8899-aabbccddeeff"})")), AppMessageID(second));
}

} // namespace
} // namespace AppMessagingDomain
