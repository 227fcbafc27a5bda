/*
 * Holds the colours a theme must define itself, as the common input for fixed themes and palettes.
 */
#pragma once

#include "EditorEngine/Themes/EditorColor.h"

namespace EditorEngine {

// A theme's seventeen own colours, in the theme protocol's order.
struct EditorThemeColors {
    // Designated initialisers must follow this declaration order, so moving a field breaks the
    // theme definitions. A field left out there still compiles and holds an invalid QColor.
    EditorColor editorBackground;
    EditorColor gutterBackground;
    EditorColor currentLineHighlight;
    EditorColor textForeground;
    EditorColor lineNumberColor;
    EditorColor commentColor;
    EditorColor keywordColor;
    EditorColor stringColor;
    EditorColor numberColor;
    EditorColor functionColor;
    EditorColor typeColor;
    EditorColor insertionPointColor;
    EditorColor selectionColor;
    EditorColor breakpointColor;
    EditorColor diagnosticErrorColor;
    EditorColor diagnosticWarningColor;
    EditorColor foldingIndicatorColor;

    bool operator==(const EditorThemeColors&) const = default;
};

} // namespace EditorEngine
