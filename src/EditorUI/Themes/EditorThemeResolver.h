#pragma once

#include "EditorEngine/Themes/ColorScheme.h"
#include "EditorEngine/Themes/EditorTheme.h"

#include <QString>

#include <optional>

namespace EditorUI {

class InstalledVSCodeThemeStore;

// Turns a stored theme choice into the theme to draw with. An imported theme that can no longer be
// loaded falls back to the system pair (Tokyo Night when dark, GitHub Light otherwise); the choice
// itself is left as it is.
class EditorThemeResolver {
public:
    static EditorEngine::EditorThemeRef resolve(const QString& rawSelection,
        std::optional<EditorEngine::ColorScheme> colorScheme, InstalledVSCodeThemeStore& store);
};

} // namespace EditorUI
