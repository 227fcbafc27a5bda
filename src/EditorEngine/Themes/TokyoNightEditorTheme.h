#pragma once

#include "EditorEngine/Themes/PaletteEditorTheme.h"

namespace EditorEngine {

// The built-in Tokyo Night theme.
class TokyoNightEditorTheme final : public PaletteEditorTheme {
public:
    TokyoNightEditorTheme() : PaletteEditorTheme(EditorThemePalette::tokyoNight()) { }
};

} // namespace EditorEngine
