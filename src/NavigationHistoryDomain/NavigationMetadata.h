#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

namespace NavigationHistoryDomain {

// Free-form extras of a location; compared as a set of pairs.
struct NavigationMetadata {
    QMap<QString, QString> values;

    bool operator==(const NavigationMetadata&) const = default;

    // {"values": {…}}.
    QJsonObject toJson() const;
    static DomainCoding::Decoded<NavigationMetadata> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

// Independent of the order the pairs were inserted in.
size_t qHash(const QMap<QString, QString>& values, size_t seed);
inline size_t qHash(const NavigationMetadata& metadata, size_t seed = 0) { return qHash(metadata.values, seed); }

// A JSON object of strings, as metadata values and custom payloads are stored.
DomainCoding::Decoded<QMap<QString, QString>> decodeStringMap(const QJsonValue& value, const DomainCoding::CodingPath& codingPath);

} // namespace NavigationHistoryDomain
