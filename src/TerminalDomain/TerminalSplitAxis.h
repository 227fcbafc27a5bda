#pragma once

#include "DomainCoding/RawValues.h"

namespace TerminalDomain {

// How a split places its two children: `vertical` side by side (leading on the left), `horizontal`
// stacked (leading on top).
enum class TerminalSplitAxis {
    vertical,
    horizontal,
};

} // namespace TerminalDomain

template <>
struct DomainCoding::RawValues<TerminalDomain::TerminalSplitAxis> {
    static constexpr std::string_view typeName = "TerminalSplitAxis";
    static constexpr std::array cases {
        std::pair { TerminalDomain::TerminalSplitAxis::vertical, std::string_view("vertical") },
        std::pair { TerminalDomain::TerminalSplitAxis::horizontal, std::string_view("horizontal") },
    };
};
