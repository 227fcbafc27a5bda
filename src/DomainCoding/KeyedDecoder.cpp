/*
 * Turns QJsonValues into checked C++ values, giving either the value or a DecodingError that
 * carries the coding path. The scalar readers share one null and type check, and the UUID and URL
 * readers build on `decodeString` and then test the text itself. KeyedDecoder runs such readers
 * over one object's fields and holds on to the first error, so its caller can check once at the
 * end.
 */
#include "DomainCoding/KeyedDecoder.h"

namespace DomainCoding {

namespace {

// A scalar of one JSON type: null is a missing value, another type a mismatch.
template <typename T, typename Read>
Decoded<T> decodeScalar(const QJsonValue& value, const CodingPath& codingPath, QJsonValue::Type type, QStringView typeName,
    Read read)
{
    // Null is tested first, or it would be reported as a type mismatch. The type is tested before
    // `read` because Qt's conversions quietly return a default, such as an empty string or 0, for
    // a value of another type.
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
    // Read as a double first for the null and type errors, and for the number shown in the message
    // below.
    auto number = decodeScalar<double>(value, codingPath, QJsonValue::Double, u"Int", [](const QJsonValue& v) { return v.toDouble(); });
    if (!number)
        return std::unexpected(number.error());
    // Whole numbers keep every digit (a double would round past 2^53); two defaults tell a
    // fraction or an out-of-range number apart from a real 0 or 1.
    const qint64 whole = value.toInteger(0);
    // For 1.5 the calls return their defaults, 0 and 1, which differ, so it is refused. A stored 1
    // gives 1 both times and passes.
    if (whole != value.toInteger(1)) {
        return std::unexpected(DecodingError::dataCorrupted(codingPath.toList(),
            QStringLiteral("Parsed JSON number <%1> does not fit in Int.").arg(*number)));
    }
    return whole;
}

Decoded<QUuid> decodeUuid(const QJsonValue& value, const CodingPath& codingPath)
{
    auto text = decodeString(value, codingPath);
    if (!text)
        return std::unexpected(text.error());
    // The form is checked here because QUuid::fromString also takes braces and answers malformed
    // text with a null UUID instead of an error.
    const auto isHex = [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); };
    bool wellFormed = text->size() == 36;
    for (qsizetype i = 0; wellFormed && i < text->size(); ++i) {
        // The dashes that part the groups of 8, 4, 4, 4 and 12 digits.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        wellFormed = dash ? text->at(i) == u'-' : isHex(text->at(i));
    }
    if (!wellFormed) {
        return std::unexpected(DecodingError::dataCorrupted(codingPath.toList(),
            QStringLiteral("Attempted to decode UUID from invalid UUID string.")));
    }
    return QUuid::fromString(*text);
}

QString encodeUuid(const QUuid& uuid)
{
    // Qt writes the hex digits in lower case; the stored form is upper case, the same text
    // `JsonWriter::uuid` writes.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

Decoded<CaseKey> decodeCaseKey(const QJsonValue& value, const CodingPath& codingPath, std::initializer_list<QStringView> cases)
{
    // Null and non-objects are told apart as in `decodeScalar`, under the name Dictionary.
    if (value.isNull())
        return std::unexpected(DecodingError::valueNotFound(codingPath.toList(), u"Dictionary"));
    if (!value.isObject())
        return std::unexpected(DecodingError::typeMismatch(codingPath.toList(), u"Dictionary", value));
    const QJsonObject object = value.toObject();
    std::optional<CaseKey> found;
    qsizetype present = 0;
    qsizetype index = 0;
    for (const QStringView name : cases) {
        const auto it = object.constFind(name);
        if (it != object.constEnd()) {
            // The loop goes on after a match so that a second case key is noticed. With cases a
            // and b, an object holding b and x gives index 1 and ignores x; one holding a and b
            // counts 2 and fails.
            ++present;
            found = CaseKey { index, name, it.value() };
        }
        ++index;
    }
    // No case key and several case keys give the same error. Past this point `found` is set.
    if (present != 1) {
        return std::unexpected(DecodingError { DecodingError::Kind::typeMismatch, codingPath.toList(),
            QStringLiteral("Invalid number of keys found, expected one.") });
    }
    return *found;
}

Decoded<qsizetype> decodeCaseIndex(const QJsonObject& object, std::initializer_list<QStringView> cases, const CodingPath& codingPath)
{
    // The object converts to a QJsonValue, so the null and type checks can't fail here, only the
    // key count. The payload is dropped unread.
    auto key = decodeCaseKey(object, codingPath, cases);
    if (!key)
        return std::unexpected(std::move(key.error()));
    return key->index;
}

Decoded<QUrl> decodeUrl(const QJsonValue& value, const CodingPath& codingPath)
{
    // An empty string passes `decodeString` but is refused by `urlFromString`, so it is reported
    // as corrupted data, not as a missing value.
    auto text = decodeString(value, codingPath);
    if (!text)
        return std::unexpected(text.error());
    auto url = urlFromString(*text);
    if (!url)
        return std::unexpected(DecodingError::dataCorrupted(codingPath.toList(), QStringLiteral("Invalid URL string.")));
    return std::move(*url);
}

std::optional<QUrl> urlFromString(const QString& text)
{
    QUrl url(text, QUrl::TolerantMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    // Taken again from the form an encode writes: tolerant parsing keeps characters that form
    // escapes (a raw '#' inside a fragment), and the URL read back after a save would then differ
    // from this one.
    const QString encoded = url.toString(QUrl::FullyEncoded);
    // The text is already in the encoded form, so a second parse would gain nothing.
    if (encoded == text)
        return url;
    QUrl canonical(encoded, QUrl::StrictMode);
    // Falls back to the tolerant result when the strict parse refuses the encoded text, so a URL
    // accepted above is never lost here.
    return canonical.isValid() ? canonical : url;
}

QString encodeUrl(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

KeyedDecoder::KeyedDecoder(const QJsonValue& value, const CodingPath& codingPath)
    : codingPath_(codingPath)
{
    // On either error `object_` stays empty and `error_` is set, so later reads return empty
    // values without looking at the object.
    if (value.isNull())
        error_ = DecodingError::valueNotFound(codingPath_.toList(), u"Dictionary");
    else if (!value.isObject())
        error_ = DecodingError::typeMismatch(codingPath_.toList(), u"Dictionary", value);
    else
        object_ = value.toObject();
}

void KeyedDecoder::fail(DecodingError error)
{
    // Later errors are dropped, so `finish` reports the earliest failure.
    if (!error_)
        error_ = std::move(error);
}

} // namespace DomainCoding
