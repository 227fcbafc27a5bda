#pragma once

#include "NavigationHistoryDomain/NavigationLocation.h"

#include <QList>

#include <optional>

namespace NavigationHistoryDomain {

// One workspace's back, current and forward places.
struct NavigationHistorySnapshot {
    // Oldest first: going back reaches the last one.
    QList<NavigationLocation> backStack;
    std::optional<NavigationLocation> current;
    // Nearest first: going forward reaches the first one.
    QList<NavigationLocation> forwardStack;

    bool canGoBack() const { return !backStack.isEmpty(); }
    bool canGoForward() const { return !forwardStack.isEmpty(); }

    bool operator==(const NavigationHistorySnapshot&) const = default;

    // "current" is left out when absent.
    QJsonObject toJson() const;
    static DomainCoding::Decoded<NavigationHistorySnapshot> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace NavigationHistoryDomain
