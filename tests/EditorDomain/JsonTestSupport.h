#pragma once

#include "DomainCoding/KeyedDecoder.h"
#include "DomainCoding/RawValues.h"
#include "EditorDomain/EditorDecoration.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <ostream>

namespace EditorDomainTest {

using DomainCoding::allCases;
using DomainCoding::DecodingError;
using DomainCoding::fromRawValue;
using DomainCoding::rawValue;
using EditorDomain::rawValue;

template <typename T>
concept StringRawEnum = std::is_enum_v<T> && requires { DomainCoding::RawValues<T>::cases; };

// Parses JSON text of any top-level value (a bare string or number too); none when it is not JSON.
inline std::optional<QJsonValue> parse(const QByteArray& text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

// A test fixture that does not parse is a test bug.
inline QJsonValue json(const char* text)
{
    auto value = parse(QByteArray(text));
    EXPECT_TRUE(value.has_value()) << "fixture is not JSON: " << text;
    return value.value_or(QJsonValue());
}

// Reads a T from the top of a document: an enumeration by its raw value, anything else by its
// own reader.
template <typename T>
DomainCoding::Decoded<T> decodeJson(const QJsonValue& value)
{
    if constexpr (StringRawEnum<T>)
        return DomainCoding::decodeRawValue<T>(value, {});
    else if constexpr (std::is_same_v<T, EditorDomain::EditorDecorationLayer>)
        return EditorDomain::decodeEditorDecorationLayer(value, {});
    else
        return T::fromJson(value, {});
}

template <typename T>
QJsonValue encodeJson(const T& value)
{
    if constexpr (StringRawEnum<T>)
        return DomainCoding::rawValue(value);
    else
        return toJson(value);
}

template <typename T>
DomainCoding::Decoded<T> decodeJson(const QByteArray& text)
{
    auto value = parse(text);
    if (!value)
        return std::unexpected(DecodingError::dataCorrupted({}, QStringLiteral("The given data was not valid JSON.")));
    return decodeJson<T>(*value);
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
    DecodingError::Kind kind;
    const char* path;    // coding path joined with "."
    const char* message; // a fragment the message must contain
};

template <typename T>
void expectDecodingFails(const BrokenInput& input)
{
    SCOPED_TRACE(input.json);
    auto result = decodeJson<T>(QByteArray(input.json));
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
    const QJsonValue encoded = encodeJson(value);
    EXPECT_EQ(compact(encoded), compact(json(expectedJson)));
    auto decoded = decodeJson<T>(encoded);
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
