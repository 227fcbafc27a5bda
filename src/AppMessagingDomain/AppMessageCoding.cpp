/*
 * Reads and writes the JSON form of message identifiers, sources and metadata. Metadata is
 * assembled from the other two, whose fromJson functions also serve as its field decoders,
 * together with a timestamp helper. A failure comes back as the error side of the result, so
 * callers must test it before using the value.
 */
#include "AppMessagingDomain/AppMessageID.h"
#include "AppMessagingDomain/AppMessageMetadata.h"
#include "AppMessagingDomain/AppMessageSource.h"
#include "DomainCoding/KeyedDecoder.h"

namespace AppMessagingDomain {

using DomainCoding::DecodingError;
using DomainCoding::Decoded;

namespace {

// Fails in two ways: a value decodeString rejects passes on that error, while a string that is no
// ISO 8601 date, such as "yesterday", gives dataCorrupted. Text without a fraction is accepted,
// and text without an offset is read as local time.
Decoded<QDateTime> decodeTimestamp(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    const Decoded<QString> text = DomainCoding::decodeString(value, codingPath);
    if (!text)
        return std::unexpected(text.error());
    const QDateTime timestamp = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!timestamp.isValid())
        return std::unexpected(DecodingError::dataCorrupted(codingPath.toList(), QStringLiteral("Expected date string to be ISO8601-formatted.")));
    return timestamp;
}

// A required key of a type without an empty value; null is a missing value.
template <typename T, typename Decode>
std::optional<T> required(DomainCoding::KeyedDecoder& decoder, QStringView key, QStringView typeName, Decode decode)
{
    // AppMessageID has no default constructor, so the decoder works on an optional instead, which
    // can be empty.
    return decoder.decode<std::optional<T>>(key, [&](const QJsonValue& field, const DomainCoding::CodingPath& path) -> Decoded<std::optional<T>> {
        // Tested before decode runs, so that `"id": null` reports valueNotFound for AppMessageID;
        // AppMessageID::fromJson itself would call it a type mismatch.
        if (field.isNull())
            return std::unexpected(DecodingError::valueNotFound(path.toList(), typeName));
        Decoded<T> decoded = decode(field, path);
        if (!decoded)
            return std::unexpected(decoded.error());
        return std::optional<T>(std::move(*decoded));
    });
}

} // namespace

QJsonObject AppMessageID::toJson() const
{
    return { { QStringLiteral("rawValue"), DomainCoding::encodeUuid(rawValue_) } };
}

Decoded<AppMessageID> AppMessageID::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    // A null or a bare UUID string stops here, before a keyed decoder is set up on it.
    if (!value.isObject())
        return std::unexpected(DecodingError::typeMismatch(codingPath.toList(), u"a keyed container", value));
    DomainCoding::KeyedDecoder decoder(value, codingPath);
    const QUuid uuid = decoder.uuid(u"rawValue");
    return decoder.finish(AppMessageID(uuid));
}

// A source is read from a plain string, unlike the identifier with its keyed object; its content
// is not checked here.
Decoded<AppMessageSource> AppMessageSource::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    Decoded<QString> raw = DomainCoding::decodeString(value, codingPath);
    if (!raw)
        return std::unexpected(raw.error());
    return AppMessageSource(std::move(*raw));
}

QJsonObject AppMessageMetadata::toJson() const
{
    // The timestamp is moved to UTC before formatting, so 12:00 at offset +02:00 is written as
    // 10:00:00.000Z. The instant survives a round trip, the original offset does not.
    QJsonObject object {
        { QStringLiteral("id"), id.toJson() },
        { QStringLiteral("source"), source.toJson() },
        { QStringLiteral("timestamp"), timestamp.toUTC().toString(Qt::ISODateWithMs) },
    };
    if (correlationID)
        object.insert(QStringLiteral("correlationID"), correlationID->toJson());
    return object;
}

Decoded<AppMessageMetadata> AppMessageMetadata::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    if (!value.isObject())
        return std::unexpected(DecodingError::typeMismatch(codingPath.toList(), u"a keyed container", value));
    DomainCoding::KeyedDecoder decoder(value, codingPath);
    const std::optional<AppMessageID> id = required<AppMessageID>(decoder, u"id", u"AppMessageID", AppMessageID::fromJson);
    // A null source is reported as a missing String, the JSON type it is read from.
    const std::optional<AppMessageSource> source = required<AppMessageSource>(decoder, u"source", u"String", AppMessageSource::fromJson);
    const QDateTime timestamp = decoder.decode<QDateTime>(u"timestamp", decodeTimestamp);
    const std::optional<AppMessageID> correlationID = decoder.decodeIfPresent<AppMessageID>(u"correlationID",
        [](const QJsonValue& field, const DomainCoding::CodingPath& path) { return AppMessageID::fromJson(field, path); });
    // Has to come before the return: id or source may be empty after a failed read, and
    // dereferencing an empty optional is undefined. Calling finish with the built metadata would
    // be too late, as its argument is evaluated first.
    if (decoder.failed())
        return std::unexpected(decoder.error());
    return AppMessageMetadata(*id, *source, timestamp, correlationID);
}

} // namespace AppMessagingDomain
