#pragma once

#include <cstdint>
#include <optional>

namespace Marrowick {

// Kind of underline of a cell. `double_` carries a trailing underscore because `double` is a
// C++ keyword.
enum class UnderlineStyle : std::uint8_t {
    none = 0,
    single = 1,
    double_ = 2,
    curly = 3,
    dotted = 4,
    dashed = 5,
};

// The style with that raw value; none for 6 and above.
constexpr std::optional<UnderlineStyle> underlineStyleFromRawValue(std::uint8_t raw)
{
    if (raw > static_cast<std::uint8_t>(UnderlineStyle::dashed))
        return std::nullopt;
    return static_cast<UnderlineStyle>(raw);
}

} // namespace Marrowick
