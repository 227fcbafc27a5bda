#pragma once

#include "EditorEngine/Themes/EditorThemeColors.h"

#include <optional>

namespace EditorEngine {

// The 29 colours of a palette theme: a theme's 17 own colours, then twelve that default to
// colours derived from them (see `make`).
struct EditorThemePalette : EditorThemeColors {
    EditorColor propertyColor;
    EditorColor variableColor;
    EditorColor parameterColor;
    EditorColor operatorColor;
    EditorColor constantColor;
    EditorColor punctuationColor;
    EditorColor attributeColor;
    EditorColor diffInsertedLineBackground;
    EditorColor diffRemovedLineBackground;
    EditorColor diffInsertedTextBackground;
    EditorColor diffRemovedTextBackground;
    EditorColor diffDeletionBlockBackground;

    using Required = EditorThemeColors;

    struct Further {
        std::optional<EditorColor> propertyColor;
        std::optional<EditorColor> variableColor;
        std::optional<EditorColor> parameterColor;
        std::optional<EditorColor> operatorColor;
        std::optional<EditorColor> constantColor;
        std::optional<EditorColor> punctuationColor;
        std::optional<EditorColor> attributeColor;
        std::optional<EditorColor> diffInsertedLineBackground;
        std::optional<EditorColor> diffRemovedLineBackground;
        std::optional<EditorColor> diffInsertedTextBackground;
        std::optional<EditorColor> diffRemovedTextBackground;
        std::optional<EditorColor> diffDeletionBlockBackground;
    };

    // Colours left out take their defaults in order, later ones seeing earlier results: property
    // from function, variable from text, parameter from variable, operator from keyword, constant
    // from number, punctuation from text, attribute from property; the diff line colours are the
    // desktop's green and red at 0.16, the text colours their line colours at 0.3 and the
    // deletion block the removed line colour at 0.2.
    static EditorThemePalette make(const Required& required, const Further& further = {});

    static EditorThemePalette tokyoNight();
    static EditorThemePalette catppuccinMocha();
    static EditorThemePalette githubLight();
    static EditorThemePalette solarizedLight();

    bool operator==(const EditorThemePalette&) const = default;
};

} // namespace EditorEngine
