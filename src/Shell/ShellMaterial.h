#pragma once

#include "Shell/ColorScheme.h"
#include "Shell/VisualEffect.h"

#include <QColor>

namespace Shell {

// The colours and opacities of the shell's surfaces.
struct ShellMaterial {
    VisualEffectMaterial effectMaterial = VisualEffectMaterial::hudWindow;
    QColor solidLightColor;
    QColor solidDarkColor;
    double translucentLightOverlay = 0;
    double translucentDarkOverlay = 0;
    double dividerLightOpacity = 0;
    double dividerDarkOpacity = 0;

    bool operator==(const ShellMaterial&) const = default;

    // HUD material; solid sRGB (0.92, 0.93, 0.96) light and (0.055, 0.058, 0.075) dark; overlays
    // 0.58 light, 0.46 dark; dividers 0.10 light, 0.16 dark.
    static const ShellMaterial& standard();

    QColor solidColor(ColorScheme scheme) const { return scheme == ColorScheme::dark ? solidDarkColor : solidLightColor; }
};

} // namespace Shell
