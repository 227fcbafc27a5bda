#pragma once

#include "ShellDomain/ShellLayoutState.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace Shell {
class ShellPanelResizeDivider;
}

namespace Kavrello {

// A window's three columns: the left column (its full form, or a 52-point rail when space is short
// or the user asks for it), the centre (420 at least while the window has room) and the right
// column, each side panel fitted to the window by the layout service; together they are exactly
// as wide as the window, the centre and then the right column giving way in a narrow one. A divider drag is a draft of the split's own and
// commits once, at the release, through `onResizeLeft` or `onResizeRight`; the layout itself comes
// back from the owner. Main thread only.
class KavrelloShellSplit : public QWidget {
    Q_OBJECT
public:
    static constexpr double railWidth = 52;
    static constexpr double minimumCentreWidth = 420;
    // Half the 6-point divider: each sits this far left of the boundary it serves.
    static constexpr double dividerOffset = 3;

    struct DragState {
        enum class Target { left, right };
        std::optional<Target> target;
        std::optional<double> startValue;
        std::optional<double> draftLeftWidth;
        std::optional<double> draftRightWidth;
        bool operator==(const DragState&) const = default;
    };

    struct ColumnWidths {
        bool compact = false;
        double left = 0;
        double right = 0;
        double centre = 0;
        bool operator==(const ColumnWidths&) const = default;
    };

    // The columns for a split `windowWidth` wide.
    static ColumnWidths columnWidths(double windowWidth, const ShellDomain::ShellLayoutState& layout, bool alwaysCompact,
        const DragState& drag);

    KavrelloShellSplit(QWidget* leftFull, QWidget* leftRail, QWidget* centre, QWidget* right, QWidget* parent = nullptr);

    void setLayoutState(const ShellDomain::ShellLayoutState& layout, bool alwaysCompact);
    const ShellDomain::ShellLayoutState& layoutState() const { return layout_; }
    bool alwaysCompact() const { return alwaysCompact_; }
    const DragState& dragState() const { return drag_; }
    ColumnWidths currentWidths() const { return columnWidths(width(), layout_, alwaysCompact_, drag_); }

    std::function<void(double)> onResizeLeft;
    std::function<void(double)> onResizeRight;

    // The dividers' drag steps, with the horizontal distance since the press (positive rightward).
    void dragLeftDivider(double translation);
    void dragRightDivider(double translation);
    void endDrag();

    QWidget* leftFull() const { return leftFull_; }
    QWidget* leftRail() const { return leftRail_; }
    QWidget* centre() const { return centre_; }
    QWidget* right() const { return right_; }
    Shell::ShellPanelResizeDivider* leftDivider() const { return leftDivider_; }
    Shell::ShellPanelResizeDivider* rightDivider() const { return rightDivider_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    ShellDomain::ShellLayoutState layout_;
    bool alwaysCompact_ = false;
    DragState drag_;
    QPointer<QWidget> leftFull_;
    QPointer<QWidget> leftRail_;
    QPointer<QWidget> centre_;
    QPointer<QWidget> right_;
    Shell::ShellPanelResizeDivider* leftDivider_;
    Shell::ShellPanelResizeDivider* rightDivider_;
};

} // namespace Kavrello
