#pragma once

#include "TerminalDomain/TerminalLayoutNode.h"
#include "TerminalDomain/TerminalMoveDirection.h"

#include <QList>

#include <optional>
#include <set>

namespace TerminalDomain {

// A split tree seen as columns left to right, each a list of panes top to bottom. Panes are
// inserted and moved in this view and the tree is rebuilt from it. Pure functions only.
struct TerminalGrid {
    using Column = QList<TerminalPaneID>;
    using Columns = QList<Column>;

    struct Position {
        qsizetype column = 0;
        qsizetype row = 0;
        bool operator==(const Position&) const = default;
    };

    TerminalGrid() = delete;

    // A leaf is one column; a vertical split puts its sides' columns side by side; a horizontal
    // split is a single column of all its panes (any vertical split inside it is flattened).
    static Columns columns(const TerminalLayoutNode& node);
    // The first place of the pane, scanning columns left to right and rows top down.
    static std::optional<Position> position(const TerminalPaneID& id, const Columns& columns);
    // A right-nested chain of splits of the axis: t1 leading, the chain of the rest trailing.
    static std::optional<TerminalLayoutNode> chain(const QList<TerminalLayoutNode>& nodes, TerminalSplitAxis axis);
    // The tree in column form: columns chained by vertical splits, each column's panes by
    // horizontal ones; empty columns are dropped. Nothing when there is no pane.
    static std::optional<TerminalLayoutNode> node(const Columns& columns);

    // The columns after one step of the pane, or nothing when the step is not possible.
    static std::optional<Columns> moving(const TerminalPaneID& id, TerminalMoveDirection direction, const Columns& columns);
    static std::optional<TerminalLayoutNode> moving(const TerminalPaneID& id, TerminalMoveDirection direction,
        const TerminalLayoutNode& node);

    // The steps offered to the user: narrower than what `moving` accepts, since a pane breaks out
    // into a column of its own only at the left or right edge.
    static std::set<TerminalMoveDirection> availableMoves(const TerminalPaneID& id, const Columns& columns);
    static std::set<TerminalMoveDirection> availableMoves(const TerminalPaneID& id, const TerminalLayoutNode& node);
};

} // namespace TerminalDomain
