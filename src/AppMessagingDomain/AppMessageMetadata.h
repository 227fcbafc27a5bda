#pragma once

#include "AppMessagingDomain/AppMessageID.h"
#include "AppMessagingDomain/AppMessageSource.h"

#include <QDateTime>
#include <QJsonObject>

#include <optional>

namespace AppMessagingDomain {

// What travels with a message: who sent it, when, and the message it answers or belongs to.
struct AppMessageMetadata {
    AppMessageMetadata(AppMessageID id, AppMessageSource source, QDateTime timestamp,
        std::optional<AppMessageID> correlationID = std::nullopt)
        : id(std::move(id))
        , source(std::move(source))
        , timestamp(std::move(timestamp))
        , correlationID(std::move(correlationID))
    {
    }

    AppMessageID id;
    AppMessageSource source;
    QDateTime timestamp;
    std::optional<AppMessageID> correlationID;

    bool operator==(const AppMessageMetadata&) const = default;

    // Keys "id", "source", "timestamp" (ISO 8601 in UTC, with milliseconds) and "correlationID"
    // only when present. Reading takes a missing or null correlation ID as absent and fails,
    // with no partial value, on a missing or malformed id, source or timestamp.
    QJsonObject toJson() const;
    static DomainCoding::Decoded<AppMessageMetadata> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace AppMessagingDomain
