#pragma once

#include "DomainCoding/RawValues.h"

namespace AgentLifecycleDomain {

// Why an agent waits for the user: leave to run a tool, or the user's next message.
enum class AgentNeedReason {
    permission,
    reply,
};

} // namespace AgentLifecycleDomain

template <>
struct DomainCoding::RawValues<AgentLifecycleDomain::AgentNeedReason> {
    static constexpr std::string_view typeName = "AgentNeedReason";
    static constexpr std::array cases {
        std::pair { AgentLifecycleDomain::AgentNeedReason::permission, std::string_view("permission") },
        std::pair { AgentLifecycleDomain::AgentNeedReason::reply, std::string_view("reply") },
    };
};
