#pragma once

#include "Shell/SplitTree/BinarySplitLayout.h"
#include "Shell/SplitTree/SplitTree.h"
#include "Shell/SplitTreeView/SplitNodeView.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <type_traits>

namespace Kavrello {

// A terminal pane by its id, the editor by a name no pane id takes.
inline QString splitTreeLeafName(const LayoutLeaf& leaf)
{
    return leaf.pane ? leaf.pane->rawValue : QStringLiteral("\x01editor");
}

// Lays out a tree of leaves: each split shows its children side by side or stacked with a 1-point
// divider between them, grabbed over 9 points and dragged to share the space (0.15 to 0.85). A
// split without room for two leaves of `minLeaf` along its axis turns to the other one. Leaf
// views are made once per leaf value and kept while the tree around them changes; a split's share
// lives with its view unless the owner binds it to its own storage. `Leaf` needs equality, a
// qHash and a name (a split is known again by the names of its leaves). Main thread only.
template <typename Leaf = LayoutLeaf>
class SplitTreeView : public QWidget {
public:
    using Tree = SplitTree<Leaf>;
    using FractionBinding = SplitFractionBinding;
    // Makes the view of a leaf the first time the leaf appears.
    using LeafFactory = std::function<QWidget*(const Leaf&)>;
    using LeafName = std::function<QString(const Leaf&)>;
    // The binding of a split's share (the split's subtree, whether it is the root); none keeps
    // the share with the split's view.
    using FractionSource = std::function<std::optional<FractionBinding>(const Tree& split, bool isRoot)>;

    static constexpr double dividerThickness = splitDividerThickness;

    // Leaves named by `splitTreeLeafName`.
    explicit SplitTreeView(std::type_identity_t<LeafFactory> makeLeaf, QWidget* parent = nullptr)
        : SplitTreeView(std::move(makeLeaf), [](const Leaf& leaf) { return splitTreeLeafName(leaf); }, parent)
    {
    }
    SplitTreeView(std::type_identity_t<LeafFactory> makeLeaf, std::type_identity_t<LeafName> name, QWidget* parent = nullptr)
        : QWidget(parent)
        , makeLeaf_(std::move(makeLeaf))
        , name_(std::move(name))
    {
    }

