/*
 * Holds the version as a compile-time constant that including files share.
 */
#pragma once

#include <string_view>

namespace Shell {

inline constexpr std::string_view version = "0.1.0";

} // namespace Shell
