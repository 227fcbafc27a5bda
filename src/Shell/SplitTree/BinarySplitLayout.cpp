/*
 * Does the arithmetic of a split without touching a widget: dividing a length, placing the
 * rectangles, choosing the axis and turning a drag into a share.
 */
#include "Shell/SplitTree/BinarySplitLayout.h"

#include <cmath>

namespace Kavrello {

BinarySplitLayout::Lengths BinarySplitLayout::lengths(double length) const
{
    const double available = length - dividerThickness;
    if (available <= 0)
        return { 0, 0 };
    double lead = 0;
    // With length 501, divider 1, fraction 0.3 and minimums of 240, 500 is available: the lead's
    // 150 is raised to 240 and the trail gets 260. With length 301 and minimums 240 and 120, only
    // 300 is available for 360, so the lead gets 240 * 300 / 360 = 200 and the trail 100.
    if (available >= minLead + minTrail)
        lead = std::round(std::min(std::max(minLead, fraction * available), available - minTrail));
    else if (minLead + minTrail > 0)
        lead = std::round(minLead * available / (minLead + minTrail));
    else
        lead = std::round(fraction * available);
    // The trail is the remainder, so rounding the lead leaves no gap or overlap.
    return { lead, available - lead };
}

BinarySplitLayout::Placement BinarySplitLayout::place(const QRectF& bounds) const
{
    const bool sideBySide = axis == SplitAxis::horizontal;
    const Lengths l = lengths(sideBySide ? bounds.width() : bounds.height());
    if (sideBySide) {
        const double x = bounds.x();
        return { QRectF(x, bounds.y(), l.lead, bounds.height()), QRectF(x + l.lead, bounds.y(), dividerThickness, bounds.height()),
            QRectF(x + l.lead + dividerThickness, bounds.y(), l.trail, bounds.height()) };
    }
    const double y = bounds.y();
    return { QRectF(bounds.x(), y, bounds.width(), l.lead), QRectF(bounds.x(), y + l.lead, bounds.width(), dividerThickness),
        QRectF(bounds.x(), y + l.lead + dividerThickness, bounds.width(), l.trail) };
}

SplitAxis displayedAxis(SplitAxis declared, const QSizeF& measured, double minLeaf)
{
    const double length = declared == SplitAxis::horizontal ? measured.width() : measured.height();
    // The divider is not counted: with `minLeaf` 240, a width of 479 turns the split and 480 does
    // not.
    if (length > 0 && length < 2 * minLeaf)
        return declared == SplitAxis::horizontal ? SplitAxis::vertical : SplitAxis::horizontal;
    return declared;
}

std::optional<double> draggedFraction(double startFraction, double translation, double length)
{
    if (!(length > 0))
        return std::nullopt;
    return std::clamp(startFraction + translation / length, 0.15, 0.85);
}

} // namespace Kavrello
