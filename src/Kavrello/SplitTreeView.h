#pragma once

#include "Kavrello/SplitTree/BinarySplitLayout.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace Kavrello {

class SplitNodeView;

// Lays out a tree of leaves: each split shows its children side by side or stacked with a 1-point
// divider between them, grabbed over 9 points and dragged to share the space (0.15 to 0.85). A
// split without room for two leaves of `minLeaf` along its axis turns to the other one. Leaf
// views are made once per leaf value and kept while the tree around them changes; a split's share
// lives with its view unless the owner binds it to its own storage. Main thread only.
class SplitTreeView : public QWidget {
    Q_OBJECT
public:
    struct FractionBinding {
        std::function<double()> get;
        std::function<void(double)> set;
    };
    // Makes the view of a leaf the first time the leaf appears.
    using LeafFactory = std::function<QWidget*(const LayoutLeaf&)>;
    // The binding of a split's share (the split's subtree, whether it is the root); none keeps
    // the share with the split's view.
    using FractionSource = std::function<std::optional<FractionBinding>(const LayoutTree& split, bool isRoot)>;

    static constexpr double dividerThickness = 1;

    explicit SplitTreeView(LeafFactory makeLeaf, QWidget* parent = nullptr);

    // Rebuilds the nodes for a new tree, keeping the views of leaves and splits that remain; views
    // of leaves that left are deleted.
    void setTree(const std::optional<LayoutTree>& tree, double minLeaf, FractionSource fractions);
    // Only the root's share bound.
    void setTree(const std::optional<LayoutTree>& tree, double minLeaf, std::optional<FractionBinding> rootFraction);
    // Binds the shares again (the owner's storage moved) and places everything.
    void setFractions(FractionSource fractions);
    const std::optional<LayoutTree>& tree() const { return tree_; }
    // Places everything again (after the bound root share changed outside).
    void relayout();

    QWidget* leafView(const LayoutLeaf& leaf) const { return leaves_.value(leaf); }
    QList<LayoutLeaf> leafValues() const { return leaves_.keys(); }
    // The root split's view; null when the root is a leaf or there is no tree.
    SplitNodeView* rootNode() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void bindFractions(const LayoutTree& tree, bool isRoot);
    QWidget* build(const LayoutTree& tree, QHash<LayoutLeaf, QPointer<QWidget>>& oldLeaves,
        QHash<QString, QPointer<SplitNodeView>>& oldNodes, bool isRoot);

    LeafFactory makeLeaf_;
    std::optional<LayoutTree> tree_;
    double minLeaf_ = 0;
    FractionSource fractions_;
    QPointer<QWidget> root_;
    QHash<LayoutLeaf, QPointer<QWidget>> leaves_;
    QHash<QString, QPointer<SplitNodeView>> nodes_;
};

// One split of a split tree view: its two children and the divider between them.
class SplitNodeView : public QWidget {
    Q_OBJECT
public:
    explicit SplitNodeView(QWidget* parent = nullptr);

    void setContent(SplitAxis axis, QWidget* a, QWidget* b, QSizeF minimumA, QSizeF minimumB, double minLeaf);
    void setExternalFraction(std::optional<SplitTreeView::FractionBinding> binding);
    // Shows both children (they are hidden while they move in).
    void showChildren();

    SplitAxis declaredAxis() const { return axis_; }
    // The axis shown at the current size.
    SplitAxis displayedAxis() const;
    double fraction() const;
    void setFraction(double fraction);
    std::optional<double> dragStart() const { return dragStart_; }
    bool isHovering() const { return hovering_; }
    QWidget* divider() const { return divider_; }
    QWidget* first() const { return a_; }
    QWidget* second() const { return b_; }

    // The divider's drag, with the translation in points since the press along the shown axis.
    void dragDivider(double translation);
    void endDividerDrag();
    void setHovering(bool hovering);
    QColor dividerColor() const;

    void layoutChildren();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SplitAxis axis_ = SplitAxis::horizontal;
    QPointer<QWidget> a_;
    QPointer<QWidget> b_;
    QWidget* divider_ = nullptr;
    QSizeF minimumA_;
    QSizeF minimumB_;
    double minLeaf_ = 0;
    double stateFraction_ = 0.5;
    std::optional<SplitTreeView::FractionBinding> external_;
    std::optional<double> dragStart_;
    bool hovering_ = false;
};

} // namespace Kavrello
