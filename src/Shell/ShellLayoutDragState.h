#pragma once

#include "ShellDomain/ShellLayoutCommand.h"
#include "ShellDomain/ShellLayoutState.h"

#include <optional>

namespace Shell {

enum class ShellPanelDragTarget { left, right, bottom };

// A divider drag of the layout host: which divider, the panel's committed size when the drag
// began, and the size shown meanwhile. The layout itself is written once, when the drag ends.
struct ShellLayoutDragState {
    std::optional<ShellPanelDragTarget> target;
    std::optional<double> startValue;
    std::optional<double> draftLeftWidth;
    std::optional<double> draftRightWidth;
    std::optional<double> draftBottomHeight;

    bool operator==(const ShellLayoutDragState&) const = default;

    double effectiveLeftWidth(const ShellDomain::ShellLayoutState& layout) const { return draftLeftWidth.value_or(layout.leftPanel.width); }
    double effectiveRightWidth(const ShellDomain::ShellLayoutState& layout) const { return draftRightWidth.value_or(layout.rightPanel.width); }
    double effectiveBottomHeight(const ShellDomain::ShellLayoutState& layout) const
    {
        return draftBottomHeight.value_or(layout.bottomPanel.height);
    }

    // Each takes the displacement since the press (x rightward, y upward) and the host's width or
    // height, and shows the fitted size: the left panel grows rightward, the right one leftward,
    // the bottom one upward.
    void dragLeftDivider(const ShellDomain::ShellLayoutState& layout, double displacement, double windowWidth);
    void dragRightDivider(const ShellDomain::ShellLayoutState& layout, double displacement, double windowWidth);
    void dragBottomDivider(const ShellDomain::ShellLayoutState& layout, double displacement, double windowHeight);

    // The command that commits the drag, if the dragged divider has a draft; the state is idle
    // again afterwards.
    std::optional<ShellDomain::ShellLayoutCommand> endDrag();

private:
    double begin(ShellPanelDragTarget dragged, double committed);
};

} // namespace Shell
