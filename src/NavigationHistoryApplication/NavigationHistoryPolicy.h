#pragma once

#include <QtGlobal>

namespace NavigationHistoryApplication {

// The history's limits, clamped at construction.
struct NavigationHistoryPolicy {
    NavigationHistoryPolicy(qint64 maximumEntries, qint64 coalescingLineDistance)
        : maximumEntries(maximumEntries < 1 ? 1 : maximumEntries)
        , coalescingLineDistance(coalescingLineDistance < 0 ? 0 : coalescingLineDistance)
    {
    }

    // Most entries of each of the back and forward lists (the current place not counted).
    qint64 maximumEntries;
    // Largest line distance at which a visit replaces the current place instead of pushing it.
    qint64 coalescingLineDistance;

    bool operator==(const NavigationHistoryPolicy&) const = default;
};

} // namespace NavigationHistoryApplication
