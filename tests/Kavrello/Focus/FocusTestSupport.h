/*
 * Short builders for focus targets and terminal layout trees, letting tests name panes with plain
 * strings.
 */
#pragma once

#include "Kavrello/Focus/KavrelloFocusTarget.h"
#include "TerminalDomain/TerminalLayoutNode.h"

namespace Kavrello::Testing {

using TerminalDomain::TerminalLayoutNode;
using TerminalDomain::TerminalSplitAxis;

inline KavrelloFocusTarget pane(const char* id)
{
    return KavrelloFocusTarget::terminalPane(TerminalPaneID(id));
}

inline TerminalLayoutNode leaf(const char* id)
{
    return TerminalLayoutNode::pane(TerminalPaneID(id));
}

// Children are taken by value and moved into the split, so calls nest: vertical(leaf("A"),
// horizontal(leaf("B"), leaf("C"))) puts A first and a split of B and C second.
inline TerminalLayoutNode vertical(TerminalLayoutNode leading, TerminalLayoutNode trailing)
{
    return TerminalLayoutNode::split(TerminalSplitAxis::vertical, std::move(leading), std::move(trailing));
}

inline TerminalLayoutNode horizontal(TerminalLayoutNode leading, TerminalLayoutNode trailing)
{
    return TerminalLayoutNode::split(TerminalSplitAxis::horizontal, std::move(leading), std::move(trailing));
}

} // namespace Kavrello::Testing
