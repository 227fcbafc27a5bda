#pragma once

#include "ShellDomain/ShellLayoutCommand.h"
#include "ShellDomain/ShellLayoutState.h"

namespace ShellDomain {

// Applies layout commands and fits panel sizes to a window. Stateless; never fails: sizes out of
// range are clamped.
class ShellLayoutService {
public:
    void apply(const ShellLayoutCommand& command, ShellLayoutState& state) const;

    // The width to give a side panel that asks for `requested` in a window `windowWidth` wide,
    // keeping the centre's minimum width and one divider per shown side panel. Never below the
    // panel's minimum, even in a window too narrow for it.
    static double fittedSidePanelWidth(double requested, double windowWidth, double otherPanelWidth, bool otherPanelVisible);

    // The height to give the bottom panel in a host `windowHeight` high. Unlike the side panels,
    // the limit of 0.35 of the host wins over the minimum height in a host under 400.
    static double fittedBottomPanelHeight(double requested, double windowHeight);
};

} // namespace ShellDomain
