#pragma once

#include "EditorEngine/Themes/DarkEditorTheme.h"
#include "EditorEngine/Themes/LightEditorTheme.h"

#include <atomic>
#include <optional>

namespace EditorEngine {

// A theme shared by reference that answers every colour from its dark or its light theme: by its
// own appearance when one is set, else by the application's light or dark state, asked again on
// every read.
class SystemEditorTheme final : public EditorTheme {
public:
    explicit SystemEditorTheme(std::optional<ColorScheme> appearance = std::nullopt) { setAppearance(appearance); }

    const DarkEditorTheme& darkTheme() const { return darkTheme_; }
    const LightEditorTheme& lightTheme() const { return lightTheme_; }

    std::optional<ColorScheme> appearance() const;
    // Takes effect on the next read.
    void setAppearance(std::optional<ColorScheme> appearance);

    bool isDark() const;

    QColor editorBackground() const override { return current().editorBackground(); }
    QColor gutterBackground() const override { return current().gutterBackground(); }
    QColor currentLineHighlight() const override { return current().currentLineHighlight(); }
    QColor textForeground() const override { return current().textForeground(); }
    QColor lineNumberColor() const override { return current().lineNumberColor(); }
    QColor commentColor() const override { return current().commentColor(); }
    QColor keywordColor() const override { return current().keywordColor(); }
    QColor stringColor() const override { return current().stringColor(); }
    QColor numberColor() const override { return current().numberColor(); }
    QColor functionColor() const override { return current().functionColor(); }
    QColor typeColor() const override { return current().typeColor(); }
    QColor insertionPointColor() const override { return current().insertionPointColor(); }
    QColor selectionColor() const override { return current().selectionColor(); }
    QColor breakpointColor() const override { return current().breakpointColor(); }
    QColor diagnosticErrorColor() const override { return current().diagnosticErrorColor(); }
    QColor diagnosticWarningColor() const override { return current().diagnosticWarningColor(); }
    QColor foldingIndicatorColor() const override { return current().foldingIndicatorColor(); }

private:
    const FixedEditorTheme& current() const;

    DarkEditorTheme darkTheme_;
    LightEditorTheme lightTheme_;
    // 0 none, 1 light, 2 dark: readable from any thread while the owner changes it.
    std::atomic<int> appearance_ { 0 };
};

} // namespace EditorEngine
