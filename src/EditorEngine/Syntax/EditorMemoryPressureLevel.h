#pragma once

#include <optional>

namespace EditorEngine {

// How short of memory the editor is told the system is; ordered by raw value.
enum class EditorMemoryPressureLevel { normal = 0, warning = 1, critical = 2 };

// The level of a raw value; none outside 0 to 2.
constexpr std::optional<EditorMemoryPressureLevel> editorMemoryPressureLevel(int rawValue)
{
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return static_cast<EditorMemoryPressureLevel>(rawValue);
}

} // namespace EditorEngine
