#pragma once

#include "AppMessagingDomain/AppCommandHandlingResult.h"

#include <algorithm>

namespace AppMessagingDomain {

// The outcome of one dispatch on a command bus: how many handlers were called (the one that
// handled the command included) and whether one handled it.
class AppCommandDispatchResult {
public:
    constexpr AppCommandDispatchResult(int matchedHandlers, AppCommandHandlingResult result)
        : matchedHandlers_(std::max(0, matchedHandlers))
        , result_(result)
    {
    }

    // The outcome of a dispatch on a bus without handlers.
    static constexpr AppCommandDispatchResult noHandlers() { return { 0, AppCommandHandlingResult::unhandled }; }

    constexpr int matchedHandlers() const { return matchedHandlers_; }
    constexpr AppCommandHandlingResult result() const { return result_; }

    constexpr bool operator==(const AppCommandDispatchResult&) const = default;

private:
    int matchedHandlers_ = 0;
    AppCommandHandlingResult result_ = AppCommandHandlingResult::unhandled;
};

} // namespace AppMessagingDomain
