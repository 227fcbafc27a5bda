/*
 * Shows one split as two child widgets with a draggable strip between them. Layout takes the axis
 * from the current size and the share from the external binding or the node's own value, then
 * places the children, the strip and nested splits. A drag runs from the strip's mouse events
 * through `dragDivider`, which sets a new share and lays out again, until `endDividerDrag` forgets
 * the starting share. The strip keeps only the press position; hover and the starting share live
 * in the node, which supplies the line's colour.
 */
#include "Shell/SplitTreeView/SplitNodeView.h"

#include "Shell/SplitTree/BinarySplitLayout.h"

#include "Shell/ShellEnvironment.h"
#include "Shell/ShellTheme.h"

#include <QMouseEvent>
#include <QPainter>

namespace Kavrello {

namespace {

// The divider's grab area reaches this far past its 1-point line on each side.
constexpr int grabMargin = 4;

// The grab strip over a split's line: it draws the line and turns drags into shares.
class SplitDivider : public QWidget {
public:
    explicit SplitDivider(SplitNodeView* node)
        : QWidget(node)
        , node_(node)
    {
        setObjectName(QStringLiteral("kavrello.splitDivider"));
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const bool sideBySide = node_->displayedAxis() == SplitAxis::horizontal;
        // The strip is 4 + 1 + 4 = 9 points across, so the line starts at `grabMargin`.
        const QRectF line = sideBySide ? QRectF(grabMargin, 0, splitDividerThickness, height())
                                       : QRectF(0, grabMargin, width(), splitDividerThickness);
        painter.fillRect(line, node_->dividerColor());
    }
    void enterEvent(QEnterEvent*) override { node_->setHovering(true); }
    void leaveEvent(QEvent*) override { node_->setHovering(false); }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            press_ = event->globalPosition();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Mouse tracking also delivers moves with no button held; those, and drags with other
        // buttons, have no press position.
        if (!press_)
            return;
        // Measured in global coordinates because the strip itself moves during the drag, which
        // would shift local ones.
        const QPointF delta = event->globalPosition() - *press_;
        // A drag starts after one point of movement.
        if (!node_->dragStart() && std::abs(delta.x()) < 1 && std::abs(delta.y()) < 1)
            return;
        node_->dragDivider(node_->displayedAxis() == SplitAxis::horizontal ? delta.x() : delta.y());
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        press_.reset();
        node_->endDividerDrag();
    }

private:
    SplitNodeView* node_;
    std::optional<QPointF> press_;
};

} // namespace

SplitNodeView::SplitNodeView(QWidget* parent)
    : QWidget(parent)
    , divider_(new SplitDivider(this))
{
}

void SplitNodeView::setContent(SplitAxis axis, QWidget* a, QWidget* b, QSizeF minimumA, QSizeF minimumB, double minLeaf)
{
    axis_ = axis;
    // Shown by the tree once every split is placed.
    for (QWidget* child : { a, b }) {
        // A child already here is left alone, since `setParent` hides a widget even when the
        // parent stays the same.
        if (child != nullptr && child->parentWidget() != this)
            child->setParent(this);
    }
    a_ = a;
    b_ = b;
    minimumA_ = minimumA;
    minimumB_ = minimumB;
    minLeaf_ = minLeaf;
    divider_->raise();
    layoutChildren();
}

void SplitNodeView::showChildren()
{
    for (QWidget* child : { a_.data(), b_.data() }) {
        if (child != nullptr)
            child->show();
    }
}

void SplitNodeView::setExternalFraction(std::optional<SplitFractionBinding> binding)
{
    external_ = std::move(binding);
    layoutChildren();
}

SplitAxis SplitNodeView::displayedAxis() const
{
    // Qualified to reach the free function, which this member's name hides.
    return Kavrello::displayedAxis(axis_, size(), minLeaf_);
}

double SplitNodeView::fraction() const
{
    return external_ && external_->get ? external_->get() : stateFraction_;
}

void SplitNodeView::setFraction(double fraction)
{
    // While a setter is bound, `stateFraction_` keeps its old value and applies again once the
    // binding is removed.
    if (external_ && external_->set)
        external_->set(fraction);
    else
        stateFraction_ = fraction;
    layoutChildren();
}

void SplitNodeView::dragDivider(double translation)
{
    const double length = displayedAxis() == SplitAxis::horizontal ? width() : height();
    if (!(length > 0))
        return;
    // The share is captured once per drag because the translation counts from the press. From 0.5
    // over a length of 400, translations of 40 and then 80 give 0.6 and 0.7; adding to the current
    // share would give 0.8.
    if (!dragStart_)
        dragStart_ = fraction();
    if (const auto share = draggedFraction(*dragStart_, translation, length))
        setFraction(*share);
    divider_->update();
}

void SplitNodeView::endDividerDrag()
{
    dragStart_.reset();
    divider_->update();
}

void SplitNodeView::setHovering(bool hovering)
{
    hovering_ = hovering;
    divider_->update();
}

QColor SplitNodeView::dividerColor() const
{
    // A drag keeps the highlight even when the pointer is off the strip.
    if (hovering_ || dragStart_)
        return Shell::ShellEnvironment::colorScheme(this) == Shell::ColorScheme::dark ? QColor(161, 161, 170) : QColor(113, 113, 122);
    return Shell::ShellTheme::hairline(this);
}

void SplitNodeView::layoutChildren()
{
    // Taken afresh on each layout, so a resize can turn the split; the minimums and the cursor
    // below follow the shown axis.
    const SplitAxis shown = displayedAxis();
    const bool sideBySide = shown == SplitAxis::horizontal;
    BinarySplitLayout layout;
    layout.axis = shown;
    layout.fraction = fraction();
    layout.dividerThickness = splitDividerThickness;
    layout.minLead = sideBySide ? minimumA_.width() : minimumA_.height();
    layout.minTrail = sideBySide ? minimumB_.width() : minimumB_.height();
    const BinarySplitLayout::Placement placement = layout.place(QRectF(rect()));
    if (a_)
        a_->setGeometry(placement.first.toRect());
    if (b_)
        b_->setGeometry(placement.second.toRect());
    const QRect line = placement.divider.toRect();
    // The widened strip overlaps both children by `grabMargin`, so it must be raised above them to
    // receive the mouse there.
    divider_->setGeometry(sideBySide ? line.adjusted(-grabMargin, 0, grabMargin, 0) : line.adjusted(0, -grabMargin, 0, grabMargin));
    divider_->setCursor(sideBySide ? Qt::SplitHCursor : Qt::SplitVCursor);
    divider_->raise();
    // Nested splits are laid out explicitly: `setGeometry` sends no resize event when the size is
    // unchanged, and delays it while the widget is hidden, yet their shares or minimums may have
    // changed.
    if (auto* node = qobject_cast<SplitNodeView*>(a_.data()))
        node->layoutChildren();
    if (auto* node = qobject_cast<SplitNodeView*>(b_.data()))
        node->layoutChildren();
}

void SplitNodeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

} // namespace Kavrello
