#pragma once

#include "EditorEngine/Themes/ColorsEditorTheme.h"
#include "EditorEngine/Themes/EditorThemePalette.h"

namespace EditorEngine {

// A theme over a 29-colour palette: the built-in palette themes and every imported VS Code theme.
// Used as itself it also answers the palette's twelve further colours; through `EditorTheme` the
// shared derivations apply instead.
class PaletteEditorTheme : public ColorsEditorTheme {
public:
    explicit PaletteEditorTheme(EditorThemePalette palette) : palette_(std::move(palette)) { }

    const EditorThemePalette& palette() const { return palette_; }

    QColor propertyColor() const { return palette_.propertyColor.resolved(); }
    QColor variableColor() const { return palette_.variableColor.resolved(); }
    QColor parameterColor() const { return palette_.parameterColor.resolved(); }
    QColor operatorColor() const { return palette_.operatorColor.resolved(); }
    QColor constantColor() const { return palette_.constantColor.resolved(); }
    QColor punctuationColor() const { return palette_.punctuationColor.resolved(); }
    QColor attributeColor() const { return palette_.attributeColor.resolved(); }
    QColor diffInsertedLineBackground() const { return palette_.diffInsertedLineBackground.resolved(); }
    QColor diffRemovedLineBackground() const { return palette_.diffRemovedLineBackground.resolved(); }
    QColor diffInsertedTextBackground() const { return palette_.diffInsertedTextBackground.resolved(); }
    QColor diffRemovedTextBackground() const { return palette_.diffRemovedTextBackground.resolved(); }
    QColor diffDeletionBlockBackground() const { return palette_.diffDeletionBlockBackground.resolved(); }

protected:
    const EditorThemeColors& colors() const override { return palette_; }

private:
    EditorThemePalette palette_;
};

} // namespace EditorEngine
