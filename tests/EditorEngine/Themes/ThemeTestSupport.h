#pragma once

#include "EditorEngine/Themes/ColorScheme.h"

#include <QColor>
#include <QString>

namespace ThemeTesting {

// Fixes the application's light or dark state for one test.
class FixedColorScheme {
public:
    explicit FixedColorScheme(EditorEngine::ColorScheme scheme) { set(scheme); }
    ~FixedColorScheme() { EditorEngine::ApplicationColorScheme::setProvider(nullptr); }
    void set(EditorEngine::ColorScheme scheme)
    {
        EditorEngine::ApplicationColorScheme::setProvider([scheme] { return scheme; });
    }
};

// "#RRGGBBAA" of a colour in 8-bit channels.
inline QString hex(const QColor& color)
{
    return QStringLiteral("#%1%2%3%4")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .arg(color.alpha(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace ThemeTesting
