#pragma once

#include "DomainCoding/RawValues.h"

namespace EditorEngine {

// Whether a palette is drawn on dark or light, or follows the appearance.
enum class EditorThemePaletteKind {
    adaptive,
    dark,
    light,
};

} // namespace EditorEngine

template <>
struct DomainCoding::RawValues<EditorEngine::EditorThemePaletteKind> {
    static constexpr std::string_view typeName = "EditorThemePaletteKind";
    static constexpr std::array cases {
        std::pair { EditorEngine::EditorThemePaletteKind::adaptive, std::string_view("adaptive") },
        std::pair { EditorEngine::EditorThemePaletteKind::dark, std::string_view("dark") },
        std::pair { EditorEngine::EditorThemePaletteKind::light, std::string_view("light") },
    };
};
