/*
 * Represents the run state as a variant in which only the needs-you case carries data, its reason.
 * A reason therefore cannot linger once the state changes.
 */
#pragma once

#include "AgentLifecycleDomain/AgentNeedReason.h"

#include <optional>
#include <variant>

namespace AgentLifecycleDomain {

// The run state of the agent in a pane.
struct AgentRunState {
    struct NeedsYou {
        AgentNeedReason reason = AgentNeedReason::permission;
        bool operator==(const NeedsYou&) const = default;
    };
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct Working {
        bool operator==(const Working&) const = default;
    };
    struct Done {
        bool operator==(const Done&) const = default;
    };
    struct Error {
        bool operator==(const Error&) const = default;
    };

    using Value = std::variant<NeedsYou, Idle, Working, Done, Error>;

    // Spelled out because a variant left to itself would start as its first alternative, NeedsYou.
    Value value = Idle {};

    constexpr AgentRunState() = default;
    // Not explicit, so a case such as Working {} can be passed wherever a run state is expected.
    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    constexpr AgentRunState(Case state)
        : value(state)
    {
    }

    static constexpr AgentRunState needsYou(AgentNeedReason reason) { return NeedsYou { reason }; }

    template <typename Case>
    constexpr bool is() const
    {
        return std::holds_alternative<Case>(value);
    }
    constexpr bool isWorking() const { return is<Working>(); }
    constexpr bool isNeedsYou() const { return is<NeedsYou>(); }
    constexpr std::optional<AgentNeedReason> needReason() const
    {
        if (const NeedsYou* needs = std::get_if<NeedsYou>(&value))
            return needs->reason;
        return std::nullopt;
    }

    // Compares the case and its reason: waiting for permission differs from waiting for a reply.
    constexpr bool operator==(const AgentRunState&) const = default;
};

} // namespace AgentLifecycleDomain
