#pragma once

#include "AppMessagingDomain/AppMessageMetadata.h"

namespace AppMessagingDomain {

// A message with its metadata. No bus carries envelopes: they give messages that need tracing
// one shared form.
template <typename Message>
struct AppMessageEnvelope {
    AppMessageEnvelope(Message message, AppMessageMetadata metadata)
        : metadata(std::move(metadata))
        , message(std::move(message))
    {
    }

    AppMessageMetadata metadata;
    Message message;
};

} // namespace AppMessagingDomain
