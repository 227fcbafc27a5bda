#pragma once

#include "Shell/SplitTree/SplitTree.h"
#include "TerminalDomain/TerminalLayoutNode.h"

#include <QHash>

#include <optional>

namespace Kavrello {

// A leaf of a workspace's layout: a terminal pane by its id, or the editor area.
struct LayoutLeaf {
    std::optional<TerminalDomain::TerminalPaneID> pane;

    static LayoutLeaf terminal(TerminalDomain::TerminalPaneID id) { return { std::move(id) }; }
    static LayoutLeaf editor() { return {}; }
    bool isEditor() const { return !pane.has_value(); }

    bool operator==(const LayoutLeaf&) const = default;
};

inline size_t qHash(const LayoutLeaf& leaf, size_t seed = 0) noexcept
{
    return leaf.pane ? qHash(leaf.pane->rawValue, seed) : qHash(QStringLiteral("\x01editor"), seed);
}

using LayoutTree = SplitTree<LayoutLeaf>;

// The pane layout as a split tree, node by node, with each split's axis converted.
inline LayoutTree layoutTree(const TerminalDomain::TerminalLayoutNode& node)
{
    if (const auto* split = node.asSplit())
        return LayoutTree::split(splitAxis(split->axis), layoutTree(*split->leading), layoutTree(*split->trailing));
    return LayoutTree::leaf(LayoutLeaf::terminal(std::get<TerminalDomain::TerminalPaneID>(node.value())));
}

} // namespace Kavrello
