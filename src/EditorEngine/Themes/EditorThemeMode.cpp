/*
 * Describes the built-in theme modes and creates the theme object for each. The text getters all
 * read one static table, indexed by the mode's numeric value. Theme creation is separate: a switch
 * picks the class, and the system mode first settles on a light or dark scheme. A new mode
 * therefore needs both a table row and a switch case.
 */
#include "EditorEngine/Themes/EditorThemeMode.h"

#include "EditorEngine/Themes/CatppuccinMochaEditorTheme.h"
#include "EditorEngine/Themes/DarkEditorTheme.h"
#include "EditorEngine/Themes/GitHubLightEditorTheme.h"
#include "EditorEngine/Themes/LightEditorTheme.h"
#include "EditorEngine/Themes/SolarizedLightEditorTheme.h"
#include "EditorEngine/Themes/TokyoNightEditorTheme.h"

namespace EditorEngine {

namespace {

// One table row; the pointers refer to string literals, which live as long as the program.
struct ModeTexts {
    const char* title;
    const char* displayName;
    const char* subtitle;
    const char* systemImage;
    EditorThemePaletteKind kind;
    // A view that does not own its elements. Its backing array lasts as long as the table because
    // the static table is initialised in place with nested braces.
    std::initializer_list<const char*> keywords;
};

const ModeTexts& texts(EditorThemeMode mode)
{
    // Rows stand in the order of the enumerators; inserting or moving one without the other gives
    // modes each other's texts.
    static const std::array<ModeTexts, 7> table { {
        { "System", "System theme", "Use Tokyo Night in dark mode and GitHub Light in light mode.",
            "circle.lefthalf.filled", EditorThemePaletteKind::adaptive,
            { "editor", "theme", "system", "auto", "appearance" } },
        { "Classic Dark", "Classic Dark", "Use the dark editor color scheme.", "moon.fill",
            EditorThemePaletteKind::dark, { "editor", "theme", "dark", "classic" } },
        { "Classic Light", "Classic Light", "Use the light editor color scheme.", "sun.max.fill",
            EditorThemePaletteKind::light, { "editor", "theme", "light", "classic" } },
        { "Tokyo Night", "Tokyo Night", "Use a cool blue dark scheme tuned for long coding sessions.", "sparkles",
            EditorThemePaletteKind::dark, { "editor", "theme", "tokyo", "night", "blue", "dark" } },
        { "Catppuccin Mocha", "Catppuccin Mocha", "Use a soft warm dark scheme with pastel syntax colors.",
            "cup.and.saucer.fill", EditorThemePaletteKind::dark,
            { "editor", "theme", "catppuccin", "mocha", "pastel", "dark" } },
        { "GitHub Light", "GitHub Light", "Use a crisp high-contrast light scheme inspired by GitHub.",
            "doc.text.magnifyingglass", EditorThemePaletteKind::light,
            { "editor", "theme", "github", "light", "white" } },
        { "Solarized Light", "Solarized Light", "Use a calm warm light scheme for lower eye strain.",
            "sun.horizon.fill", EditorThemePaletteKind::light, { "editor", "theme", "solarized", "light", "warm" } },
    } };
    // The value is the row number: tokyoNight is 3 and reads the fourth row. The index is not
    // range-checked, so the mode must be one of the seven enumerators.
    return table[static_cast<size_t>(mode)];
}

} // namespace

QString title(EditorThemeMode mode)
{
    // Latin-1 decoding takes one byte per character, so table texts have to stay within ASCII to
    // read the same whatever the source encoding.
    return QString::fromLatin1(texts(mode).title);
}

QString displayName(EditorThemeMode mode)
{
    return QString::fromLatin1(texts(mode).displayName);
}

QString subtitle(EditorThemeMode mode)
{
    return QString::fromLatin1(texts(mode).subtitle);
}

QString systemImage(EditorThemeMode mode)
{
    return QString::fromLatin1(texts(mode).systemImage);
}

EditorThemePaletteKind paletteKind(EditorThemeMode mode)
{
    return texts(mode).kind;
}

QStringList keywords(EditorThemeMode mode)
{
    QStringList list;
    for (const char* keyword : texts(mode).keywords)
        list.append(QString::fromLatin1(keyword));
    return list;
}

ColorScheme effectiveColorScheme(std::optional<ColorScheme> scheme)
{
    return scheme.value_or(ApplicationColorScheme::current());
}

// The scheme only selects the theme class. It is not stored in the theme, whose named colours
// still follow the application's state when read.
EditorThemeRef resolvedTheme(EditorThemeMode mode, std::optional<ColorScheme> scheme)
{
    switch (mode) {
    case EditorThemeMode::system:
        // A given scheme wins over the application's: passing light yields GitHub Light even while
        // the application is dark.
        if (effectiveColorScheme(scheme) == ColorScheme::dark)
            return std::make_shared<TokyoNightEditorTheme>();
        return std::make_shared<GitHubLightEditorTheme>();
    case EditorThemeMode::dark:
        return std::make_shared<DarkEditorTheme>();
    case EditorThemeMode::light:
        return std::make_shared<LightEditorTheme>();
    case EditorThemeMode::tokyoNight:
        return std::make_shared<TokyoNightEditorTheme>();
    case EditorThemeMode::catppuccinMocha:
        return std::make_shared<CatppuccinMochaEditorTheme>();
    case EditorThemeMode::githubLight:
        return std::make_shared<GitHubLightEditorTheme>();
    case EditorThemeMode::solarizedLight:
        return std::make_shared<SolarizedLightEditorTheme>();
    }
    // Reached only by a value outside the enumerators. With no default label above, compilers can
    // warn about a mode that lacks a case.
    return std::make_shared<GitHubLightEditorTheme>();
}

} // namespace EditorEngine
