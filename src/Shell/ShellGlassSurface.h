#pragma once

#include "Shell/ColorScheme.h"
#include "Shell/ShellAppearance.h"

#include <QWidget>

class QPainter;

namespace Shell {

// A full-bleed background for one of four tones, from the environment's shell appearance and
// colour scheme, in four layers: the material's backdrop (window tone, translucent only), a wash
// of the scheme's surface colour, a faint diagonal sheen (screen blending when dark, overlay when
// light), and a tint of the surface colour. Solid, the wash and tint are opaque, so the surface is
// exactly the scheme's colour.
class ShellGlassSurface : public QWidget {
    Q_OBJECT
public:
    enum class Tone { window, toolbar, panel, terminal };

    explicit ShellGlassSurface(Tone tone, QWidget* parent = nullptr);

    Tone tone() const { return tone_; }
    void setTone(Tone tone);

    static bool showsBackdrop(Tone tone, const ShellAppearance& appearance);
    static double washOpacity(Tone tone, const ShellAppearance& appearance);
    static double tintOpacity(ColorScheme scheme, const ShellAppearance& appearance);
    static void paint(QPainter& painter, const QRectF& rect, Tone tone, ColorScheme scheme, const ShellAppearance& appearance);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone tone_;
};

} // namespace Shell
