/*
 * Converts a split tree into columns of pane identifiers, edits those lists and builds a tree from
 * them again. A move goes from tree to columns, changes a copy, drops emptied columns and chains
 * the rest, so callers get a new tree and their input is untouched. The result has a regular
 * shape, vertical splits outside and horizontal ones inside, so deeper nesting in the input does
 * not survive the trip.
 */
#include "TerminalDomain/TerminalGrid.h"

namespace TerminalDomain {

namespace {

using NodePtr = std::shared_ptr<const TerminalLayoutNode>;

// The right-nested chain of `count` nodes (at least one), built from the last one up.
template <typename NodeAt>
NodePtr chainOf(qsizetype count, TerminalSplitAxis axis, NodeAt&& nodeAt)
{
    // Three nodes a, b, c give split(a, split(b, c)), and a single node comes back with no split
    // around it. A count of zero would ask for index -1, so callers check for empty lists first.
    NodePtr chained = nodeAt(count - 1);
    for (qsizetype i = count - 2; i >= 0; --i)
        chained = std::make_shared<const TerminalLayoutNode>(TerminalLayoutNode::split(axis, nodeAt(i), std::move(chained)));
    return chained;
}

void appendColumns(const TerminalLayoutNode& node, TerminalGrid::Columns& columns)
{
    const TerminalLayoutNode::Split* split = node.asSplit();
    // Descent stops at the first node that is not a vertical split: for vertical(a, horizontal(b,
    // vertical(c, d))) the columns are [a] and [b, c, d].
    if (split && split->axis == TerminalSplitAxis::vertical) {
        appendColumns(*split->leading, columns);
        appendColumns(*split->trailing, columns);
        return;
    }
    columns.append(node.paneIDs());
}

} // namespace

TerminalGrid::Columns TerminalGrid::columns(const TerminalLayoutNode& node)
{
    Columns result;
    appendColumns(node, result);
    return result;
}

std::optional<TerminalGrid::Position> TerminalGrid::position(const TerminalPaneID& id, const Columns& columns)
{
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const qsizetype row = columns[c].indexOf(id);
        if (row >= 0)
            return Position { c, row };
    }
    return std::nullopt;
}

std::optional<TerminalLayoutNode> TerminalGrid::chain(const QList<TerminalLayoutNode>& nodes, TerminalSplitAxis axis)
{
    if (nodes.isEmpty())
        return std::nullopt;
    return *chainOf(nodes.size(), axis, [&](qsizetype i) { return std::make_shared<const TerminalLayoutNode>(nodes[i]); });
}

std::optional<TerminalLayoutNode> TerminalGrid::node(const Columns& columns)
{
    QList<NodePtr> columnNodes;
    columnNodes.reserve(columns.size());
    for (const Column& column : columns) {
        if (column.isEmpty())
            continue;
        columnNodes.append(chainOf(column.size(), TerminalSplitAxis::horizontal,
            [&](qsizetype i) { return std::make_shared<const TerminalLayoutNode>(TerminalLayoutNode::pane(column[i])); }));
    }
    if (columnNodes.isEmpty())
        return std::nullopt;
    return *chainOf(columnNodes.size(), TerminalSplitAxis::vertical, [&](qsizetype i) { return columnNodes[i]; });
}

std::optional<TerminalGrid::Columns> TerminalGrid::moving(const TerminalPaneID& id, TerminalMoveDirection direction,
    const Columns& columns)
{
    const auto at = position(id, columns);
    if (!at)
        return std::nullopt;
    const auto [c, r] = *at;
    const qsizetype depth = columns[c].size();
    const qsizetype count = columns.size();

    Columns moved = columns;
    using D = TerminalMoveDirection;
    switch (direction) {
    case D::up:
        if (r == 0)
            return std::nullopt;
        moved[c].swapItemsAt(r, r - 1);
        break;
    case D::down:
        if (r >= depth - 1)
            return std::nullopt;
        moved[c].swapItemsAt(r, r + 1);
        break;
    case D::upLeft:
    case D::downLeft:
        if (c == 0)
            return std::nullopt;
        // The column may be empty after this, but it stays in the list until the end so that the
        // neighbour's index still holds.
        moved[c].removeAt(r);
        moved[c - 1].insert(direction == D::upLeft ? 0 : moved[c - 1].size(), id);
        break;
    case D::upRight:
    case D::downRight:
        if (c >= count - 1)
            return std::nullopt;
        moved[c].removeAt(r);
        moved[c + 1].insert(direction == D::upRight ? 0 : moved[c + 1].size(), id);
        break;
    case D::left:
    case D::right:
        // A pane alone in its column has nothing to break out of. In [a, b], [c], moving b left
        // gives [b], [a], [c], and moving it right gives [a], [b], [c].
        if (depth < 2)
            return std::nullopt;
        moved[c].removeAt(r);
        moved.insert(direction == D::left ? c : c + 1, Column { id });
        break;
    }
    moved.removeIf([](const Column& column) { return column.isEmpty(); });
    return moved;
}

std::optional<TerminalLayoutNode> TerminalGrid::moving(const TerminalPaneID& id, TerminalMoveDirection direction,
    const TerminalLayoutNode& node)
{
    const auto moved = moving(id, direction, columns(node));
    if (!moved)
        return std::nullopt;
    // Qualified because the parameter named `node` hides the function.
    return TerminalGrid::node(*moved);
}

std::set<TerminalMoveDirection> TerminalGrid::availableMoves(const TerminalPaneID& id, const Columns& columns)
{
    const auto at = position(id, columns);
    if (!at)
        return {};
    const auto [c, r] = *at;
    const qsizetype depth = columns[c].size();
    const qsizetype count = columns.size();

    using D = TerminalMoveDirection;
    std::set<D> moves;
    // These conditions must stay within those of `moving`, so that an offered step can be carried
    // out. In [a, b], [c], pane b is offered up, left, upRight and downRight, while c gets upLeft
    // and downLeft.
    if (r > 0)
        moves.insert(D::up);
    if (r < depth - 1)
        moves.insert(D::down);
    if (c > 0)
        moves.insert({ D::upLeft, D::downLeft });
    else if (depth > 1)
        moves.insert(D::left);
    if (c < count - 1)
        moves.insert({ D::upRight, D::downRight });
    else if (depth > 1)
        moves.insert(D::right);
    return moves;
}

std::set<TerminalMoveDirection> TerminalGrid::availableMoves(const TerminalPaneID& id, const TerminalLayoutNode& node)
{
    return availableMoves(id, columns(node));
}

} // namespace TerminalDomain
