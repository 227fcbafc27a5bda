#pragma once

#include "EditorEngine/Themes/EditorTheme.h"

#include "EditorDomain/EditorSyntaxToken.h"

namespace EditorUI {

// The theme's colour of a token kind.
struct EditorSyntaxColorMap {
    static QColor color(EditorDomain::EditorSyntaxTokenKind kind, const EditorEngine::EditorTheme& theme);
};

} // namespace EditorUI
