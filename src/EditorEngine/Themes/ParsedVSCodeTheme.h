#pragma once

#include "EditorEngine/Themes/EditorTheme.h"
#include "EditorEngine/Themes/EditorThemePalette.h"
#include "EditorEngine/Themes/EditorThemePaletteKind.h"

#include <QString>

namespace EditorEngine {

// A VS Code theme read into an editor palette.
struct ParsedVSCodeTheme {
    QString displayName;
    EditorThemePaletteKind paletteKind;
    EditorThemePalette palette;

    // The palette as a theme to draw with.
    EditorThemeRef theme() const;

    bool operator==(const ParsedVSCodeTheme&) const = default;
};

} // namespace EditorEngine
