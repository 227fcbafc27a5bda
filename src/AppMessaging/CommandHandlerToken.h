#pragma once

#include <QHashFunctions>
#include <QUuid>

namespace AppMessaging {

// What registering a handler gives back; unregistering with it removes that entry.
struct CommandHandlerToken {
    QUuid id;

    bool operator==(const CommandHandlerToken&) const = default;
};

inline size_t qHash(const CommandHandlerToken& token, size_t seed = 0) { return qHash(token.id, seed); }

} // namespace AppMessaging
