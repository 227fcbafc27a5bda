/*
 * Paints a surface as stacked fills whose strengths come from the tone, the scheme and the
 * appearance. paintEvent() reads the scheme and appearance from ShellEnvironment at each paint and
 * hands them to the static paint(), which needs no widget and can serve other painters. The
 * helpers showsBackdrop(), washOpacity() and tintOpacity() hold the choices, so the layers' rules
 * can be asked for without painting.
 */
#include "Shell/ShellGlassSurface.h"

#include "Shell/ShellEnvironment.h"
#include "Shell/ShellTheme.h"
#include "Shell/ShellVisualEffectBackground.h"

#include <QLinearGradient>
#include <QPainter>

namespace Shell {

namespace {

// Replaces the colour's alpha rather than scaling it, so an alpha already in the colour is lost.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

bool translucent(const ShellAppearance& appearance)
{
    return appearance.presentation == ShellSurfacePresentation::translucent;
}

} // namespace

ShellGlassSurface::ShellGlassSurface(Tone tone, QWidget* parent) : QWidget(parent), tone_(tone) { }

void ShellGlassSurface::setTone(Tone tone)
{
    if (tone_ == tone)
        return;
    tone_ = tone;
    update();
}

// Tone matters only here and in washOpacity(), and both just tell window from the rest, so
// toolbar, panel and terminal paint alike.
bool ShellGlassSurface::showsBackdrop(Tone tone, const ShellAppearance& appearance)
{
    return translucent(appearance) && tone == Tone::window;
}

double ShellGlassSurface::washOpacity(Tone tone, const ShellAppearance& appearance)
{
    if (!translucent(appearance))
        return 1;
    return tone == Tone::window ? 0.08 : 0.04;
}

double ShellGlassSurface::tintOpacity(ColorScheme scheme, const ShellAppearance& appearance)
{
    if (!translucent(appearance))
        return 1;
    return scheme == ColorScheme::dark ? appearance.material.translucentDarkOverlay : appearance.material.translucentLightOverlay;
}

void ShellGlassSurface::paint(QPainter& painter, const QRectF& rect, Tone tone, ColorScheme scheme, const ShellAppearance& appearance)
{
    const bool dark = scheme == ColorScheme::dark;
    const QColor surface = appearance.material.solidColor(scheme);
    // Callers get their painter back with the composition mode it came with.
    painter.save();
    if (showsBackdrop(tone, appearance))
        painter.fillRect(rect, ShellVisualEffectBackground::materialColor(appearance.material.effectMaterial, scheme));
    painter.fillRect(rect, withAlpha(surface, washOpacity(tone, appearance)));

    QLinearGradient sheen(rect.topLeft(), rect.bottomRight());
    sheen.setColorAt(0, withAlpha(Qt::white, dark ? 0.018 : 0.12));
    sheen.setColorAt(0.5, withAlpha(ShellTheme::systemAccent(), 0.03));
    sheen.setColorAt(1, Qt::transparent);
    painter.setCompositionMode(dark ? QPainter::CompositionMode_Screen : QPainter::CompositionMode_Overlay);
    painter.fillRect(rect, sheen);
    // The tint must be laid over normally; left in screen or overlay mode it would blend with the
    // layers below, and a solid surface would not end up as its plain colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    painter.fillRect(rect, withAlpha(surface, tintOpacity(scheme, appearance)));
    painter.restore();
}

void ShellGlassSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), tone_, ShellEnvironment::colorScheme(this), ShellEnvironment::shellAppearance(this));
}

} // namespace Shell
