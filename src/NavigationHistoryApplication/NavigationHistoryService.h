#pragma once

#include "NavigationHistoryApplication/NavigationHistoryPolicy.h"
#include "NavigationHistoryDomain/NavigationHistoryCommand.h"
#include "NavigationHistoryDomain/NavigationHistoryEvent.h"

#include <functional>
#include <optional>

namespace NavigationHistoryApplication {

using NavigationHistoryDomain::NavigationHistoryCommand;
using NavigationHistoryDomain::NavigationHistoryEvent;
using NavigationHistoryDomain::NavigationHistorySnapshot;
using NavigationHistoryDomain::NavigationLocation;

// The rules of back and forward. Keeps no state: the caller owns the snapshots.
class NavigationHistoryService {
public:
    explicit NavigationHistoryService(NavigationHistoryPolicy policy)
        : policy_(policy)
    {
    }

    const NavigationHistoryPolicy& policy() const { return policy_; }

    // Changes the snapshot in place; no event when the command could not act.
    std::optional<NavigationHistoryEvent> apply(const NavigationHistoryCommand& command, NavigationHistorySnapshot& snapshot) const;

    // Drops every place the predicate rejects; a rejected current place gives way to the nearest
    // back entry. No event when nothing changed.
    std::optional<NavigationHistoryEvent> retainLocations(const std::function<bool(const NavigationLocation&)>& keep,
        NavigationHistorySnapshot& snapshot) const;

    // Whether a visit to `next` replaces `current` instead of pushing it.
    bool coalesces(const NavigationLocation& current, const NavigationLocation& next) const;

private:
    void trim(NavigationHistorySnapshot& snapshot) const;

    NavigationHistoryPolicy policy_;
};

} // namespace NavigationHistoryApplication
