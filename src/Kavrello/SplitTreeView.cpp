/*
 * Keeps a tree of widgets in step with a layout tree, reusing the views of leaves and splits that
 * are still there. A new tree is built, stripped of leftovers, placed and only then shown, in that
 * order. Placement runs from the root down, each split dividing its own rectangle and then having
 * nested splits do the same. A drag on a divider goes to its split node, which turns the movement
 * into a share, stores it with the owner's binding or in itself, and places its children again.
 */
#include "Kavrello/SplitTreeView.h"

#include "Kavrello/Colors/KavrelloColors.h"
#include "Shell/ShellEnvironment.h"

#include <QMouseEvent>
#include <QPainter>

namespace Kavrello {

namespace {

// The divider's grab area reaches this far past its 1-point line on each side.
constexpr int grabMargin = 4;

// Identifies a split by its axis and the leaves on each side, so its view, and the share kept
// there, survives a change of nesting within one side. A horizontal split of p1 against p2 and p3
// gives "h:p1|p2,p3". A leaf added to either side changes the key and so brings a new view. The
// tree must be a split, as the pointer is used unchecked.
QString nodeKey(const LayoutTree& tree)
{
    const auto* split = tree.asSplit();
    const auto names = [](const LayoutTree& side) {
        QStringList ids;
        for (const LayoutLeaf& leaf : side.leaves())
            ids << (leaf.pane ? leaf.pane->rawValue : QStringLiteral("\x01editor"));
        return ids.join(u',');
    };
    return (split->axis == SplitAxis::horizontal ? QStringLiteral("h:") : QStringLiteral("v:")) + names(*split->a) + u'|' + names(*split->b);
}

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
        // The strip is wider than the line, so the line is drawn grabMargin in from its edge,
        // which undoes the widening in layoutChildren().
        const bool sideBySide = node_->displayedAxis() == SplitAxis::horizontal;
        const QRectF line = sideBySide ? QRectF(grabMargin, 0, SplitTreeView::dividerThickness, height())
                                       : QRectF(0, grabMargin, width(), SplitTreeView::dividerThickness);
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
        // Mouse tracking delivers moves with no button held, so only a recorded left press makes
        // them a drag.
        if (!press_)
            return;
        // Global coordinates are needed because the strip itself moves during the drag, which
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

SplitTreeView::SplitTreeView(LeafFactory makeLeaf, QWidget* parent)
    : QWidget(parent)
    , makeLeaf_(std::move(makeLeaf))
{
}

SplitNodeView* SplitTreeView::rootNode() const
{
    return qobject_cast<SplitNodeView*>(root_.data());
}

void SplitTreeView::setTree(const std::optional<LayoutTree>& tree, double minLeaf, std::optional<FractionBinding> rootFraction)
{
    FractionSource fractions;
    if (rootFraction) {
        // The lambda holds its own copy of the binding. Without a root binding the source stays
        // empty and every split uses its own share.
        fractions = [binding = *rootFraction](const LayoutTree&, bool isRoot) {
            return isRoot ? std::optional(binding) : std::nullopt;
        };
    }
    setTree(tree, minLeaf, std::move(fractions));
}

void SplitTreeView::setFractions(FractionSource fractions)
{
    // Views stay as they are here; nodes are found by key in the current tree and only their
    // bindings change.
    fractions_ = std::move(fractions);
    if (tree_)
        bindFractions(*tree_, true);
    relayout();
}

void SplitTreeView::bindFractions(const LayoutTree& tree, bool isRoot)
{
    const auto* split = tree.asSplit();
    if (split == nullptr)
        return;
    if (SplitNodeView* node = nodes_.value(nodeKey(tree)))
        node->setExternalFraction(fractions_ ? fractions_(tree, isRoot) : std::nullopt);
    bindFractions(*split->a, false);
    bindFractions(*split->b, false);
}

void SplitTreeView::setTree(const std::optional<LayoutTree>& tree, double minLeaf, FractionSource fractions)
{
    tree_ = tree;
    minLeaf_ = minLeaf;
    fractions_ = std::move(fractions);
    // build() takes surviving views out of these old maps and into the emptied members, so
    // whatever is left in the old maps afterwards no longer belongs to the tree.
    QHash<LayoutLeaf, QPointer<QWidget>> oldLeaves = std::exchange(leaves_, {});
    QHash<QString, QPointer<SplitNodeView>> oldNodes = std::exchange(nodes_, {});
    QWidget* root = tree_ ? build(*tree_, oldLeaves, oldNodes, true) : nullptr;
    // A leaf that was inside a split can become the root. It must change parent before the old
    // splits are deleted, since a deleted widget takes its children with it.
    if (root != nullptr && root->parentWidget() != this)
        root->setParent(this);
    root_ = root;
    // Leaves that left go first: a split that goes may still hold one.
    for (const QPointer<QWidget>& leaf : std::as_const(oldLeaves))
        delete leaf.data();
    // Deleting an outer split may delete a nested one too; the QPointer then reads null and its
    // own delete does nothing.
    for (const QPointer<SplitNodeView>& node : std::as_const(oldNodes))
        delete node.data();
    // Placed before anything is shown: a leaf moved into a new split gets its size once, never
    // the new split's unplaced one on the way (a terminal would reflow through it).
    relayout();
    if (root != nullptr)
        root->show();
    for (const QPointer<SplitNodeView>& node : std::as_const(nodes_))
        node->showChildren();
}

QWidget* SplitTreeView::build(const LayoutTree& tree, QHash<LayoutLeaf, QPointer<QWidget>>& oldLeaves,
    QHash<QString, QPointer<SplitNodeView>>& oldNodes, bool isRoot)
{
    if (const LayoutLeaf* leaf = tree.asLeaf()) {
        // A view that was destroyed elsewhere reads as null and is made anew, just like that of a
        // new leaf.
        QPointer<QWidget> view = oldLeaves.take(*leaf);
        if (view.isNull())
            view = makeLeaf_(*leaf);
        leaves_.insert(*leaf, view);
        return view;
    }
    const auto& split = *tree.asSplit();
    const QString key = nodeKey(tree);
    QPointer<SplitNodeView> node = oldNodes.take(key);
    // The tree view is only the first parent; a nested split moves under its enclosing one in that
    // one's setContent().
    if (node.isNull())
        node = new SplitNodeView(this);
    nodes_.insert(key, node);
    QWidget* a = build(*split.a, oldLeaves, oldNodes, false);
    QWidget* b = build(*split.b, oldLeaves, oldNodes, false);
    node->setContent(split.axis, a, b, Kavrello::minimumSize(*split.a, minLeaf_, dividerThickness),
        Kavrello::minimumSize(*split.b, minLeaf_, dividerThickness), minLeaf_);
    // Set even when there is no binding, so that a reused node drops the one it had before.
    node->setExternalFraction(fractions_ ? fractions_(tree, isRoot) : std::nullopt);
    return node;
}

void SplitTreeView::relayout()
{
    if (root_.isNull())
        return;
    root_->setGeometry(rect());
    // Called explicitly because setGeometry() sends no immediate resize event when the size is
    // unchanged or the widget is hidden, while a share may still have changed.
    if (auto* node = rootNode())
        node->layoutChildren();
}

void SplitTreeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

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
        // setParent() hides the widget, and a child already in place is left alone so that it
        // stays visible.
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

void SplitNodeView::setExternalFraction(std::optional<SplitTreeView::FractionBinding> binding)
{
    external_ = std::move(binding);
    layoutChildren();
}

SplitAxis SplitNodeView::displayedAxis() const
{
    // Worked out from the current size on each call, so painting, dragging and placement agree on
    // the axis after a resize.
    return Kavrello::displayedAxis(axis_, size(), minLeaf_);
}

double SplitNodeView::fraction() const
{
    return external_ && external_->get ? external_->get() : stateFraction_;
}

void SplitNodeView::setFraction(double fraction)
{
    // A bound share goes to the owner only; stateFraction_ keeps its earlier value and applies
    // again once the binding is removed.
    if (external_ && external_->set)
        external_->set(fraction);
    else
        stateFraction_ = fraction;
    layoutChildren();
}

void SplitNodeView::dragDivider(double translation)
{
    const double length = displayedAxis() == SplitAxis::horizontal ? width() : height();
    // A split with no extent along the axis has nothing to share out, so the drag is ignored.
    if (!(length > 0))
        return;
    // The translation is the total since the press, so it is applied to the share at the drag's
    // start. Moves reported as 10 and then 25 points shift the divider by 25, not 35.
    if (!dragStart_)
        dragStart_ = fraction();
    if (const auto share = draggedFraction(*dragStart_, translation, length))
        setFraction(*share);
    divider_->update();
}

void SplitNodeView::endDividerDrag()
{
    // Clearing the start makes the next drag read the share afresh and pass the threshold again.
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
    // The drag counts as well as the hover, so the highlight stays when the pointer leaves the
    // strip in mid-drag.
    if (hovering_ || dragStart_)
        return Shell::ShellEnvironment::colorScheme(this) == Shell::ColorScheme::dark ? QColor(161, 161, 170) : QColor(113, 113, 122);
    return KavrelloColors::hairline(this);
}

void SplitNodeView::layoutChildren()
{
    const SplitAxis shown = displayedAxis();
    const bool sideBySide = shown == SplitAxis::horizontal;
    BinarySplitLayout layout;
    layout.axis = shown;
    layout.fraction = fraction();
    layout.dividerThickness = SplitTreeView::dividerThickness;
    // Minimums follow the axis shown, not the declared one: widths side by side, heights when
    // stacked.
    layout.minLead = sideBySide ? minimumA_.width() : minimumA_.height();
    layout.minTrail = sideBySide ? minimumB_.width() : minimumB_.height();
    const BinarySplitLayout::Placement placement = layout.place(QRectF(rect()));
    if (a_)
        a_->setGeometry(placement.first.toRect());
    if (b_)
        b_->setGeometry(placement.second.toRect());
    const QRect line = placement.divider.toRect();
    // A line at x 300, 1 wide, becomes a strip from x 296, 9 wide, overlapping both children by 4
    // points.
    divider_->setGeometry(sideBySide ? line.adjusted(-grabMargin, 0, grabMargin, 0) : line.adjusted(0, -grabMargin, 0, grabMargin));
    divider_->setCursor(sideBySide ? Qt::SplitHCursor : Qt::SplitVCursor);
    // The strip has to lie above the children, or they would receive the presses in the overlap.
    divider_->raise();
    // Nested splits are placed explicitly, since one whose rectangle stayed the same gets no
    // resize event.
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
