/*
 * Turns a divider's displacement since the press into a draft size for its panel. The first move
 * records the divider and the panel's committed size, and later moves are measured from that same
 * start. Ending the drag makes one resize command from that divider's draft and clears the state
 * for the next drag.
 */
#include "Shell/ShellLayoutDragState.h"

#include "ShellDomain/ShellLayoutService.h"

namespace Shell {

using ShellDomain::ShellLayoutService;

double ShellLayoutDragState::begin(ShellPanelDragTarget dragged, double committed)
{
    // The start is taken once per target: from 240, displacements of 10 and then 25 propose 250
    // and 265, not 275, so fitting one step does not affect the next.
    if (target != dragged) {
        target = dragged;
        startValue = committed;
    }
    return startValue.value_or(committed);
}

void ShellLayoutDragState::dragLeftDivider(const ShellDomain::ShellLayoutState& layout, double displacement, double windowWidth)
{
    const double start = begin(ShellPanelDragTarget::left, layout.leftPanel.width);
    draftLeftWidth = ShellLayoutService::fittedSidePanelWidth(start + displacement, windowWidth, effectiveRightWidth(layout),
        layout.rightPanel.isVisible);
}

void ShellLayoutDragState::dragRightDivider(const ShellDomain::ShellLayoutState& layout, double displacement, double windowWidth)
{
    const double start = begin(ShellPanelDragTarget::right, layout.rightPanel.width);
    // Subtracted, since this panel widens as the pointer goes left: 300 with a displacement of -20
    // proposes 320.
    draftRightWidth = ShellLayoutService::fittedSidePanelWidth(start - displacement, windowWidth, effectiveLeftWidth(layout),
        layout.leftPanel.isVisible);
}

void ShellLayoutDragState::dragBottomDivider(const ShellDomain::ShellLayoutState& layout, double displacement, double windowHeight)
{
    const double start = begin(ShellPanelDragTarget::bottom, layout.bottomPanel.height);
    draftBottomHeight = ShellLayoutService::fittedBottomPanelHeight(start + displacement, windowHeight);
}

std::optional<ShellDomain::ShellLayoutCommand> ShellLayoutDragState::endDrag()
{
    using Command = ShellDomain::ShellLayoutCommand;
    // Stays empty after a press without a move, as only a drag call sets the target and a draft.
    std::optional<Command> command;
    if (target == ShellPanelDragTarget::left && draftLeftWidth)
        command = Command(Command::ResizeLeftPanel { *draftLeftWidth });
    else if (target == ShellPanelDragTarget::right && draftRightWidth)
        command = Command(Command::ResizeRightPanel { *draftRightWidth });
    else if (target == ShellPanelDragTarget::bottom && draftBottomHeight)
        command = Command(Command::ResizeBottomPanel { *draftBottomHeight });
    *this = {};
    return command;
}

} // namespace Shell
