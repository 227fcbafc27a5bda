#pragma once

#include "DomainCoding/RawValues.h"
#include "EditorEngine/Themes/ColorScheme.h"
#include "EditorEngine/Themes/EditorTheme.h"
#include "EditorEngine/Themes/EditorThemePaletteKind.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace EditorEngine {

// The seven built-in colour-scheme choices for the editor, in the order they are offered.
enum class EditorThemeMode {
    system,
    dark,
    light,
    tokyoNight,
    catppuccinMocha,
    githubLight,
    solarizedLight,
};

inline constexpr std::array allEditorThemeModes { EditorThemeMode::system, EditorThemeMode::dark,
    EditorThemeMode::light, EditorThemeMode::tokyoNight, EditorThemeMode::catppuccinMocha,
    EditorThemeMode::githubLight, EditorThemeMode::solarizedLight };

QString title(EditorThemeMode mode);
QString displayName(EditorThemeMode mode);
QString subtitle(EditorThemeMode mode);
// The symbol image's name.
QString systemImage(EditorThemeMode mode);
EditorThemePaletteKind paletteKind(EditorThemeMode mode);
QStringList keywords(EditorThemeMode mode);

// The scheme a resolution uses: the given one, else the application's light or dark state, asked
// anew on every call.
ColorScheme effectiveColorScheme(std::optional<ColorScheme> scheme);

// A fresh built-in theme for the mode; only the system mode looks at the scheme (Tokyo Night when
// dark, GitHub Light otherwise).
EditorThemeRef resolvedTheme(EditorThemeMode mode, std::optional<ColorScheme> scheme);

} // namespace EditorEngine

template <>
struct DomainCoding::RawValues<EditorEngine::EditorThemeMode> {
    static constexpr std::string_view typeName = "EditorThemeMode";
    static constexpr std::array cases {
        std::pair { EditorEngine::EditorThemeMode::system, std::string_view("system") },
        std::pair { EditorEngine::EditorThemeMode::dark, std::string_view("dark") },
        std::pair { EditorEngine::EditorThemeMode::light, std::string_view("light") },
        std::pair { EditorEngine::EditorThemeMode::tokyoNight, std::string_view("tokyoNight") },
        std::pair { EditorEngine::EditorThemeMode::catppuccinMocha, std::string_view("catppuccinMocha") },
        std::pair { EditorEngine::EditorThemeMode::githubLight, std::string_view("githubLight") },
        std::pair { EditorEngine::EditorThemeMode::solarizedLight, std::string_view("solarizedLight") },
    };
};
