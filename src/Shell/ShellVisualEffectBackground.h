#pragma once

#include "Shell/ColorScheme.h"
#include "Shell/VisualEffect.h"

#include <QWidget>

namespace Shell {

// The backdrop of a glass material. Linux has no portable blur of what lies behind a window, and
// a see-through window without one would put the desktop under text, so each material is drawn
// as an opaque colour for its scheme.
class ShellVisualEffectBackground : public QWidget {
    Q_OBJECT
public:
    explicit ShellVisualEffectBackground(VisualEffectMaterial material = VisualEffectMaterial::hudWindow,
        VisualEffectBlendingMode blendingMode = VisualEffectBlendingMode::withinWindow,
        VisualEffectState state = VisualEffectState::active, QWidget* parent = nullptr);

    // Reconfigures the existing view in place.
    void configure(VisualEffectMaterial material, VisualEffectBlendingMode blendingMode, VisualEffectState state);
    VisualEffectMaterial material() const { return material_; }
    VisualEffectBlendingMode blendingMode() const { return blendingMode_; }
    VisualEffectState state() const { return state_; }

    static QColor materialColor(VisualEffectMaterial material, ColorScheme scheme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VisualEffectMaterial material_;
    VisualEffectBlendingMode blendingMode_;
    VisualEffectState state_;
};

} // namespace Shell
