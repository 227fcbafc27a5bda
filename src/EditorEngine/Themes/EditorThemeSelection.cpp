/*
 * Converts a theme choice to and from its string form.
 */
#include "EditorEngine/Themes/EditorThemeSelection.h"

namespace EditorEngine {

EditorThemeSelection EditorThemeSelection::fromRawValue(QStringView raw)
{
    // The size test sends a bare "vscode:" on to the mode lookup, where it matches nothing and
    // becomes the system mode; "vscode:abc" gives the slug "abc".
    if (raw.startsWith(installedPrefix) && raw.size() > installedPrefix.size())
        return installedVSCode(raw.mid(installedPrefix.size()).toString());
    return builtin(DomainCoding::fromRawValue<EditorThemeMode>(raw).value_or(EditorThemeMode::system));
}

QString EditorThemeSelection::rawValue() const
{
    if (const auto* installed = std::get_if<InstalledVSCode>(&value))
        return QString(installedPrefix) + installed->slug;
    return DomainCoding::rawValue(std::get<EditorThemeMode>(value));
}

} // namespace EditorEngine
