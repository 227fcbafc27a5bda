#pragma once

#include "EditorEngine/Themes/ColorScheme.h"

#include <QColor>

namespace EditorEngine {

// The desktop's named colours the editor themes lean on, with the accent. Each has one value for
// light and one for dark, chosen when the colour is read.
enum class SystemColor {
    red,
    green,
    orange,
    purple,
    blue,
    indigo,
    teal,
    gray,
    controlAccent,
    selectedTextBackground,
    secondaryLabel,
    yellow,
    label,
    separator,
    textBackground,
    underPageBackground,
};

QColor systemColorValue(SystemColor color, ColorScheme scheme);

} // namespace EditorEngine
