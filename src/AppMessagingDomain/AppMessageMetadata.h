#pragma once

#include "AppMessagingDomain/AppMessageID.h"
#include "AppMessagingDomain/AppMessageSource.h"

#include <QDateTime>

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
};

} // namespace AppMessagingDomain
