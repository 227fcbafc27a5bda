#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

namespace Marrowick {

// How the control handlers read a sequence's parameters and collected (intermediate and
// private-marker) bytes.

// The first parameter; 0 when there is none.
inline std::int64_t firstParameter(std::span<const std::int64_t> parameters)
{
    return parameters.empty() ? 0 : parameters[0];
}

// A count: a first parameter below 1 (or none) counts as 1.
inline std::int64_t countParameter(std::span<const std::int64_t> parameters)
{
    return std::max<std::int64_t>(firstParameter(parameters), 1);
}

// Whether the collected bytes are exactly `value`.
inline bool collectedIs(std::span<const std::uint8_t> collect, std::string_view value)
{
    return std::equal(collect.begin(), collect.end(), value.begin(), value.end(),
        [](std::uint8_t byte, char c) { return byte == static_cast<std::uint8_t>(c); });
}

inline bool collectedIs(std::span<const std::uint8_t> collect, char value)
{
    return collectedIs(collect, std::string_view(&value, 1));
}

} // namespace Marrowick
