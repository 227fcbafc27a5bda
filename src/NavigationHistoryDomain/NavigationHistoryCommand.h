/*
 * Carries one of seven requests to a history as a variant, which NavigationHistoryService::apply
 * takes apart case by case.
 */
#pragma once

#include "NavigationHistoryDomain/NavigationLocation.h"

#include <variant>

namespace NavigationHistoryDomain {

// A change to a history; never stored.
struct NavigationHistoryCommand {
    struct Visit {
        NavigationLocation location;
        bool operator==(const Visit&) const = default;
    };
    struct ReplaceCurrent {
        NavigationLocation location;
        bool operator==(const ReplaceCurrent&) const = default;
    };
    // Names the place by id only; the service looks the full location up in the snapshot.
    struct JumpTo {
        NavigationLocationID id;
        bool operator==(const JumpTo&) const = default;
    };
    struct GoBack {
        bool operator==(const GoBack&) const = default;
    };
    struct GoForward {
        bool operator==(const GoForward&) const = default;
    };
    struct Clear {
        bool operator==(const Clear&) const = default;
    };
    struct ClearForward {
        bool operator==(const ClearForward&) const = default;
    };

    using Value = std::variant<Visit, ReplaceCurrent, JumpTo, GoBack, GoForward, Clear, ClearForward>;
    Value value;

    // Not explicit, so a bare case such as GoBack {} converts to a command where one is expected.
    // The constraint leaves out types the variant cannot be built from.
    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    NavigationHistoryCommand(Case command)
        : value(std::move(command))
    {
    }

    bool operator==(const NavigationHistoryCommand&) const = default;
};

} // namespace NavigationHistoryDomain
