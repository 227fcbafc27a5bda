/*
 * Implements the colour getters of the theme interface on top of one set of colours that a
 * subclass supplies. Each getter fetches the set through the virtual colors() and resolves a
 * single entry of it; no result is kept here, so a set swapped by the subclass shows at the next
 * read.
 */
#pragma once

#include "EditorEngine/Themes/EditorTheme.h"
#include "EditorEngine/Themes/EditorThemeColors.h"

namespace EditorEngine {

// A theme that answers its seventeen own colours from stored colours, resolved when read.
class ColorsEditorTheme : public EditorTheme {
public:
    // The getters return a QColor by value, so a caller that keeps one must ask again to see a
    // later change.
    QColor editorBackground() const override { return colors().editorBackground.resolved(); }
    QColor gutterBackground() const override { return colors().gutterBackground.resolved(); }
    QColor currentLineHighlight() const override { return colors().currentLineHighlight.resolved(); }
    QColor textForeground() const override { return colors().textForeground.resolved(); }
    QColor lineNumberColor() const override { return colors().lineNumberColor.resolved(); }
    QColor commentColor() const override { return colors().commentColor.resolved(); }
    QColor keywordColor() const override { return colors().keywordColor.resolved(); }
    QColor stringColor() const override { return colors().stringColor.resolved(); }
    QColor numberColor() const override { return colors().numberColor.resolved(); }
    QColor functionColor() const override { return colors().functionColor.resolved(); }
    QColor typeColor() const override { return colors().typeColor.resolved(); }
    QColor insertionPointColor() const override { return colors().insertionPointColor.resolved(); }
    QColor selectionColor() const override { return colors().selectionColor.resolved(); }
    QColor breakpointColor() const override { return colors().breakpointColor.resolved(); }
    QColor diagnosticErrorColor() const override { return colors().diagnosticErrorColor.resolved(); }
    QColor diagnosticWarningColor() const override { return colors().diagnosticWarningColor.resolved(); }
    QColor foldingIndicatorColor() const override { return colors().foldingIndicatorColor.resolved(); }

protected:
    // Runs on each getter call, so an override should be cheap. The reference must outlive the
    // call, as one to a member does; one to a local would dangle before resolved() reads it.
    virtual const EditorThemeColors& colors() const = 0;
};

} // namespace EditorEngine
