#include "DomainCoding/KeyedDecoder.h"

namespace DomainCoding {

namespace {

// A scalar of one JSON type: null is a missing value, another type a mismatch.
template <typename T, typename Read>
Decoded<T> decodeScalar(const QJsonValue& value, const QStringList& codingPath, QJsonValue::Type type, QStringView typeName,
    Read read)
{
    if (value.isNull())
        return std::unexpected(DecodingError::valueNotFound(codingPath, typeName));
    if (value.type() != type)
        return std::unexpected(DecodingError::typeMismatch(codingPath, typeName, value));
    return read(value);
}

} // namespace

Decoded<QString> decodeString(const QJsonValue& value, const QStringList& codingPath)
{
    return decodeScalar<QString>(value, codingPath, QJsonValue::String, u"String", [](const QJsonValue& v) { return v.toString(); });
}

Decoded<bool> decodeBool(const QJsonValue& value, const QStringList& codingPath)
{
    return decodeScalar<bool>(value, codingPath, QJsonValue::Bool, u"Bool", [](const QJsonValue& v) { return v.toBool(); });
}

Decoded<double> decodeDouble(const QJsonValue& value, const QStringList& codingPath)
{
    return decodeScalar<double>(value, codingPath, QJsonValue::Double, u"Double", [](const QJsonValue& v) { return v.toDouble(); });
}

Decoded<QUrl> decodeUrl(const QJsonValue& value, const QStringList& codingPath)
{
    auto text = decodeString(value, codingPath);
    if (!text)
        return std::unexpected(text.error());
    QUrl url(*text, QUrl::TolerantMode);
    if (text->isEmpty() || !url.isValid())
        return std::unexpected(DecodingError::dataCorrupted(codingPath, QStringLiteral("Invalid URL string.")));
    return url;
}

QString encodeUrl(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

KeyedDecoder::KeyedDecoder(const QJsonValue& value, QStringList codingPath)
    : codingPath_(std::move(codingPath))
{
    if (value.isNull())
        error_ = DecodingError::valueNotFound(codingPath_, u"Dictionary");
    else if (!value.isObject())
        error_ = DecodingError::typeMismatch(codingPath_, u"Dictionary", value);
    else
        object_ = value.toObject();
}

QStringList KeyedDecoder::pathFor(QStringView key) const
{
    QStringList path = codingPath_;
    path.append(key.toString());
    return path;
}

void KeyedDecoder::fail(DecodingError error)
{
    if (!error_)
        error_ = std::move(error);
}

} // namespace DomainCoding
