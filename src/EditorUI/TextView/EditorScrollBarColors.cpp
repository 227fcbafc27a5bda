#include "EditorUI/TextView/EditorScrollBarColors.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace EditorUI {

namespace {

QColor mix(const QColor& base, const QColor& over, double amount)
{
    return QColor::fromRgbF(float(base.redF() + (over.redF() - base.redF()) * amount), float(base.greenF() + (over.greenF() - base.greenF()) * amount),
        float(base.blueF() + (over.blueF() - base.blueF()) * amount));
}

} // namespace

void applyEditorScrollBarColors(QAbstractScrollArea& area, const EditorEngine::EditorTheme& theme)
{
    const QColor background = theme.editorBackground();
    const QColor foreground = theme.textForeground();
    for (QScrollBar* bar : { area.verticalScrollBar(), area.horizontalScrollBar() }) {
        QPalette colors = bar->palette();
        for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
            // The groove is the text's background; the handle stands out from it a little.
            colors.setColor(group, QPalette::Window, background);
            colors.setColor(group, QPalette::Base, background);
            colors.setColor(group, QPalette::Button, mix(background, foreground, 0.22));
            colors.setColor(group, QPalette::Light, mix(background, foreground, 0.3));
            colors.setColor(group, QPalette::Midlight, mix(background, foreground, 0.26));
            colors.setColor(group, QPalette::Mid, mix(background, foreground, 0.16));
            colors.setColor(group, QPalette::Dark, mix(background, foreground, 0.1));
            colors.setColor(group, QPalette::Shadow, mix(background, Qt::black, 0.5));
            colors.setColor(group, QPalette::WindowText, foreground);
            colors.setColor(group, QPalette::ButtonText, foreground);
        }
        bar->setPalette(colors);
    }
    // The corner between the two bars too.
    QPalette corner = area.palette();
    corner.setColor(QPalette::Window, background);
    area.setPalette(corner);
}

} // namespace EditorUI
