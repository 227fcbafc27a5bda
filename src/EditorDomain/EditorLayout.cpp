/*
 * Walks, edits and serializes the tree of editor groups. Each tree operation handles a leaf first
 * and otherwise recurses into the split's children in display order; because the variant has just
 * two alternatives, splitNode() is non-null once groupID() has returned null. removingGroup builds
 * a new tree and leaves the old one alone, while replaceGroup changes the tree in place. The JSON
 * has one object per node with a single key, "group" or "split", and fromJson reads the form that
 * writeJson writes.
 */
#include "EditorDomain/EditorLayout.h"

using namespace Qt::Literals::StringLiterals;

namespace EditorDomain {

QJsonValue toJson(const EditorGroupID& id)
{
    return DomainCoding::writtenJsonValue(id);
}

void writeJson(DomainCoding::JsonWriter& writer, const EditorGroupID& id)
{
    writer.beginObject();
    writer.key("rawValue"_L1);
    writer.uuid(id.rawValue);
    writer.endObject();
}

DomainCoding::Decoded<EditorGroupID> EditorGroupID::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    const QUuid rawValue = in.uuid(u"rawValue");
    return in.finish(EditorGroupID(rawValue));
}

QSet<EditorGroupID> EditorLayout::groupIDs() const
{
    if (const auto* id = groupID())
        return { *id };
    QSet<EditorGroupID> ids;
    for (const EditorLayout& child : splitNode()->children)
        ids.unite(child.groupIDs());
    return ids;
}

std::optional<EditorGroupID> EditorLayout::firstGroupID() const
{
    if (const auto* id = groupID())
        return *id;
    // A child may be a split without leaves, so an empty answer moves on to the next one.
    for (const EditorLayout& child : splitNode()->children) {
        if (auto first = child.firstGroupID())
            return first;
    }
    return std::nullopt;
}

// Removing B from split(A, split(B, C)) reduces the inner split to C and gives split(A, C). Splits
// with fewer than two children are tidied away even where the group wasn't found.
std::optional<EditorLayout> EditorLayout::removingGroup(const EditorGroupID& id) const
{
    if (const auto* leaf = groupID()) {
        if (*leaf == id)
            return std::nullopt;
        return *this;
    }
    const Split& node = *splitNode();
    std::vector<EditorLayout> kept;
    kept.reserve(node.children.size());
    for (const EditorLayout& child : node.children) {
        if (auto reduced = child.removingGroup(id))
            kept.push_back(std::move(*reduced));
    }
    if (kept.empty())
        return std::nullopt;
    if (kept.size() == 1)
        return std::move(kept.front());
    return split(node.orientation, std::move(kept));
}

bool EditorLayout::replaceGroup(const EditorGroupID& id, const EditorLayout& replacement)
{
    if (const auto* leaf = groupID()) {
        if (*leaf != id)
            return false;
        *this = replacement;
        // Stops right after the assignment: a replacement may contain the same id, as when a leaf
        // is split into itself and a new group, and walking into it would match again.
        return true;
    }
    for (EditorLayout& child : std::get<Split>(node).children) {
        if (child.replaceGroup(id, replacement))
            return true;
    }
    return false;
}

QJsonValue toJson(const EditorLayout& layout)
{
    return DomainCoding::writtenJsonValue(layout);
}

void writeJson(DomainCoding::JsonWriter& writer, const EditorLayout& layout)
{
    writer.beginObject();
    if (const auto* id = layout.groupID()) {
        writer.key("group"_L1);
        writer.beginObject();
        writer.key("_0"_L1);
        writeJson(writer, *id);
        writer.endObject();
    } else {
        const auto& split = *layout.splitNode();
        writer.key("split"_L1);
        writer.beginObject();
        // children goes before orientation to keep the keys in ascending order.
        writer.key("children"_L1);
        writer.beginArray();
        for (const EditorLayout& child : split.children)
            writeJson(writer, child);
        writer.endArray();
        writer.key("orientation"_L1);
        writer.string(DomainCoding::rawValue(split.orientation));
        writer.endObject();
    }
    writer.endObject();
}

DomainCoding::Decoded<EditorLayout> EditorLayout::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    auto found = DomainCoding::decodeCaseKey(value, codingPath, { u"group", u"split" });
    if (!found)
        return std::unexpected(std::move(found.error()));
    const DomainCoding::CodingPath payloadPath(codingPath, found->key);
    DomainCoding::KeyedDecoder in(found->payload, payloadPath);
    // The index follows the order of the keys passed to decodeCaseKey, so 0 is "group".
    if (found->index == 0) {
        const EditorGroupID id = in.decode<EditorGroupID>(u"_0", EditorGroupID::fromJson);
        return in.finish(group(id));
    }
    const auto orientation = in.decode<EditorSplitOrientation>(u"orientation", DomainCoding::decodeRawValue<EditorSplitOrientation>);
    auto children = in.array<std::vector<EditorLayout>>(u"children", EditorLayout::fromJson);
    return in.finish(split(orientation, std::move(children)));
}

} // namespace EditorDomain
