#pragma once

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

// Why a JSON value could not be read, and where it sat. Decoding never yields a partial value.
struct DecodingError {
    enum class Kind {
        typeMismatch,  // a value of another JSON type, or an object that is not exactly one enum case
        keyNotFound,   // a required key is missing
        valueNotFound, // a required value is null
        dataCorrupted, // the text is not JSON, or a value is out of its type's domain
    };
    Kind kind = Kind::dataCorrupted;
    QStringList codingPath; // object keys, and "Index n" for array elements, from the root down
    QString message;

    // The message followed by the coding path, for logs.
    QString description() const;
    bool operator==(const DecodingError&) const = default;
};

template <typename T>
using Decoded = std::expected<T, DecodingError>;

// The message of an enumeration with payloads whose object does not hold exactly one case key.
inline constexpr char16_t kInvalidCaseKeyCountMessage[] = u"Invalid number of keys found, expected one.";

// A JSON value being read, together with the path that led to it. Nodes borrow their parent for
// the path, so a child never outlives the node it came from; decoders use them on the stack only.
// The reading functions throw DecodingError; `decodeJson` below is the boundary that catches it.
class JsonNode {
public:
    explicit JsonNode(const QJsonValue& value) : value_(value) {}

    const QJsonValue& value() const { return value_; }
    QStringList codingPath() const;

    // Object access. A required key that is missing fails with keyNotFound; an optional key that is
    // missing or null gives nothing.
    JsonNode operator[](const char* key) const;
    std::optional<JsonNode> optional(const char* key) const;
    bool contains(const char* key) const;
    // Fails unless the value is an object (for payloads with no fields).
    void expectObject() const { object(); }

    QString string() const;
    qint64 integer() const;
    double number() const;
    bool boolean() const;
    QUuid uuid() const; // the 36-character form, either case
    QUrl url() const;   // an absolute or relative URL in strict form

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
    std::optional<T> optionalAs(const char* key) const
    {
        if (auto child = optional(key))
            return child->as<T>();
        return std::nullopt;
    }

    // An enumeration with payloads: the object must hold exactly one of the case keys; answers
    // its index in `cases` and the nested node.
    std::pair<size_t, JsonNode> caseKey(std::initializer_list<const char*> cases) const;

    [[noreturn]] void fail(DecodingError::Kind kind, const QString& message) const;

private:
    JsonNode(const QJsonValue& value, const JsonNode* parent, const char* key, qsizetype index)
        : value_(value), parent_(parent), key_(key), index_(index)
    {
    }
    QJsonObject object() const;
    QJsonArray jsonArray() const;
    [[noreturn]] void typeMismatch(const char* expected) const;

    QJsonValue value_;
    const JsonNode* parent_ = nullptr;
    const char* key_ = nullptr;
    qsizetype index_ = -1;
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
