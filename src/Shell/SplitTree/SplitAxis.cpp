/*
 * Converts between the split view's axis and the terminal and editor enums; the terminal
 * conversions swap the two names, the editor ones keep them.
 */
#include "Shell/SplitTree/SplitAxis.h"

namespace Kavrello {

using EditorDomain::EditorSplitOrientation;
using TerminalDomain::TerminalSplitAxis;

SplitAxis splitAxis(TerminalSplitAxis axis)
{
    return axis == TerminalSplitAxis::vertical ? SplitAxis::horizontal : SplitAxis::vertical;
}

SplitAxis splitAxis(EditorSplitOrientation orientation)
{
    return orientation == EditorSplitOrientation::horizontal ? SplitAxis::horizontal : SplitAxis::vertical;
}

TerminalSplitAxis terminalSplitAxis(SplitAxis axis)
{
    // Has to remain the inverse of the terminal overload of `splitAxis`, or an axis converted
    // there and back would come out turned.
    return axis == SplitAxis::horizontal ? TerminalSplitAxis::vertical : TerminalSplitAxis::horizontal;
}

EditorSplitOrientation editorSplitOrientation(SplitAxis axis)
{
    return axis == SplitAxis::horizontal ? EditorSplitOrientation::horizontal : EditorSplitOrientation::vertical;
}

} // namespace Kavrello
