#pragma once

#include "EditorDomain/RawValueEnum.h"

namespace EditorEngine {

// Whether a palette is drawn on dark or light, or follows the appearance.
enum class EditorThemePaletteKind {
    adaptive,
    dark,
    light,
};

} // namespace EditorEngine

template <>
struct EditorDomain::EnumRawValues<EditorEngine::EditorThemePaletteKind> {
    static constexpr const char* typeName = "EditorThemePaletteKind";
    static constexpr std::array values { QLatin1String("adaptive"), QLatin1String("dark"), QLatin1String("light") };
};
