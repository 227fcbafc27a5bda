/*
 * Supplies the editor's colour scheme from the shell's appearance and passes changes on. The
 * provider asks for the scheme at each call, so it holds no copy that could go stale.
 */
#include "EditorUI/Themes/EditorThemeAppearance.h"

#include "EditorEngine/Themes/ColorScheme.h"
#include "Shell/ApplicationAppearance.h"

namespace EditorUI {

void EditorThemeAppearance::followApplication()
{
    using EditorEngine::ApplicationColorScheme;
    // Makes repeated calls harmless: the first provider stays.
    if (ApplicationColorScheme::hasProvider())
        return;
    Shell::ApplicationAppearance::instance();
    ApplicationColorScheme::setProvider([] {
        return Shell::ApplicationAppearance::instance().colorScheme() == Shell::ColorScheme::dark
            ? EditorEngine::ColorScheme::dark
            : EditorEngine::ColorScheme::light;
    });
}

void EditorThemeAppearance::observe(QObject* context, void (*onChange)(QObject* context))
{
    // With context as the receiver, Qt drops the connection when it is destroyed.
    QObject::connect(&Shell::ApplicationAppearance::instance(), &Shell::ApplicationAppearance::colorSchemeChanged,
        context, [context, onChange] { onChange(context); });
}

} // namespace EditorUI
