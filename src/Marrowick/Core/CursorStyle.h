#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Marrowick {

// The caret shape the host draws.
enum class CursorStyle : std::uint8_t {
    blinkBlock = 0,
    steadyBlock = 1,
    blinkUnderline = 2,
    steadyUnderline = 3,
    blinkBar = 4,
    steadyBar = 5,
};

// Reads a style from its exact case name ("blinkBlock" … "steadyBar"); case-sensitive, no
// surrounding space. Any other text gives none.
constexpr std::optional<CursorStyle> cursorStyleFromText(std::string_view text) noexcept
{
    constexpr std::string_view names[] = { "blinkBlock", "steadyBlock", "blinkUnderline",
                                           "steadyUnderline", "blinkBar", "steadyBar" };
    for (std::uint8_t i = 0; i < std::size(names); ++i) {
        if (names[i] == text)
            return static_cast<CursorStyle>(i);
    }
    return std::nullopt;
}

} // namespace Marrowick
