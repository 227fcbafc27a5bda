#pragma once

#include "Shell/SplitTree/LayoutLeaf.h"
#include "Shell/SplitTree/SplitAxis.h"
#include "Shell/SplitTree/SplitTree.h"

#include <QRectF>
#include <QSizeF>

#include <algorithm>

namespace Kavrello {

// Places a split's first child, its divider and its second child along the axis: the first
// child gets `fraction` of the length beside the divider, kept to the two minimums where they fit,
// else the shortage is shared in proportion to them. Lengths are whole points, halves rounded
// away from zero.
struct BinarySplitLayout {
    SplitAxis axis = SplitAxis::horizontal;
    double fraction = 0.5;
    double dividerThickness = 1;
    double minLead = 0;
    double minTrail = 0;

    struct Lengths {
        double lead = 0;
        double trail = 0;
        bool operator==(const Lengths&) const = default;
    };
    struct Placement {
        QRectF first;
        QRectF divider;
        QRectF second;
        bool operator==(const Placement&) const = default;
    };

    Lengths lengths(double length) const;
    Placement place(const QRectF& bounds) const;
};

// The smallest size a tree can take with every leaf at least `minLeaf` square, each split counted
// along its declared axis.
template <typename Leaf>
QSizeF minimumSize(const SplitTree<Leaf>& tree, double minLeaf, double dividerThickness)
{
    const auto* split = tree.asSplit();
    if (split == nullptr)
        return { minLeaf, minLeaf };
    const QSizeF a = minimumSize(*split->a, minLeaf, dividerThickness);
    const QSizeF b = minimumSize(*split->b, minLeaf, dividerThickness);
    if (split->axis == SplitAxis::horizontal)
        return { a.width() + dividerThickness + b.width(), std::max(a.height(), b.height()) };
    return { std::max(a.width(), b.width()), a.height() + dividerThickness + b.height() };
}

// The room a pane or the editor is given along a split's axis in the window: a split without room
// for two of these turns to the other axis.
inline constexpr double paneMinimumLeafSize = 240;

// The axis a split is shown along: its own, unless it has been measured (length above 0) and
// lacks room for two leaves of `minLeaf`, when it turns to the other.
SplitAxis displayedAxis(SplitAxis declared, const QSizeF& measured, double minLeaf);

// A divider drag's new share: from the share at the drag's start, moved by the translation over
// the node's whole length (divider included), kept within 0.15 and 0.85. None while the node has
// no length.
std::optional<double> draggedFraction(double startFraction, double translation, double length);

} // namespace Kavrello
