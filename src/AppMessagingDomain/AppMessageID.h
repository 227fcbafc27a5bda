#pragma once

#include <QHashFunctions>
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

private:
    QUuid rawValue_;
};

inline size_t qHash(const AppMessageID& id, size_t seed = 0) { return qHash(id.rawValue(), seed); }

} // namespace AppMessagingDomain
