#pragma once

#include "Shell/ShellLayoutDragState.h"
#include "ShellDomain/ShellLayoutState.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <array>

namespace Shell {

class ShellBottomPanelSlot;
class ShellPanelResizeDivider;

// A side panel's container: its content `contentWidth` wide at full height, on the panel's edge
// (so it slides out of view as the slot narrows), cut off at the slot's bounds.
class ShellPanelSlot : public QWidget {
    Q_OBJECT
public:
    enum class Edge { leading, trailing };
    ShellPanelSlot(Edge edge, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    double contentWidth() const { return contentWidth_; }
    void setContentWidth(double width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    Edge edge_;
    QPointer<QWidget> content_;
    double contentWidth_ = 0;
};

// Lays out a window's left, right and bottom panels around its centre from a shell layout, with a
// 6-point resize divider on each shown panel's inner edge (the side ones centred on the edge, over
// both neighbours). A divider drag shows the fitted size as a draft and commits it once, at the
// release, through the layout service; `layoutStateCommitted` then carries the new layout, which
// the host also keeps. Panels shown or hidden from outside slide in or out over 0.24 s, except
// during a drag.
class ShellLayoutHost : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMilliseconds = 240;

    ShellLayoutHost(QWidget* left, QWidget* right, QWidget* bottom, QWidget* content, QWidget* parent = nullptr);

    const ShellDomain::ShellLayoutState& layoutState() const { return layout_; }
    // The layout as its owner has it now.
    void setLayoutState(const ShellDomain::ShellLayoutState& layout);
    const ShellLayoutDragState& dragState() const { return drag_; }
    bool isAnimating() const;

    // The drag callbacks of the three dividers, with the displacement since the press.
    void dragLeftDivider(double displacement);
    void dragRightDivider(double displacement);
    void dragBottomDivider(double displacement);
    void endDrag();

    ShellPanelSlot* leftSlot() const { return leftSlot_; }
    ShellPanelSlot* rightSlot() const { return rightSlot_; }
    ShellBottomPanelSlot* bottomSlot() const { return bottomSlot_; }
    QWidget* centre() const { return centre_; }
    ShellPanelResizeDivider* leftDivider() const { return leftDivider_; }
    ShellPanelResizeDivider* rightDivider() const { return rightDivider_; }
    ShellPanelResizeDivider* bottomDivider() const { return bottomDivider_; }

Q_SIGNALS:
    void layoutStateCommitted(const ShellDomain::ShellLayoutState& layout);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum Panel { leftPanel, rightPanel, bottomPanel };

    void relayout();
    void animate(Panel panel, bool visible);
    double shown(Panel panel) const { return shown_[panel]; }

    ShellDomain::ShellLayoutState layout_;
    ShellLayoutDragState drag_;
    // How much of each panel is in view, 0 to 1, animated when its visibility changes.
    std::array<double, 3> shown_ {};
    std::array<QVariantAnimation*, 3> animations_ {};

    QWidget* top_;
    ShellPanelSlot* leftSlot_;
    ShellPanelSlot* rightSlot_;
    QWidget* centre_;
    ShellBottomPanelSlot* bottomSlot_;
    ShellPanelResizeDivider* leftDivider_;
    ShellPanelResizeDivider* rightDivider_;
    ShellPanelResizeDivider* bottomDivider_;
};

} // namespace Shell
