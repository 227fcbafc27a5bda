#pragma once

#include "EditorDomain/EditorLayout.h"
#include "TerminalDomain/TerminalSplitAxis.h"

namespace Kavrello {

// How a split places its two children: `horizontal` side by side (first on the left),
// `vertical` stacked (first on top).
enum class SplitAxis {
    horizontal,
    vertical,
};

// The pane layout names its axes by the divider's direction, the editor and the split view by the
// children's arrangement: a `vertical` terminal split puts its panes side by side.
SplitAxis splitAxis(TerminalDomain::TerminalSplitAxis axis);
SplitAxis splitAxis(EditorDomain::EditorSplitOrientation orientation);
TerminalDomain::TerminalSplitAxis terminalSplitAxis(SplitAxis axis);
EditorDomain::EditorSplitOrientation editorSplitOrientation(SplitAxis axis);

} // namespace Kavrello
