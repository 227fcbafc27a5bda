#pragma once

#include "EditorEngine/Themes/ColorsEditorTheme.h"

namespace EditorEngine {

// A theme that stores just its seventeen own colours (the plain dark and light themes).
class FixedEditorTheme : public ColorsEditorTheme {
public:
    using Colors = EditorThemeColors;

    explicit FixedEditorTheme(Colors colors) : colors_(std::move(colors)) { }

    const Colors& colors() const override { return colors_; }

private:
    Colors colors_;
};

} // namespace EditorEngine
