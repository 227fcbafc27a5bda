#pragma once

#include "EditorEngine/Themes/FixedEditorTheme.h"

namespace EditorEngine {

// The plain light theme, drawn mostly in the desktop's named colours.
class LightEditorTheme final : public FixedEditorTheme {
public:
    LightEditorTheme();
};

} // namespace EditorEngine
