/*
 * Converts a string-to-string map to and from JSON, nested under a single "values" key, and hashes
 * it. NavigationMetadata::fromJson hands the inner object to decodeStringMap.
 */
#include "NavigationHistoryDomain/NavigationMetadata.h"

#include "DomainCoding/KeyedDecoder.h"

using namespace Qt::Literals::StringLiterals;

namespace NavigationHistoryDomain {

QJsonObject NavigationMetadata::toJson() const
{
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object.insert(it.key(), it.value());
    return { { u"values"_s, object } };
}

DomainCoding::Decoded<NavigationMetadata> NavigationMetadata::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    NavigationMetadata metadata;
    metadata.values = in.decode<QMap<QString, QString>>(u"values", decodeStringMap);
    return in.finish(std::move(metadata));
}

size_t qHash(const QMap<QString, QString>& values, size_t seed)
{
    // A sum of pair hashes does not depend on order.
    size_t sum = 0;
    // Each pair is hashed with seed 0, and the caller's seed comes in once at the end.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        sum += qHashMulti(0, it.key(), it.value());
    return ::qHash(sum, seed);
}

DomainCoding::Decoded<QMap<QString, QString>> decodeStringMap(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    // Checked before object() is read, so a value the decoder could not open ends here with its
    // error.
    if (in.failed())
        return std::unexpected(in.error());
    QMap<QString, QString> values;
    const QJsonObject& object = in.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString key = it.key();
        // The loop does not stop at a bad value; finish decides the result after it.
        values.insert(key, in.decode<QString>(key, DomainCoding::decodeString));
    }
    return in.finish(std::move(values));
}

} // namespace NavigationHistoryDomain
