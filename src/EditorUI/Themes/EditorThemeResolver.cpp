/*
 * Picks a theme from the parsed selection: a built-in mode resolves directly, an installed theme
 * is looked up in the store by its slug.
 */
#include "EditorUI/Themes/EditorThemeResolver.h"

#include "EditorEngine/Themes/EditorThemeSelection.h"
#include "EditorUI/Themes/InstalledVSCodeThemeStore.h"

namespace EditorUI {

using namespace EditorEngine;

EditorThemeRef EditorThemeResolver::resolve(const QString& rawSelection, std::optional<ColorScheme> colorScheme,
    InstalledVSCodeThemeStore& store)
{
    const auto selection = EditorThemeSelection::fromRawValue(rawSelection);
    if (const auto* mode = std::get_if<EditorThemeMode>(&selection.value))
        return resolvedTheme(*mode, colorScheme);
    // A null result falls through to the system mode, with the same colour scheme.
    if (auto theme = store.theme(std::get<EditorThemeSelection::InstalledVSCode>(selection.value).slug))
        return theme;
    return resolvedTheme(EditorThemeMode::system, colorScheme);
}

} // namespace EditorUI
