#include "EditorDomain/JsonCoding.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace EditorDomain {

namespace {

    bool isHex(QChar c)
    {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    }

} // namespace

void JsonNode::fail(DecodingError::Kind kind, const QString& message) const
{
    throw DecodingError { kind, codingPath(), message };
}

void JsonNode::raise(DecodingError error) const
{
    error.codingPath = codingPath() + error.codingPath;
    throw std::move(error);
}

void JsonNode::typeMismatch(QStringView expected) const
{
    if (value_.isNull())
        throw DecodingError::valueNotFound(codingPath(), expected);
    throw DecodingError::typeMismatch(codingPath(), expected, value_);
}

QJsonObject JsonNode::object() const
{
    if (!value_.isObject())
        typeMismatch(u"Dictionary");
    return value_.toObject();
}

QJsonArray JsonNode::jsonArray() const
{
    if (!value_.isArray())
        typeMismatch(u"Array");
    return value_.toArray();
}

JsonNode JsonNode::operator[](QStringView key) const
{
    const QJsonObject obj = object();
    const auto it = obj.constFind(key);
    if (it == obj.constEnd())
        throw DecodingError::keyNotFound(codingPath() << key.toString());
    return JsonNode(it.value(), DomainCoding::CodingPath(path_, key));
}

std::optional<JsonNode> JsonNode::optional(QStringView key) const
{
    const QJsonObject obj = object();
    const auto it = obj.constFind(key);
    if (it == obj.constEnd() || it.value().isNull())
        return std::nullopt;
    return JsonNode(it.value(), DomainCoding::CodingPath(path_, key));
}

bool JsonNode::contains(QStringView key) const
{
    return object().contains(key);
}

QString JsonNode::string() const
{
    return read<QString>(&DomainCoding::decodeString);
}

qint64 JsonNode::integer() const
{
    if (!value_.isDouble())
        typeMismatch(u"Int");
    const double d = value_.toDouble();
    // Integers beyond 2^53 keep their exact value inside QJsonValue; only fractions and values
    // outside 64 bits are refused.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
        fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Parsed JSON number <%1> does not fit in Int.").arg(d));
    return value_.toInteger();
}

double JsonNode::number() const
{
    return read<double>(&DomainCoding::decodeDouble);
}

bool JsonNode::boolean() const
{
    return read<bool>(&DomainCoding::decodeBool);
}

QUuid JsonNode::uuid() const
{
    const QString text = string();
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
    return read<QUrl>(&DomainCoding::decodeUrl);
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
    return JsonNode(array.at(index), DomainCoding::CodingPath(path_, index));
}

std::pair<size_t, JsonNode> JsonNode::caseKey(std::initializer_list<QStringView> cases) const
{
    const QJsonObject obj = object();
    std::optional<size_t> found;
    size_t present = 0;
    size_t index = 0;
    for (const QStringView name : cases) {
        if (obj.contains(name)) {
            ++present;
            found = index;
        }
        ++index;
    }
    if (present != 1)
        fail(DecodingError::Kind::typeMismatch, QString::fromUtf16(kInvalidCaseKeyCountMessage));
    return { *found, (*this)[cases.begin()[*found]] };
}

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
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QJsonValue toJson(const QUuid& uuid)
{
    return QJsonValue(uuidString(uuid));
}

QJsonValue toJson(const QUrl& url)
{
    return QJsonValue(DomainCoding::encodeUrl(url));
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
        try {
            decoder();
        } catch (const DecodingError& error) {
            return error;
        }
        return std::nullopt;
    }

    Decoded<QJsonValue> parseJson(const QByteArray& data)
    {
        const auto invalid = [] {
            return std::unexpected(DecodingError::dataCorrupted({}, QStringLiteral("The given data was not valid JSON.")));
        };
        // QJsonDocument reads only arrays and objects at the top; any other value (a bare string)
        // is read wrapped in an array, where stray text still breaks the parse.
        qsizetype first = 0;
        while (first < data.size() && (data[first] == ' ' || data[first] == '\t' || data[first] == '\n' || data[first] == '\r'))
            ++first;
        const bool container = first < data.size() && (data[first] == '{' || data[first] == '[');
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(container ? data : "[" + data + "]", &error);
        if (error.error != QJsonParseError::NoError)
            return invalid();
        if (container)
            return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        if (!document.isArray() || document.array().size() != 1)
            return invalid();
        return document.array().at(0);
    }

} // namespace detail

} // namespace EditorDomain
