/*
 * Holds one of three reports of a history change as a variant, which a receiver takes apart with
 * as.
 */
#pragma once

#include "NavigationHistoryDomain/NavigationHistorySnapshot.h"

#include <variant>

namespace NavigationHistoryDomain {

// What a change to a history reports; never stored.
struct NavigationHistoryEvent {
    struct CurrentChanged {
        std::optional<NavigationLocation> location;
        bool operator==(const CurrentChanged&) const = default;
    };
    // Carries a copy of the whole history, so later changes to the caller's snapshot do not reach
    // it.
    struct HistoryChanged {
        NavigationHistorySnapshot snapshot;
        bool operator==(const HistoryChanged&) const = default;
    };
    // The caller opens this location.
    struct NavigationRequested {
        NavigationLocation location;
        bool operator==(const NavigationRequested&) const = default;
    };

    using Value = std::variant<CurrentChanged, HistoryChanged, NavigationRequested>;
    Value value;

    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    NavigationHistoryEvent(Case event)
        : value(std::move(event))
    {
    }

    // Null when the event holds another case. The pointer goes into this event and must not
    // outlive it.
    template <typename Case>
    const Case* as() const
    {
        return std::get_if<Case>(&value);
    }

    bool operator==(const NavigationHistoryEvent&) const = default;
};

} // namespace NavigationHistoryDomain
