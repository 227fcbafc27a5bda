/*
 * Derives the diff colours that all themes share and flattens a theme into a comparable signature.
 * The diff colours start from the desktop's green and red, so they depend on the application's
 * light or dark state and not on the theme.
 */
#include "EditorEngine/Themes/EditorTheme.h"

namespace EditorEngine {

QColor EditorTheme::diffInsertedLineBackground() const
{
    return EditorColor(SystemColor::green).withAlpha(0.16).resolved();
}

QColor EditorTheme::diffRemovedLineBackground() const
{
    return EditorColor(SystemColor::red).withAlpha(0.16).resolved();
}

QColor EditorTheme::diffInsertedTextBackground() const
{
    return EditorColor(SystemColor::green).withAlpha(0.3).resolved();
}

QColor EditorTheme::diffRemovedTextBackground() const
{
    return EditorColor(SystemColor::red).withAlpha(0.3).resolved();
}

QColor EditorTheme::diffDeletionBlockBackground() const
{
    return EditorColor(SystemColor::red).withAlpha(0.2).resolved();
}

// Reads each colour as it resolves now, so a theme with named colours can give another signature
// after a light/dark switch. The derived getters are not virtual: a palette's own twelve further
// colours do not enter here.
EditorThemeSignature EditorTheme::themeSignature() const
{
    // Signatures are compared position by position, so a new colour needs a new slot and a larger
    // array size.
    return { editorBackground().rgba64(), gutterBackground().rgba64(), currentLineHighlight().rgba64(),
        textForeground().rgba64(), lineNumberColor().rgba64(), commentColor().rgba64(), keywordColor().rgba64(),
        stringColor().rgba64(), numberColor().rgba64(), functionColor().rgba64(), typeColor().rgba64(),
        propertyColor().rgba64(), variableColor().rgba64(), parameterColor().rgba64(), operatorColor().rgba64(),
        constantColor().rgba64(), punctuationColor().rgba64(), attributeColor().rgba64(),
        insertionPointColor().rgba64(), selectionColor().rgba64(), breakpointColor().rgba64(),
        diagnosticErrorColor().rgba64(), diagnosticWarningColor().rgba64(), foldingIndicatorColor().rgba64(),
        diffInsertedLineBackground().rgba64(), diffRemovedLineBackground().rgba64(),
        diffInsertedTextBackground().rgba64(), diffRemovedTextBackground().rgba64(),
        diffDeletionBlockBackground().rgba64() };
}

} // namespace EditorEngine
