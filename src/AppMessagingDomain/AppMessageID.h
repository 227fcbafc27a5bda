#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QUuid>

namespace AppMessagingDomain {

// The identity of one message; the creator supplies the UUID.
class AppMessageID {
public:
    explicit AppMessageID(const QUuid& rawValue)
        : rawValue_(rawValue)
    {
    }

    const QUuid& rawValue() const { return rawValue_; }

    bool operator==(const AppMessageID&) const = default;

    // {"rawValue": "<UUID>"}, the UUID in upper case; read in either case. A bare string is not
    // an identifier.
    QJsonObject toJson() const;
    static DomainCoding::Decoded<AppMessageID> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});

private:
    QUuid rawValue_;
};

inline size_t qHash(const AppMessageID& id, size_t seed = 0) { return qHash(id.rawValue(), seed); }

} // namespace AppMessagingDomain
