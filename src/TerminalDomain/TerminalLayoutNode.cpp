/*
 * Implements an immutable split tree whose edits rebuild just the splits above a changed leaf. The
 * public edits wrap the node in a shared pointer and hand it to recursive helpers, which return
 * the same pointer when nothing below it changed; comparing pointers is how a parent knows whether
 * it needs a new split. Writing and reading JSON recurse over the same two shapes, with `fromJson`
 * and `decodeSplit` calling each other for nested splits.
 */
#include "TerminalDomain/TerminalLayoutNode.h"

#include "DomainCoding/KeyedDecoder.h"
#include "DomainCoding/RawValues.h"

using namespace Qt::Literals::StringLiterals;

namespace TerminalDomain {

namespace {

using NodePtr = std::shared_ptr<const TerminalLayoutNode>;

// The filtered subtree: null when no leaf is kept, the node itself when nothing changed.
NodePtr filtered(const NodePtr& node, const std::function<bool(const TerminalPaneID&)>& keep)
{
    if (const TerminalPaneID* id = node->paneID())
        return keep(*id) ? node : nullptr;
    const TerminalLayoutNode::Split& split = *node->asSplit();
    // The two sides are visited in separate statements because `keep` is promised a fixed order of
    // calls, which function arguments would not give.
    NodePtr leading = filtered(split.leading, keep);
    NodePtr trailing = filtered(split.trailing, keep);
    // This also covers the loss of both sides, since `trailing` is then null as well. Removing b
    // from split(a, split(b, c)) turns the inner split into c and the outer one into split(a, c).
    if (!leading)
        return trailing;
    if (!trailing)
        return leading;
    if (leading == split.leading && trailing == split.trailing)
        return node;
    return std::make_shared<const TerminalLayoutNode>(TerminalLayoutNode::split(split.axis, std::move(leading), std::move(trailing)));
}

NodePtr replaced(const NodePtr& node, const TerminalPaneID& id, const NodePtr& replacement)
{
    // The replacement is not searched in turn, so replacing a with split(a, b) ends here and keeps
    // the new a. Several matching leaves share the one replacement node.
    if (const TerminalPaneID* leaf = node->paneID())
        return *leaf == id ? replacement : node;
    const TerminalLayoutNode::Split& split = *node->asSplit();
    NodePtr leading = replaced(split.leading, id, replacement);
    NodePtr trailing = replaced(split.trailing, id, replacement);
    if (leading == split.leading && trailing == split.trailing)
        return node;
    return std::make_shared<const TerminalLayoutNode>(TerminalLayoutNode::split(split.axis, std::move(leading), std::move(trailing)));
}

void collectPaneIDs(const TerminalLayoutNode& node, QList<TerminalPaneID>& ids)
{
    if (const TerminalPaneID* id = node.paneID()) {
        ids.append(*id);
        return;
    }
    // `TerminalGrid` relies on this order when it reads a column's panes from top to bottom.
    collectPaneIDs(*node.asSplit()->leading, ids);
    collectPaneIDs(*node.asSplit()->trailing, ids);
}

DomainCoding::Decoded<TerminalLayoutNode> decodeLeaf(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    TerminalPaneID id = in.decode<TerminalPaneID>(u"_0", TerminalPaneID::fromJson);
    return in.finish(TerminalLayoutNode::pane(std::move(id)));
}

DomainCoding::Decoded<TerminalLayoutNode> decodeSplit(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    const auto axis = in.decode<TerminalSplitAxis>(u"axis", DomainCoding::decodeRawValue<TerminalSplitAxis>);
    TerminalLayoutNode leading = in.decode<TerminalLayoutNode>(u"leading", TerminalLayoutNode::fromJson);
    TerminalLayoutNode trailing = in.decode<TerminalLayoutNode>(u"trailing", TerminalLayoutNode::fromJson);
    // This overload wraps the decoded children in fresh pointers, so neither can be null.
    return in.finish(TerminalLayoutNode::split(axis, std::move(leading), std::move(trailing)));
}

} // namespace

bool TerminalLayoutNode::Split::operator==(const Split& other) const
{
    // The pointer test spares a walk through shared subtrees; otherwise the contents are compared,
    // which comes back to this operator for nested splits. Both pointers must be non-null.
    const auto same = [](const NodePtr& a, const NodePtr& b) { return a == b || *a == *b; };
    return axis == other.axis && same(leading, other.leading) && same(trailing, other.trailing);
}

TerminalLayoutNode TerminalLayoutNode::pane(TerminalPaneID id)
{
    return TerminalLayoutNode(std::move(id));
}

TerminalLayoutNode TerminalLayoutNode::split(TerminalSplitAxis axis, TerminalLayoutNode leading, TerminalLayoutNode trailing)
{
    return split(axis, std::make_shared<const TerminalLayoutNode>(std::move(leading)),
        std::make_shared<const TerminalLayoutNode>(std::move(trailing)));
}

TerminalLayoutNode TerminalLayoutNode::split(TerminalSplitAxis axis, NodePtr leading, NodePtr trailing)
{
    // The other methods follow the children without a null check. The assertion is active in debug
    // builds only, so callers have to keep to this themselves.
    Q_ASSERT(leading && trailing);
    return TerminalLayoutNode(Split { axis, std::move(leading), std::move(trailing) });
}

QList<TerminalPaneID> TerminalLayoutNode::paneIDs() const
{
    QList<TerminalPaneID> ids;
    collectPaneIDs(*this, ids);
    return ids;
}

bool TerminalLayoutNode::contains(const TerminalPaneID& id) const
{
    if (const TerminalPaneID* leaf = paneID())
        return *leaf == id;
    return asSplit()->leading->contains(id) || asSplit()->trailing->contains(id);
}

std::optional<TerminalSplitAxis> TerminalLayoutNode::splitAxis() const
{
    if (const Split* split = asSplit())
        return split->axis;
    return std::nullopt;
}

const TerminalPaneID& TerminalLayoutNode::firstPaneID() const
{
    // The returned reference points into the tree, so it is valid only while the leaf holding it
    // lives; copy the identifier before replacing the tree.
    const TerminalLayoutNode* node = this;
    while (const Split* split = node->asSplit())
        node = split->leading.get();
    return *node->paneID();
}

std::optional<TerminalLayoutNode> TerminalLayoutNode::removing(const TerminalPaneID& id) const
{
    return filteringLeaves([&](const TerminalPaneID& leaf) { return leaf != id; });
}

TerminalLayoutNode TerminalLayoutNode::replacing(const TerminalPaneID& id, const TerminalLayoutNode& replacement) const
{
    // The copy is shallow: an identifier, or an axis and two pointers. The helpers work on
    // pointers, and `result == self` then tells an untouched tree from a changed one.
    const auto self = std::make_shared<const TerminalLayoutNode>(*this);
    NodePtr result = replaced(self, id, std::make_shared<const TerminalLayoutNode>(replacement));
    return result == self ? *this : *result;
}

std::optional<TerminalLayoutNode> TerminalLayoutNode::filteringLeaves(const std::function<bool(const TerminalPaneID&)>& keep) const
{
    const auto self = std::make_shared<const TerminalLayoutNode>(*this);
    NodePtr result = filtered(self, keep);
    if (!result)
        return std::nullopt;
    return result == self ? *this : *result;
}

QJsonObject TerminalLayoutNode::toJson() const
{
    // The key names written here must match those read by `fromJson` and its helpers.
    if (const TerminalPaneID* id = paneID())
        return { { u"pane"_s, QJsonObject { { u"_0"_s, id->rawValue } } } };
    const Split& split = *asSplit();
    return { { u"split"_s,
        QJsonObject {
            { u"axis"_s, DomainCoding::rawValue(split.axis) },
            { u"leading"_s, split.leading->toJson() },
            { u"trailing"_s, split.trailing->toJson() },
        } } };
}

DomainCoding::Decoded<TerminalLayoutNode> TerminalLayoutNode::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    if (in.failed())
        return std::unexpected(in.error());
    // Only these two keys count; anything else in the object is ignored.
    const bool isPane = in.hasKey(u"pane");
    const bool isSplit = in.hasKey(u"split");
    // Equal flags mean that neither key or both are present, and both cases are errors.
    if (isPane == isSplit) {
        return std::unexpected(DomainCoding::DecodingError { DomainCoding::DecodingError::Kind::typeMismatch, codingPath.toList(),
            QStringLiteral("Invalid number of keys found, expected one.") });
    }
    if (isPane)
        return decodeLeaf(in.object().value(u"pane"), DomainCoding::CodingPath(codingPath, u"pane"));
    return decodeSplit(in.object().value(u"split"), DomainCoding::CodingPath(codingPath, u"split"));
}

} // namespace TerminalDomain
