#pragma once

#include "DomainCoding/RawValues.h"

namespace ShellDomain {

// The user's appearance choice for the shell; stored as its raw string.
enum class ShellThemeMode {
    system,
    light,
    dark,
};

} // namespace ShellDomain

template <>
struct DomainCoding::RawValues<ShellDomain::ShellThemeMode> {
    static constexpr std::string_view typeName = "ShellThemeMode";
    static constexpr std::array cases {
        std::pair { ShellDomain::ShellThemeMode::system, std::string_view("system") },
        std::pair { ShellDomain::ShellThemeMode::light, std::string_view("light") },
        std::pair { ShellDomain::ShellThemeMode::dark, std::string_view("dark") },
    };
};
