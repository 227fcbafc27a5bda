/*
 * Turns JSON text and values into typed C++ values, and refuses input that does not fit exactly. A
 * JsonNode pairs one value with a pointer to the node it came from, so decoding walks down through
 * operator[], optional, element and caseKey. A reader that meets the wrong kind of value throws
 * through fail, which walks the parent pointers back up to record where the value sat. At the
 * outer edge, runDecoder turns that throw into a returned error, and parseJson supplies the value
 * when the input is text. The toJson functions and caseObject make the shapes that uuid, url and
 * caseKey read back.
 */
#include "EditorDomain/JsonCoding.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace EditorDomain {

namespace {

    const char* typeName(const QJsonValue& value)
    {
        switch (value.type()) {
        case QJsonValue::Null:
            return "null";
        case QJsonValue::Bool:
            return "bool";
        case QJsonValue::Double:
            return "number";
        case QJsonValue::String:
            return "string";
        case QJsonValue::Array:
            return "array";
        case QJsonValue::Object:
            return "dictionary";
        case QJsonValue::Undefined:
            break;
        }
        return "nothing";
    }

    bool isHex(QChar c)
    {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    }

} // namespace

QString DecodingError::description() const
{
    // An error at the root has an empty path, so the message stands alone without "(at )".
    if (codingPath.isEmpty())
        return message;
    return QStringLiteral("%1 (at %2)").arg(message, codingPath.join(u'.'));
}

QStringList JsonNode::codingPath() const
{
    QStringList path;
    // Climbs from this node to the root, so each step goes in front. The root has no parent and
    // adds nothing, and a null key marks an array element. The node at key "files", element 2,
    // gives "files" and "Index 2", which description joins as "files.Index 2".
    for (const JsonNode* node = this; node && node->parent_; node = node->parent_) {
        if (node->key_)
            path.prepend(QString::fromLatin1(node->key_));
        else
            path.prepend(QStringLiteral("Index %1").arg(node->index_));
    }
    return path;
}

void JsonNode::fail(DecodingError::Kind kind, const QString& message) const
{
    throw DecodingError { kind, codingPath(), message };
}

void JsonNode::typeMismatch(const char* expected) const
{
    // Null is told apart first, so a null where a string is required reports valueNotFound and not
    // typeMismatch. As fail does not return, the second call is reached for non-null values only.
    if (value_.isNull())
        fail(DecodingError::Kind::valueNotFound, QStringLiteral("Expected %1 value but found null instead.").arg(QLatin1String(expected)));
    fail(DecodingError::Kind::typeMismatch,
        QStringLiteral("Expected to decode %1 but found %2 instead.").arg(QLatin1String(expected), QLatin1String(typeName(value_))));
}

QJsonObject JsonNode::object() const
{
    if (!value_.isObject())
        typeMismatch("Dictionary");
    return value_.toObject();
}

QJsonArray JsonNode::jsonArray() const
{
    if (!value_.isArray())
        typeMismatch("Array");
    return value_.toArray();
}

JsonNode JsonNode::operator[](const char* key) const
{
    const QJsonObject obj = object();
    // The iterator points into obj, so the local object must live until the child has taken its
    // own copy of the value.
    const auto it = obj.constFind(QLatin1String(key));
    if (it == obj.constEnd()) {
        fail(DecodingError::Kind::keyNotFound, QStringLiteral("No value associated with key \"%1\".").arg(QLatin1String(key)));
    }
    // The child keeps the key pointer and this node's address without copying either, so both must
    // outlive it. String literals meet that for the key.
    return JsonNode(it.value(), this, key, -1);
}

std::optional<JsonNode> JsonNode::optional(const char* key) const
{
    const QJsonObject obj = object();
    const auto it = obj.constFind(QLatin1String(key));
    // Only absence and null give nothing. A present value of the wrong type still yields a node
    // and fails later, when it is read.
    if (it == obj.constEnd() || it.value().isNull())
        return std::nullopt;
    return JsonNode(it.value(), this, key, -1);
}

bool JsonNode::contains(const char* key) const
{
    // Unlike optional, this also answers true for a key whose value is null.
    return object().contains(QLatin1String(key));
}

QString JsonNode::string() const
{
    if (!value_.isString())
        typeMismatch("String");
    return value_.toString();
}

qint64 JsonNode::integer() const
{
    if (!value_.isDouble())
        typeMismatch("Int");
    // The double serves only for the checks: 3.0 passes, 3.5 differs from its truncation and
    // fails, and the bounds let -2^63 in but keep 2^63 out.
    const double d = value_.toDouble();
    // Integers beyond 2^53 keep their exact value inside QJsonValue; only fractions and values
    // outside 64 bits are refused.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
        fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Parsed JSON number <%1> does not fit in Int.").arg(d));
    // Reads the stored integer, not d: 9007199254740993 would come out of the double as
    // 9007199254740992.
    return value_.toInteger();
}

