#pragma once

#include "NavigationHistoryDomain/NavigationLocationID.h"
#include "NavigationHistoryDomain/NavigationLocationKind.h"
#include "NavigationHistoryDomain/NavigationMetadata.h"
#include "NavigationHistoryDomain/NavigationSelection.h"
#include "NavigationHistoryDomain/NavigationTarget.h"

#include <optional>

namespace NavigationHistoryDomain {

// A place the user visited.
struct NavigationLocation {
    NavigationLocationID id;
    NavigationLocationKind kind = NavigationLocationKind::document;
    QString title;
    std::optional<QString> subtitle;
    NavigationTarget target;
    std::optional<NavigationSelection> selection;
    NavigationMetadata metadata;

    bool operator==(const NavigationLocation&) const = default;
    // The same place but for the caret or selection in it.
    bool equalsIgnoringSelection(const NavigationLocation& other) const
    {
        return id == other.id && kind == other.kind && title == other.title && subtitle == other.subtitle && target == other.target
            && metadata == other.metadata;
    }

    // "subtitle" and "selection" are left out when absent; reading takes a missing or null one
    // as absent.
    QJsonObject toJson() const;
    static DomainCoding::Decoded<NavigationLocation> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

size_t qHash(const NavigationLocation& location, size_t seed = 0);

} // namespace NavigationHistoryDomain
