#pragma once

#include "Shell/ShellMaterial.h"
#include "ShellDomain/ShellSurfacePresentation.h"

#include <QMetaType>

namespace Shell {

using ShellDomain::ShellSurfacePresentation;

// The look of every shell surface: translucent (over a material) or solid, with its material.
// Carried down the widget tree as an environment value (ShellEnvironment).
struct ShellAppearance {
    ShellSurfacePresentation presentation = ShellSurfacePresentation::translucent;
    ShellMaterial material = ShellMaterial::standard();

    bool operator==(const ShellAppearance&) const = default;

    static const ShellAppearance& translucent();
    static const ShellAppearance& solid();
};

// Divider lines: white at the material's dark opacity in a dark scheme, black at its light
// opacity in a light one.
QColor dividerColor(const ShellAppearance& appearance, ColorScheme scheme);

} // namespace Shell

Q_DECLARE_METATYPE(Shell::ShellAppearance)