double JsonNode::number() const
{
    if (!value_.isDouble())
        typeMismatch("Double");
    return value_.toDouble();
}

bool JsonNode::boolean() const
{
    if (!value_.isBool())
        typeMismatch("Bool");
    return value_.toBool();
}

QUuid JsonNode::uuid() const
{
    const QString text = string();
    // The form is checked by hand because QUuid::fromString also takes text in braces. 32 hex
    // digits and 4 dashes make 36 characters, and the loop ends at the first wrong one.
    bool wellFormed = text.size() == 36;
    for (qsizetype i = 0; wellFormed && i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        wellFormed = dash ? text[i] == u'-' : isHex(text[i]);
    }
    if (!wellFormed)
        fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Attempted to decode UUID from invalid UUID string."));
    return QUuid::fromString(text);
}

QUrl JsonNode::url() const
{
    const QString text = string();
    QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Invalid URL string."));
    return url;
}

qsizetype JsonNode::count() const
{
    return jsonArray().size();
}

JsonNode JsonNode::element(qsizetype index) const
{
    const QJsonArray array = jsonArray();
    if (index < 0 || index >= array.size())
        fail(DecodingError::Kind::valueNotFound, QStringLiteral("Unkeyed container is at end."));
    // The null key makes codingPath write the index for this node.
    return JsonNode(array.at(index), this, nullptr, index);
}

std::pair<size_t, JsonNode> JsonNode::caseKey(std::initializer_list<const char*> cases) const
{
    // Keys outside cases are ignored and do not count. With cases "a" and "b", {"x": 1, "b": {}}
    // gives index 1 and the node under "b", while {"a": {}, "b": {}} has two present and fails, as
    // does an object with neither. The names in cases must differ, since a repeated one would be
    // counted twice.
    const QJsonObject obj = object();
    std::optional<size_t> found;
    size_t present = 0;
    size_t index = 0;
    for (const char* name : cases) {
        if (obj.contains(QLatin1String(name))) {
            ++present;
            found = index;
        }
        ++index;
    }
    if (present != 1)
        fail(DecodingError::Kind::typeMismatch, QString::fromUtf16(kInvalidCaseKeyCountMessage));
    return { *found, (*this)[cases.begin()[*found]] };
}

// Overloads cannot differ by return type alone, so the empty type_identity argument is what lets
// as<T>() choose the reader.
QString fromJson(const JsonNode& node, std::type_identity<QString>)
{
    return node.string();
}

qint64 fromJson(const JsonNode& node, std::type_identity<qint64>)
{
    return node.integer();
}

double fromJson(const JsonNode& node, std::type_identity<double>)
{
    return node.number();
}

bool fromJson(const JsonNode& node, std::type_identity<bool>)
{
    return node.boolean();
}

QUuid fromJson(const JsonNode& node, std::type_identity<QUuid>)
{
    return node.uuid();
}

QUrl fromJson(const JsonNode& node, std::type_identity<QUrl>)
{
    return node.url();
}

QString uuidString(const QUuid& uuid)
{
    // QUuid writes lower-case digits, hence toUpper.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QJsonValue toJson(const QUuid& uuid)
{
    return QJsonValue(uuidString(uuid));
}

QJsonValue toJson(const QUrl& url)
{
    return QJsonValue(url.toString(QUrl::FullyEncoded));
}

QJsonObject caseObject(const char* caseName, const QJsonObject& payload)
{
    QJsonObject object;
    object.insert(QLatin1String(caseName), payload);
    return object;
}

namespace detail {

    std::optional<DecodingError> runDecoder(const std::function<void()>& decoder)
    {
        // Only DecodingError becomes a result; an exception of another type passes through to the
        // caller.
        try {
            decoder();
        } catch (const DecodingError& error) {
            return error;
        }
        return std::nullopt;
    }

    Decoded<QJsonValue> parseJson(const QByteArray& data)
    {
        // QJsonDocument reads only arrays and objects at the top; wrapping the text in an array
        // lets a bare string or number through while any stray text still breaks the parse.
        QJsonParseError error {};
        // The size test catches what the wrapping would let through: the text 1,2 becomes an array
        // of two, and empty text an array of none. Both are refused.
        const QJsonDocument document = QJsonDocument::fromJson("[" + data + "]", &error);
        if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
            return std::unexpected(DecodingError { DecodingError::Kind::dataCorrupted, {}, QStringLiteral("The given data was not valid JSON.") });
        return document.array().at(0);
    }

} // namespace detail

} // namespace EditorDomain
