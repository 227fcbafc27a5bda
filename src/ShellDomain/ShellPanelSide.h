#pragma once

#include "DomainCoding/RawValues.h"

namespace ShellDomain {

// The side of a side panel; stored as its raw string.
enum class ShellPanelSide {
    left,
    right,
};

} // namespace ShellDomain

template <>
struct DomainCoding::RawValues<ShellDomain::ShellPanelSide> {
    static constexpr std::string_view typeName = "ShellPanelSide";
    static constexpr std::array cases {
        std::pair { ShellDomain::ShellPanelSide::left, std::string_view("left") },
        std::pair { ShellDomain::ShellPanelSide::right, std::string_view("right") },
    };
};
