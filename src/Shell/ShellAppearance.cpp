/*
 * Supplies the stock material and the two stock appearances, which differ only in presentation,
 * and derives divider colours from a material. Each stock value is built on first use, so other
 * static objects can ask for it during start-up.
 */
#include "Shell/ShellAppearance.h"

namespace Shell {

const ShellMaterial& ShellMaterial::standard()
{
    // The values are matched to ShellMaterial's members by position, so their order must follow
    // its declaration.
    static const ShellMaterial material {
        VisualEffectMaterial::hudWindow,
        QColor::fromRgbF(0.92f, 0.93f, 0.96f),
        QColor::fromRgbF(0.055f, 0.058f, 0.075f),
        0.58,
        0.46,
        0.10,
        0.16,
    };
    return material;
}

const ShellAppearance& ShellAppearance::translucent()
{
    static const ShellAppearance appearance { ShellSurfacePresentation::translucent, ShellMaterial::standard() };
    return appearance;
}

const ShellAppearance& ShellAppearance::solid()
{
    static const ShellAppearance appearance { ShellSurfacePresentation::solid, ShellMaterial::standard() };
    return appearance;
}

QColor dividerColor(const ShellAppearance& appearance, ColorScheme scheme)
{
    // Only the alpha comes from the material; the base is pure white or black.
    QColor color = scheme == ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black);
    color.setAlphaF(static_cast<float>(scheme == ColorScheme::dark ? appearance.material.dividerDarkOpacity
                                                                    : appearance.material.dividerLightOpacity));
    return color;
}

} // namespace Shell
