#pragma once

#include "EditorDomain/JsonCoding.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <ostream>

namespace EditorDomainTest {

// Parses JSON text (any top-level value); a test fixture that does not parse is a test bug.
inline QJsonValue json(const char* text)
{
    auto value = EditorDomain::detail::parseJson(QByteArray(text));
    EXPECT_TRUE(value.has_value()) << "fixture is not JSON: " << text;
    return value.value_or(QJsonValue());
}

inline std::string compact(const QJsonValue& value)
{
    QJsonDocument document(QJsonArray { value });
    QByteArray text = document.toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2).toStdString();
}

// A broken input and what reading it must report.
struct BrokenInput {
    const char* json;
    EditorDomain::DecodingError::Kind kind;
    const char* path;    // coding path joined with "."
    const char* message; // a fragment the message must contain
};

template <typename T>
void expectDecodingFails(const BrokenInput& input)
{
    SCOPED_TRACE(input.json);
    auto result = EditorDomain::decodeJson<T>(QByteArray(input.json));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, input.kind) << result.error().description().toStdString();
    EXPECT_EQ(result.error().codingPath.join(u'.').toStdString(), input.path);
    EXPECT_TRUE(result.error().message.contains(QString::fromUtf8(input.message))) << result.error().message.toStdString();
}

// Encodes, checks the JSON text, decodes and checks the value comes back equal.
template <typename T>
void expectRoundTrip(const T& value, const char* expectedJson)
{
    SCOPED_TRACE(expectedJson);
    const QJsonValue encoded = toJson(value);
    EXPECT_EQ(compact(encoded), compact(json(expectedJson)));
    auto decoded = EditorDomain::decodeJson<T>(encoded);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().description().toStdString();
    EXPECT_TRUE(*decoded == value);
}

} // namespace EditorDomainTest

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
