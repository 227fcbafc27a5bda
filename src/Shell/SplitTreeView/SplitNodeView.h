#pragma once

#include "Shell/SplitTree/SplitAxis.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

namespace Kavrello {

// Where a split keeps its share when its owner stores it.
struct SplitFractionBinding {
    std::function<double()> get;
    std::function<void(double)> set;
};

inline constexpr double splitDividerThickness = 1;

// One split of a split tree view: its two children and the divider between them.
class SplitNodeView : public QWidget {
    Q_OBJECT
public:
    explicit SplitNodeView(QWidget* parent = nullptr);

    void setContent(SplitAxis axis, QWidget* a, QWidget* b, QSizeF minimumA, QSizeF minimumB, double minLeaf);
    void setExternalFraction(std::optional<SplitFractionBinding> binding);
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
    std::optional<SplitFractionBinding> external_;
    std::optional<double> dragStart_;
    bool hovering_ = false;
};

} // namespace Kavrello
