#pragma once

#include "EditorEngine/Themes/EditorTheme.h"

namespace EditorEngine {

// A theme that stores just its seventeen own colours (the plain dark and light themes).
class FixedEditorTheme : public EditorTheme {
public:
    struct Colors {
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
        bool operator==(const Colors&) const = default;
    };

    explicit FixedEditorTheme(Colors colors) : colors_(std::move(colors)) { }

    const Colors& colors() const { return colors_; }

    QColor editorBackground() const override { return colors_.editorBackground.resolved(); }
    QColor gutterBackground() const override { return colors_.gutterBackground.resolved(); }
    QColor currentLineHighlight() const override { return colors_.currentLineHighlight.resolved(); }
    QColor textForeground() const override { return colors_.textForeground.resolved(); }
    QColor lineNumberColor() const override { return colors_.lineNumberColor.resolved(); }
    QColor commentColor() const override { return colors_.commentColor.resolved(); }
    QColor keywordColor() const override { return colors_.keywordColor.resolved(); }
    QColor stringColor() const override { return colors_.stringColor.resolved(); }
    QColor numberColor() const override { return colors_.numberColor.resolved(); }
    QColor functionColor() const override { return colors_.functionColor.resolved(); }
    QColor typeColor() const override { return colors_.typeColor.resolved(); }
    QColor insertionPointColor() const override { return colors_.insertionPointColor.resolved(); }
    QColor selectionColor() const override { return colors_.selectionColor.resolved(); }
    QColor breakpointColor() const override { return colors_.breakpointColor.resolved(); }
    QColor diagnosticErrorColor() const override { return colors_.diagnosticErrorColor.resolved(); }
    QColor diagnosticWarningColor() const override { return colors_.diagnosticWarningColor.resolved(); }
    QColor foldingIndicatorColor() const override { return colors_.foldingIndicatorColor.resolved(); }

private:
    Colors colors_;
};

} // namespace EditorEngine
