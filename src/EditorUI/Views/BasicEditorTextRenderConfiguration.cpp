/*
 * Builds a string from a theme's type and three of its colours, so that themes can be compared
 * without keeping the theme itself.
 */
#include "EditorUI/Views/BasicEditorTextRenderConfiguration.h"

#include <typeinfo>

namespace EditorUI {

namespace {
QString colorText(const QColor& color)
{
    // Colours given in another model, such as HSV, are brought to RGB first so their components
    // compare alike.
    const QColor rgb = color.toRgb();
    return QString::asprintf("%.3f,%.3f,%.3f,%.3f", rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}
} // namespace

QString BasicEditorTextRenderConfiguration::themeIdentifierOf(const EditorEngine::EditorTheme& theme)
{
    return QString::fromLatin1(typeid(theme).name()) + u'|' + colorText(theme.editorBackground()) + u'|' + colorText(theme.textForeground()) + u'|'
        + colorText(theme.gutterBackground());
}

} // namespace EditorUI
