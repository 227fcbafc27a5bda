#pragma once

#include "DomainCoding/RawValues.h"

namespace ShellDomain {

// How the shell's surfaces are drawn: over a visual-effect material, or in opaque colours; stored as its raw string.
enum class ShellSurfacePresentation {
    translucent,
    solid,
};

} // namespace ShellDomain

template <>
struct DomainCoding::RawValues<ShellDomain::ShellSurfacePresentation> {
    static constexpr std::string_view typeName = "ShellSurfacePresentation";
    static constexpr std::array cases {
        std::pair { ShellDomain::ShellSurfacePresentation::translucent, std::string_view("translucent") },
        std::pair { ShellDomain::ShellSurfacePresentation::solid, std::string_view("solid") },
    };
};
