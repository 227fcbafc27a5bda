#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"
#include "TerminalDomain/TerminalPaneID.h"
#include "TerminalDomain/TerminalSplitAxis.h"

#include <QJsonObject>
#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace TerminalDomain {

// The split tree of an area's panes: a leaf showing one pane, or a split of two subtrees along an
// axis. Children are immutable and shared, so copying a tree copies no subtree, and every
// operation returns a new tree that reuses the unchanged subtrees of its input.
class TerminalLayoutNode {
public:
    struct Split {
        TerminalSplitAxis axis = TerminalSplitAxis::vertical;
        // Never null.
        std::shared_ptr<const TerminalLayoutNode> leading;
        std::shared_ptr<const TerminalLayoutNode> trailing;

        // By shape and content, not by identity of the children.
        bool operator==(const Split& other) const;
    };

    // A leaf of the empty identifier; real trees are built with `pane` and `split`.
    TerminalLayoutNode() = default;
    static TerminalLayoutNode pane(TerminalPaneID id);
    static TerminalLayoutNode split(TerminalSplitAxis axis, TerminalLayoutNode leading, TerminalLayoutNode trailing);
    static TerminalLayoutNode split(TerminalSplitAxis axis, std::shared_ptr<const TerminalLayoutNode> leading,
        std::shared_ptr<const TerminalLayoutNode> trailing);

    // The leaf's identifier, or null for a split.
    const TerminalPaneID* paneID() const { return std::get_if<TerminalPaneID>(&value_); }
    // The split, or null for a leaf.
    const Split* asSplit() const { return std::get_if<Split>(&value_); }
    const std::variant<TerminalPaneID, Split>& value() const { return value_; }

    // Every leaf's identifier, the leading subtree's before the trailing subtree's.
    QList<TerminalPaneID> paneIDs() const;
    bool contains(const TerminalPaneID& id) const;
    std::optional<TerminalSplitAxis> splitAxis() const;
    // The leaf reached by always taking the leading child.
    const TerminalPaneID& firstPaneID() const;

    // Without the given pane: a split that loses one side gives way to its other side; nothing
    // when the tree held only that pane.
    std::optional<TerminalLayoutNode> removing(const TerminalPaneID& id) const;
    // Every leaf of the identifier replaced by `replacement`.
    TerminalLayoutNode replacing(const TerminalPaneID& id, const TerminalLayoutNode& replacement) const;
    // Keeps the leaves for which `keep` holds; `keep` is called once per leaf in `paneIDs` order.
    // Removal promotes siblings as `removing` does; nothing when no leaf is kept.
    std::optional<TerminalLayoutNode> filteringLeaves(const std::function<bool(const TerminalPaneID&)>& keep) const;

    bool operator==(const TerminalLayoutNode&) const = default;

    // A leaf is {"pane":{"_0":id}}, a split {"split":{"axis","leading","trailing"}}.
    QJsonObject toJson() const;
    static DomainCoding::Decoded<TerminalLayoutNode> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});

private:
    explicit TerminalLayoutNode(std::variant<TerminalPaneID, Split> value)
        : value_(std::move(value))
    {
    }

    std::variant<TerminalPaneID, Split> value_;
};

} // namespace TerminalDomain
