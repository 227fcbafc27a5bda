/*
 * Fills a widget with one opaque colour chosen from its material and the current colour scheme.
 * The blending mode and state are stored and compared but do not enter into the colour. The scheme
 * is read at paint time, so no colour is kept that could go stale.
 */
#include "Shell/ShellVisualEffectBackground.h"

#include "Shell/ShellEnvironment.h"
#include "Shell/ShellMaterial.h"

#include <QPainter>

namespace Shell {

ShellVisualEffectBackground::ShellVisualEffectBackground(VisualEffectMaterial material,
    VisualEffectBlendingMode blendingMode, VisualEffectState state, QWidget* parent)
    : QWidget(parent), material_(material), blendingMode_(blendingMode), state_(state)
{
}

void ShellVisualEffectBackground::configure(VisualEffectMaterial material, VisualEffectBlendingMode blendingMode,
    VisualEffectState state)
{
    // Setting the same three values again schedules no repaint.
    if (material_ == material && blendingMode_ == blendingMode && state_ == state)
        return;
    material_ = material;
    blendingMode_ = blendingMode;
    state_ = state;
    update();
}

QColor ShellVisualEffectBackground::materialColor(VisualEffectMaterial material, ColorScheme scheme)
{
    const bool dark = scheme == ColorScheme::dark;
    switch (material) {
    case VisualEffectMaterial::titlebar:
        return dark ? QColor(0x2A, 0x2B, 0x2F) : QColor(0xE9, 0xEA, 0xEE);
    case VisualEffectMaterial::sidebar:
        return dark ? QColor(0x22, 0x23, 0x27) : QColor(0xEE, 0xEF, 0xF3);
    case VisualEffectMaterial::headerView:
        return dark ? QColor(0x26, 0x27, 0x2B) : QColor(0xF4, 0xF5, 0xF8);
    case VisualEffectMaterial::hudWindow:
        // The standard material's own surface colours.
        return ShellMaterial::standard().solidColor(scheme);
    }
    // Reached only by a value outside the enumerators. With no default label in the switch,
    // compilers can warn when a new material is left unhandled.
    return ShellMaterial::standard().solidColor(scheme);
}

void ShellVisualEffectBackground::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), materialColor(material_, ShellEnvironment::colorScheme(this)));
}

} // namespace Shell
