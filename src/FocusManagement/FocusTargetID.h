#pragma once

#include <QHashFunctions>
#include <QString>

namespace FocusManagement {

// The stable name a focusable component registers under.
struct FocusTargetID {
    QString rawValue;

    bool operator==(const FocusTargetID&) const = default;
};

inline size_t qHash(const FocusTargetID& id, size_t seed = 0) { return qHash(id.rawValue, seed); }

} // namespace FocusManagement