    // Rebuilds the nodes for a new tree, keeping the views of leaves and splits that remain; views
    // of leaves that left are deleted.
    void setTree(const std::optional<Tree>& tree, double minLeaf, FractionSource fractions)
    {
        tree_ = tree;
        minLeaf_ = minLeaf;
        fractions_ = std::move(fractions);
        QHash<Leaf, QPointer<QWidget>> oldLeaves = std::exchange(leaves_, {});
        QHash<QString, QPointer<SplitNodeView>> oldNodes = std::exchange(nodes_, {});
        QWidget* root = tree_ ? build(*tree_, oldLeaves, oldNodes, true) : nullptr;
        if (root != nullptr && root->parentWidget() != this)
            root->setParent(this);
        root_ = root;
        // Leaves that left go first: a split that goes may still hold one.
        for (const QPointer<QWidget>& leaf : std::as_const(oldLeaves))
            delete leaf.data();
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
    // Only the root's share bound.
    void setTree(const std::optional<Tree>& tree, double minLeaf, std::optional<FractionBinding> rootFraction)
    {
        FractionSource fractions;
        if (rootFraction) {
            fractions = [binding = *rootFraction](const Tree&, bool isRoot) { return isRoot ? std::optional(binding) : std::nullopt; };
        }
        setTree(tree, minLeaf, std::move(fractions));
    }
    // Binds the shares again (the owner's storage moved) and places everything.
    void setFractions(FractionSource fractions)
    {
        fractions_ = std::move(fractions);
        if (tree_)
            bindFractions(*tree_, true);
        relayout();
    }
    const std::optional<Tree>& tree() const { return tree_; }
    // Places everything again (after the bound root share changed outside).
    void relayout()
    {
        if (root_.isNull())
            return;
        root_->setGeometry(rect());
        if (auto* node = rootNode())
            node->layoutChildren();
    }

    QWidget* leafView(const Leaf& leaf) const { return leaves_.value(leaf); }
    // Where each leaf of `tree` would be placed were it shown at the view's size now: the same
    // arithmetic as the splits' own layout, with the shares `setTree` would bind (a split the
    // view shows keeps its share, a new one is even).
    QHash<Leaf, QRect> placement(const Tree& tree) const
    {
        QHash<Leaf, QRect> placed;
        place(tree, rect(), true, placed);
        return placed;
    }
    QList<Leaf> leafValues() const { return leaves_.keys(); }
    // The root split's view; null when the root is a leaf or there is no tree.
    SplitNodeView* rootNode() const { return qobject_cast<SplitNodeView*>(root_.data()); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        relayout();
    }

private:
    void place(const Tree& tree, const QRect& bounds, bool isRoot, QHash<Leaf, QRect>& placed) const
    {
        const auto* split = tree.asSplit();
        if (split == nullptr) {
            placed.insert(*tree.asLeaf(), bounds);
            return;
        }
        BinarySplitLayout layout;
        layout.axis = displayedAxis(split->axis, QSizeF(bounds.size()), minLeaf_);
        const bool sideBySide = layout.axis == SplitAxis::horizontal;
        const QSizeF minimumA = Kavrello::minimumSize(*split->a, minLeaf_, dividerThickness);
        const QSizeF minimumB = Kavrello::minimumSize(*split->b, minLeaf_, dividerThickness);
        layout.minLead = sideBySide ? minimumA.width() : minimumA.height();
        layout.minTrail = sideBySide ? minimumB.width() : minimumB.height();
        layout.dividerThickness = dividerThickness;
        if (const auto binding = fractions_ ? fractions_(tree, isRoot) : std::nullopt; binding && binding->get)
            layout.fraction = binding->get();
        else if (const SplitNodeView* node = nodes_.value(nodeKey(tree)))
            layout.fraction = node->fraction();
        const BinarySplitLayout::Placement placement = layout.place(QRectF(QPointF(0, 0), QSizeF(bounds.size())));
        place(*split->a, placement.first.toRect().translated(bounds.topLeft()), false, placed);
        place(*split->b, placement.second.toRect().translated(bounds.topLeft()), false, placed);
    }
    QString nodeKey(const Tree& tree) const
    {
        const auto* split = tree.asSplit();
        const auto names = [this](const Tree& side) {
            QStringList ids;
            for (const Leaf& leaf : side.leaves())
                ids << name_(leaf);
            return ids.join(u',');
        };
        return (split->axis == SplitAxis::horizontal ? QStringLiteral("h:") : QStringLiteral("v:")) + names(*split->a) + u'|' + names(*split->b);
    }
    void bindFractions(const Tree& tree, bool isRoot)
    {
        const auto* split = tree.asSplit();
        if (split == nullptr)
            return;
        if (SplitNodeView* node = nodes_.value(nodeKey(tree)))
            node->setExternalFraction(fractions_ ? fractions_(tree, isRoot) : std::nullopt);
        bindFractions(*split->a, false);
        bindFractions(*split->b, false);
    }
    QWidget* build(const Tree& tree, QHash<Leaf, QPointer<QWidget>>& oldLeaves, QHash<QString, QPointer<SplitNodeView>>& oldNodes, bool isRoot)
    {
        if (const Leaf* leaf = tree.asLeaf()) {
            QPointer<QWidget> view = oldLeaves.take(*leaf);
            if (view.isNull())
                view = makeLeaf_(*leaf);
            leaves_.insert(*leaf, view);
            return view;
        }
        const auto& split = *tree.asSplit();
        const QString key = nodeKey(tree);
        QPointer<SplitNodeView> node = oldNodes.take(key);
        if (node.isNull())
            node = new SplitNodeView(this);
        nodes_.insert(key, node);
        QWidget* a = build(*split.a, oldLeaves, oldNodes, false);
        QWidget* b = build(*split.b, oldLeaves, oldNodes, false);
        node->setContent(split.axis, a, b, Kavrello::minimumSize(*split.a, minLeaf_, dividerThickness),
            Kavrello::minimumSize(*split.b, minLeaf_, dividerThickness), minLeaf_);
        node->setExternalFraction(fractions_ ? fractions_(tree, isRoot) : std::nullopt);
        return node;
    }

    LeafFactory makeLeaf_;
    LeafName name_;
    std::optional<Tree> tree_;
    double minLeaf_ = 0;
    FractionSource fractions_;
    QPointer<QWidget> root_;
    QHash<Leaf, QPointer<QWidget>> leaves_;
    QHash<QString, QPointer<SplitNodeView>> nodes_;
};

} // namespace Kavrello
