#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"
#include "DomainCoding/KeyedDecoder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <expected>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace EditorDomain {

// Decoding fails with the domain modules' one error type: the kind of fault, the coding path
// (object keys, and "Index n" for array elements, ending with a missing key) and a message.
// Decoding never yields a partial value.
using DecodingError = DomainCoding::DecodingError;
template <typename T>
using Decoded = DomainCoding::Decoded<T>;

// The message of an enumeration with payloads whose object does not hold exactly one case key.
inline constexpr char16_t kInvalidCaseKeyCountMessage[] = u"Invalid number of keys found, expected one.";

// A JSON value being read, together with the path that led to it (the domain modules' chain of
// path frames, so a sound document builds no list of keys). A child's frame points into its
// parent, so a child never outlives the node it came from; decoders use them on the stack only.
// Keys are literals (u"id"), viewed, not copied.
// The reading functions throw DecodingError; `decodeJson` below is the boundary that catches it.
class JsonNode {
public:
    explicit JsonNode(const QJsonValue& value) : value_(value) {}

    const QJsonValue& value() const { return value_; }
    QStringList codingPath() const { return path_.toList(); }

    // Object access. A required key that is missing fails with keyNotFound; an optional key that is
    // missing or null gives nothing.
    JsonNode operator[](QStringView key) const;
    std::optional<JsonNode> optional(QStringView key) const;
    bool contains(QStringView key) const;
    // Fails unless the value is an object (for payloads with no fields).
    void expectObject() const { object(); }

    QString string() const;
    qint64 integer() const;
    double number() const;
    bool boolean() const;
    QUuid uuid() const; // the 36-character form, either case
    QUrl url() const;

    // The value read by one of the domain modules' readers, its error placed at this node.
    template <typename T>
    T read(Decoded<T> (*reader)(const QJsonValue&, const DomainCoding::CodingPath&)) const
    {
        Decoded<T> result = reader(value_, DomainCoding::CodingPath());
        if (!result)
            raise(std::move(result.error()));
        return std::move(*result);
    }

    // Array access.
    qsizetype count() const;
    JsonNode element(qsizetype index) const;

    template <typename T>
    T as() const;
    template <typename T>
    std::vector<T> array() const
    {
        const qsizetype n = count();
        std::vector<T> result;
        result.reserve(static_cast<size_t>(n));
        for (qsizetype i = 0; i < n; ++i)
            result.push_back(element(i).as<T>());
        return result;
    }
    template <typename T>
    std::optional<T> optionalAs(QStringView key) const
    {
        if (auto child = optional(key))
            return child->as<T>();
        return std::nullopt;
    }

    // An enumeration with payloads: the object must hold exactly one of the case keys; answers
    // its index in `cases` and the nested node.
    std::pair<size_t, JsonNode> caseKey(std::initializer_list<QStringView> cases) const;

    [[noreturn]] void fail(DecodingError::Kind kind, const QString& message) const;
    // Throws an error found below this node, its path made whole.
    [[noreturn]] void raise(DecodingError error) const;

private:
    JsonNode(const QJsonValue& value, DomainCoding::CodingPath path) : value_(value), path_(path) { }
    QJsonObject object() const;
    QJsonArray jsonArray() const;
    [[noreturn]] void typeMismatch(QStringView expected) const;

    QJsonValue value_;
    DomainCoding::CodingPath path_;
};

// Readers of the plain JSON scalars, found by `JsonNode::as`.
QString fromJson(const JsonNode& node, std::type_identity<QString>);
qint64 fromJson(const JsonNode& node, std::type_identity<qint64>);
double fromJson(const JsonNode& node, std::type_identity<double>);
bool fromJson(const JsonNode& node, std::type_identity<bool>);
QUuid fromJson(const JsonNode& node, std::type_identity<QUuid>);
QUrl fromJson(const JsonNode& node, std::type_identity<QUrl>);

template <typename T>
T JsonNode::as() const
{
    return fromJson(*this, std::type_identity<T> {});
}

// Writers shared by the value types.
QString uuidString(const QUuid& uuid); // canonical, upper case, no braces
QJsonValue toJson(const QUuid& uuid);
QJsonValue toJson(const QUrl& url);

template <typename T>
QJsonArray toJsonArray(const std::vector<T>& values)
{
    QJsonArray array;
    for (const T& value : values)
        array.append(toJson(value));
    return array;
}

// An enumeration case with payload: {"case": payload}.
QJsonObject caseObject(const char* caseName, const QJsonObject& payload);

namespace detail {
    // Runs a decoder and catches its failure, so no exception leaves the module.
    std::optional<DecodingError> runDecoder(const std::function<void()>& decoder);
    // Parses JSON text of any top-level value (a bare string included).
    Decoded<QJsonValue> parseJson(const QByteArray& data);
}

// Reads a value of type T from JSON; the error says what and where when it cannot.
template <typename T>
Decoded<T> decodeJson(const QJsonValue& json)
{
    std::optional<T> result;
    if (auto error = detail::runDecoder([&] { result.emplace(JsonNode(json).as<T>()); }))
        return std::unexpected(std::move(*error));
    return std::move(*result);
}

template <typename T>
Decoded<T> decodeJson(const QByteArray& data)
{
    auto json = detail::parseJson(data);
    if (!json)
        return std::unexpected(json.error());
    return decodeJson<T>(*json);
}

} // namespace EditorDomain
