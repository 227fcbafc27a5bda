#pragma once

#include "EditorEngine/Themes/FixedEditorTheme.h"

namespace EditorEngine {

// The plain dark theme: its own greys and warm token colours, the desktop's colours elsewhere.
class DarkEditorTheme final : public FixedEditorTheme {
public:
    DarkEditorTheme();
};

} // namespace EditorEngine
