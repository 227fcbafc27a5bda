/*
 * Divides a window's width between a left column, a centre and a right column, and places the
 * column widgets and two dividers to match. Sizing goes through columnWidths, which works from its
 * arguments alone: the width, the stored layout, the compact wish and the drag. A drag writes only
 * drafts into drag_; they stand in for the stored widths until endDrag clears and reports them. A
 * change to any of these inputs ends in relayout, the one place that sets geometry.
 */
#include "Kavrello/Window/KavrelloShellSplit.h"

#include "Shell/ShellPanelResizeDivider.h"
#include "ShellDomain/ShellLayoutService.h"

#include <algorithm>

namespace Kavrello {

using ShellDomain::ShellLayoutService;

KavrelloShellSplit::ColumnWidths KavrelloShellSplit::columnWidths(double windowWidth, const ShellDomain::ShellLayoutState& layout,
    bool alwaysCompact, const DragState& drag)
{
    const auto fitted = [windowWidth](double width, double otherWidth, bool otherVisible) {
        return ShellLayoutService::fittedSidePanelWidth(width, windowWidth, otherWidth, otherVisible);
    };
    const bool leftVisible = layout.leftPanel.isVisible;
    const bool rightVisible = layout.rightPanel.isVisible;
    const double storedLeft = layout.leftPanel.width;
    const double storedRight = layout.rightPanel.width;

    ColumnWidths widths;
    // A first estimate from the stored widths, used to choose the left column's form. Drafts stay
    // out of it, so a drag step does not flip the column between full and rail. If fitting leaves
    // 240 and 300 as they are, a 900 window has 360 for the centre, under 420, so the rail is
    // shown.
    const double r0 = rightVisible ? fitted(storedRight, storedLeft, leftVisible) : 0;
    if (leftVisible) {
        const double l0 = fitted(storedLeft, r0, rightVisible);
        widths.compact = alwaysCompact || windowWidth - l0 - r0 < minimumCentreWidth;
    }
    const double leftForRight = widths.compact ? railWidth : storedLeft;
    if (rightVisible)
        widths.right = drag.draftRightWidth ? *drag.draftRightWidth : fitted(storedRight, leftForRight, leftVisible);
    // Settled after the right column, so that the left is fitted to the right's drafted width
    // during a drag.
    if (leftVisible) {
        if (widths.compact)
            widths.left = railWidth;
        else
            widths.left = drag.draftLeftWidth ? *drag.draftLeftWidth : fitted(storedLeft, widths.right, rightVisible);
    }
    // A window too narrow for the centre's 420 beside the columns shrinks the centre, never below
    // the right column's width, which gives way past that: the columns always fit the window.
    const double besideLeft = std::max(0.0, windowWidth - widths.left);
    widths.centre = besideLeft - widths.right;
    // This also catches a negative centre. With 448 beside the rail and a right column of 300, the
    // centre would get 148, so both take 224.
    if (widths.centre < besideLeft / 2) {
        widths.centre = besideLeft / 2;
        widths.right = besideLeft - widths.centre;
    }
    return widths;
}

KavrelloShellSplit::KavrelloShellSplit(QWidget* leftFull, QWidget* leftRail, QWidget* centre, QWidget* right, QWidget* parent)
    : QWidget(parent)
    , leftFull_(leftFull)
    , leftRail_(leftRail)
    , centre_(centre)
    , right_(right)
    , leftDivider_(new Shell::ShellPanelResizeDivider(Shell::ShellPanelResizeDivider::Axis::vertical, false, {}, {}, this))
    , rightDivider_(new Shell::ShellPanelResizeDivider(Shell::ShellPanelResizeDivider::Axis::vertical, false, {}, {}, this))
{
    // A null column is allowed and skipped. setParent stacks the columns above the dividers made
    // earlier and hides them; relayout shows those the layout wants.
    for (QWidget* column : { leftFull, leftRail, centre, right }) {
        if (column != nullptr)
            column->setParent(this);
    }
    leftDivider_->setObjectName(QStringLiteral("kavrello.leftPanelDivider"));
    rightDivider_->setObjectName(QStringLiteral("kavrello.rightPanelDivider"));
    leftDivider_->setOnDrag([this](double translation) { dragLeftDivider(translation); });
    leftDivider_->setOnDragEnded([this] { endDrag(); });
    rightDivider_->setOnDrag([this](double translation) { dragRightDivider(translation); });
    rightDivider_->setOnDragEnded([this] { endDrag(); });
    relayout();
}

void KavrelloShellSplit::setLayoutState(const ShellDomain::ShellLayoutState& layout, bool alwaysCompact)
{
    if (layout_ == layout && alwaysCompact_ == alwaysCompact)
        return;
    // drag_ is left alone, so a layout that arrives mid-drag keeps the draft on screen.
    layout_ = layout;
    alwaysCompact_ = alwaysCompact;
    relayout();
}

void KavrelloShellSplit::dragLeftDivider(double translation)
{
    const ColumnWidths shown = currentWidths();
    // The first step fixes the start width, because translation counts from the press. Adding it
    // to the shown width would count earlier steps twice: from 240, steps of 10 and 25 must give
    // 250 and 265, not 275.
    if (drag_.target != DragState::Target::left) {
        drag_.target = DragState::Target::left;
        drag_.startValue = shown.left;
    }
    const double start = drag_.startValue.value_or(shown.left);
    drag_.draftLeftWidth = ShellLayoutService::fittedSidePanelWidth(start + translation, width(), shown.right, layout_.rightPanel.isVisible);
    relayout();
}

void KavrelloShellSplit::dragRightDivider(double translation)
{
    const ColumnWidths shown = currentWidths();
    if (drag_.target != DragState::Target::right) {
        drag_.target = DragState::Target::right;
        drag_.startValue = shown.right;
    }
    const double start = drag_.startValue.value_or(shown.right);
    // Dragging to the left widens the right column.
    drag_.draftRightWidth = ShellLayoutService::fittedSidePanelWidth(start - translation, width(), shown.left, layout_.leftPanel.isVisible);
    relayout();
}

void KavrelloShellSplit::endDrag()
{
    // Cleared before the callbacks, so a layout set from inside them is shown without the draft.
    const DragState ended = std::exchange(drag_, {});
    if (ended.draftLeftWidth && onResizeLeft)
        onResizeLeft(*ended.draftLeftWidth);
    if (ended.draftRightWidth && onResizeRight)
        onResizeRight(*ended.draftRightWidth);
    // Needed even when the owner sends back an equal layout, on which setLayoutState returns
    // early: the draft must leave the screen.
    relayout();
}

void KavrelloShellSplit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void KavrelloShellSplit::relayout()
{
    const ColumnWidths widths = currentWidths();
    const int height = this->height();
    const bool leftVisible = layout_.leftPanel.isVisible;
    const bool rightVisible = layout_.rightPanel.isVisible;
    const auto place = [height](QWidget* column, bool shown, double x, double width) {
        if (column == nullptr)
            return;
        column->setVisible(shown);
        if (shown)
            column->setGeometry(int(std::lround(x)), 0, int(std::lround(width)), height);
    };
    place(leftFull_, leftVisible && !widths.compact, 0, widths.left);
    place(leftRail_, leftVisible && widths.compact, 0, widths.left);
    place(centre_, true, widths.left, widths.centre);
    place(right_, rightVisible, widths.left + widths.centre, widths.right);

    const int dividerWidth = Shell::ShellPanelResizeDivider::thickness;
    leftDivider_->setVisible(leftVisible && !widths.compact);
    leftDivider_->setGeometry(int(std::lround(widths.left - dividerOffset)), 0, dividerWidth, height);
    rightDivider_->setVisible(rightVisible);
    rightDivider_->setGeometry(int(std::lround(width() - widths.right - dividerOffset)), 0, dividerWidth, height);
    // Each divider overlaps both neighbours, so it has to lie above them to get the press along
    // its whole thickness.
    leftDivider_->raise();
    rightDivider_->raise();
}

} // namespace Kavrello
