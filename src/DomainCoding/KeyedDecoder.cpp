#include "DomainCoding/KeyedDecoder.h"


namespace DomainCoding {

namespace {

// A scalar of one JSON type: null is a missing value, another type a mismatch.
template <typename T, typename Read>
Decoded<T> decodeScalar(const QJsonValue& value, const CodingPath& codingPath, QJsonValue::Type type, QStringView typeName,
    Read read)
{
    if (value.isNull())
        return std::unexpected(DecodingError::valueNotFound(codingPath.toList(), typeName));
    if (value.type() != type)
        return std::unexpected(DecodingError::typeMismatch(codingPath.toList(), typeName, value));
    return read(value);
}

} // namespace

Decoded<QString> decodeString(const QJsonValue& value, const CodingPath& codingPath)
{
    return decodeScalar<QString>(value, codingPath, QJsonValue::String, u"String", [](const QJsonValue& v) { return v.toString(); });
}

Decoded<bool> decodeBool(const QJsonValue& value, const CodingPath& codingPath)
{
    return decodeScalar<bool>(value, codingPath, QJsonValue::Bool, u"Bool", [](const QJsonValue& v) { return v.toBool(); });
}

Decoded<double> decodeDouble(const QJsonValue& value, const CodingPath& codingPath)
{
    return decodeScalar<double>(value, codingPath, QJsonValue::Double, u"Double", [](const QJsonValue& v) { return v.toDouble(); });
}

Decoded<qint64> decodeInt64(const QJsonValue& value, const CodingPath& codingPath)
{
    auto number = decodeDouble(value, codingPath);
    if (!number)
        return std::unexpected(number.error());
    // Whole numbers keep every digit (a double would round past 2^53); two defaults tell a
    // fraction or an out-of-range number apart from a real 0 or 1.
    const qint64 whole = value.toInteger(0);
    if (whole != value.toInteger(1)) {
        return std::unexpected(DecodingError::dataCorrupted(codingPath.toList(),
            QStringLiteral("Parsed JSON number <%1> does not fit in Int.").arg(*number)));
    }
    return whole;
}

Decoded<QUrl> decodeUrl(const QJsonValue& value, const CodingPath& codingPath)
{
    auto text = decodeString(value, codingPath);
    if (!text)
        return std::unexpected(text.error());
    QUrl url(*text, QUrl::TolerantMode);
    if (text->isEmpty() || !url.isValid())
        return std::unexpected(DecodingError::dataCorrupted(codingPath.toList(), QStringLiteral("Invalid URL string.")));
    return url;
}

QString encodeUrl(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

KeyedDecoder::KeyedDecoder(const QJsonValue& value, const CodingPath& codingPath)
    : codingPath_(codingPath)
{
    if (value.isNull())
        error_ = DecodingError::valueNotFound(codingPath_.toList(), u"Dictionary");
    else if (!value.isObject())
        error_ = DecodingError::typeMismatch(codingPath_.toList(), u"Dictionary", value);
    else
        object_ = value.toObject();
}

void KeyedDecoder::fail(DecodingError error)
{
    if (!error_)
        error_ = std::move(error);
}

} // namespace DomainCoding
