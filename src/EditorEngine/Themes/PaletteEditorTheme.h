#pragma once

#include "EditorEngine/Themes/EditorTheme.h"
#include "EditorEngine/Themes/EditorThemePalette.h"

namespace EditorEngine {

// A theme over a 29-colour palette: the built-in palette themes and every imported VS Code theme.
// Used as itself it also answers the palette's twelve further colours; through `EditorTheme` the
// shared derivations apply instead.
class PaletteEditorTheme : public EditorTheme {
public:
    explicit PaletteEditorTheme(EditorThemePalette palette) : palette_(std::move(palette)) { }

    const EditorThemePalette& palette() const { return palette_; }

    QColor editorBackground() const override { return palette_.editorBackground.resolved(); }
    QColor gutterBackground() const override { return palette_.gutterBackground.resolved(); }
    QColor currentLineHighlight() const override { return palette_.currentLineHighlight.resolved(); }
    QColor textForeground() const override { return palette_.textForeground.resolved(); }
    QColor lineNumberColor() const override { return palette_.lineNumberColor.resolved(); }
    QColor commentColor() const override { return palette_.commentColor.resolved(); }
    QColor keywordColor() const override { return palette_.keywordColor.resolved(); }
    QColor stringColor() const override { return palette_.stringColor.resolved(); }
    QColor numberColor() const override { return palette_.numberColor.resolved(); }
    QColor functionColor() const override { return palette_.functionColor.resolved(); }
    QColor typeColor() const override { return palette_.typeColor.resolved(); }
    QColor insertionPointColor() const override { return palette_.insertionPointColor.resolved(); }
    QColor selectionColor() const override { return palette_.selectionColor.resolved(); }
    QColor breakpointColor() const override { return palette_.breakpointColor.resolved(); }
    QColor diagnosticErrorColor() const override { return palette_.diagnosticErrorColor.resolved(); }
    QColor diagnosticWarningColor() const override { return palette_.diagnosticWarningColor.resolved(); }
    QColor foldingIndicatorColor() const override { return palette_.foldingIndicatorColor.resolved(); }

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

private:
    EditorThemePalette palette_;
};

} // namespace EditorEngine
