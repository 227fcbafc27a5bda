#pragma once

#include "EditorEngine/Themes/PaletteEditorTheme.h"

namespace EditorEngine {

// The built-in Solarized Light theme.
class SolarizedLightEditorTheme final : public PaletteEditorTheme {
public:
    SolarizedLightEditorTheme() : PaletteEditorTheme(EditorThemePalette::solarizedLight()) { }
};

} // namespace EditorEngine
