/*
 * Fills a header's background with its material and a tint over it. The static paint() does the
 * work for this widget and for ShellHeaderSegment, so both look the same for the same style and
 * scheme.
 */
#include "Shell/ShellHeaderSurface.h"

#include "Shell/ShellEnvironment.h"
#include "Shell/ShellVisualEffectBackground.h"

#include <QPainter>

namespace Shell {

ShellHeaderSurface::ShellHeaderSurface(ShellHeaderStyle style, QWidget* parent) : QWidget(parent), style_(std::move(style)) { }

void ShellHeaderSurface::setStyle(const ShellHeaderStyle& style)
{
    if (style_ == style)
        return;
    style_ = style;
    update();
}

void ShellHeaderSurface::paint(QPainter& painter, const QRectF& rect, const ShellHeaderStyle& style, ColorScheme scheme)
{
    if (style.material)
        painter.fillRect(rect, ShellVisualEffectBackground::materialColor(*style.material, scheme));
    QColor tint = style.tint.resolved(scheme);
    // The tint's own alpha is scaled, not replaced: 0.5 at an opacity of 0.18 gives 0.09.
    tint.setAlphaF(static_cast<float>(tint.alphaF() * style.tintOpacity));
    if (tint.alpha() > 0)
        painter.fillRect(rect, tint);
}

void ShellHeaderSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), style_, ShellEnvironment::colorScheme(this));
}

} // namespace Shell
