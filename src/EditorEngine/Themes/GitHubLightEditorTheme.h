#pragma once

#include "EditorEngine/Themes/PaletteEditorTheme.h"

namespace EditorEngine {

// The built-in GitHub Light theme.
class GitHubLightEditorTheme final : public PaletteEditorTheme {
public:
    GitHubLightEditorTheme() : PaletteEditorTheme(EditorThemePalette::githubLight()) { }
};

} // namespace EditorEngine
