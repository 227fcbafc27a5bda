#pragma once

#include "Shell/AdaptiveColor.h"
#include "Shell/VisualEffect.h"

#include <optional>

namespace Shell {

// How a header bar looks: its height, an optional material behind it, a tint over that, and an
// optional 1-point bottom hairline.
struct ShellHeaderStyle {
    double height = 44;
    std::optional<VisualEffectMaterial> material;
    VisualEffectBlendingMode blendingMode = VisualEffectBlendingMode::withinWindow;
    AdaptiveColor tint;
    double tintOpacity = 0;
    AdaptiveColor divider;
    bool showsBottomDivider = false;

    bool operator==(const ShellHeaderStyle&) const = default;

    // Each 44 high with the theme's divider colour.
    static ShellHeaderStyle transparent();
    static ShellHeaderStyle toolbar();
    static ShellHeaderStyle titlebar();
    static ShellHeaderStyle sidebar();
    static ShellHeaderStyle panelHeader();
};

} // namespace Shell
