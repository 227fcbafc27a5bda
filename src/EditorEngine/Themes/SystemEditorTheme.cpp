/*
 * Keeps the optional own appearance as one atomic integer, converts it both ways, and picks the
 * member theme that the header's colour getters forward to.
 */
#include "EditorEngine/Themes/SystemEditorTheme.h"

namespace EditorEngine {

std::optional<ColorScheme> SystemEditorTheme::appearance() const
{
    switch (appearance_.load()) {
    case 1:
        return ColorScheme::light;
    case 2:
        return ColorScheme::dark;
    default:
        return std::nullopt;
    }
}

void SystemEditorTheme::setAppearance(std::optional<ColorScheme> appearance)
{
    appearance_ = !appearance ? 0 : (*appearance == ColorScheme::dark ? 2 : 1);
}

bool SystemEditorTheme::isDark() const
{
    // The application's scheme is queried even when an own appearance is set, because value_or
    // evaluates its argument first.
    return appearance().value_or(ApplicationColorScheme::current()) == ColorScheme::dark;
}

const FixedEditorTheme& SystemEditorTheme::current() const
{
    if (isDark())
        return darkTheme_;
    return lightTheme_;
}

} // namespace EditorEngine
