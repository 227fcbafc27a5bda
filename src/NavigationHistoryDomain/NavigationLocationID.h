#pragma once

#include <QHashFunctions>
#include <QString>

namespace NavigationHistoryDomain {

// Identifies a place, not a visit: several entries may carry one id. Stored as a bare string.
struct NavigationLocationID {
    QString rawValue;

    bool operator==(const NavigationLocationID&) const = default;
};

inline size_t qHash(const NavigationLocationID& id, size_t seed = 0) { return ::qHash(id.rawValue, seed); }

} // namespace NavigationHistoryDomain
