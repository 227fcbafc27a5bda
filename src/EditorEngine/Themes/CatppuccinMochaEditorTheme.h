#pragma once

#include "EditorEngine/Themes/PaletteEditorTheme.h"

namespace EditorEngine {

// The built-in Catppuccin Mocha theme.
class CatppuccinMochaEditorTheme final : public PaletteEditorTheme {
public:
    CatppuccinMochaEditorTheme() : PaletteEditorTheme(EditorThemePalette::catppuccinMocha()) { }
};

} // namespace EditorEngine
