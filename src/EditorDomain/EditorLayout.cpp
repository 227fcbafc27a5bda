#include "EditorDomain/EditorLayout.h"

using namespace Qt::Literals::StringLiterals;

namespace EditorDomain {

QJsonValue toJson(const EditorGroupID& id)
{
    return QJsonObject { { u"rawValue"_s, DomainCoding::encodeUuid(id.rawValue) } };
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
    for (const EditorLayout& child : splitNode()->children) {
        if (auto first = child.firstGroupID())
            return first;
    }
    return std::nullopt;
}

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
    if (const auto* id = layout.groupID())
        return QJsonObject { { u"group"_s, QJsonObject { { u"_0"_s, toJson(*id) } } } };
    const auto& split = *layout.splitNode();
    return QJsonObject { { u"split"_s,
        QJsonObject {
            { u"children"_s, DomainCoding::encodeArray(split.children, [](const EditorLayout& child) { return toJson(child); }) },
            { u"orientation"_s, DomainCoding::rawValue(split.orientation) },
        } } };
}

DomainCoding::Decoded<EditorLayout> EditorLayout::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    auto found = DomainCoding::decodeCaseKey(value, codingPath, { u"group", u"split" });
    if (!found)
        return std::unexpected(std::move(found.error()));
    const DomainCoding::CodingPath payloadPath(codingPath, found->key);
    DomainCoding::KeyedDecoder in(found->payload, payloadPath);
    if (found->index == 0) {
        const EditorGroupID id = in.decode<EditorGroupID>(u"_0", EditorGroupID::fromJson);
        return in.finish(group(id));
    }
    const auto orientation = in.decode<EditorSplitOrientation>(u"orientation", DomainCoding::decodeRawValue<EditorSplitOrientation>);
    auto children = in.array<std::vector<EditorLayout>>(u"children", EditorLayout::fromJson);
    return in.finish(split(orientation, std::move(children)));
}

} // namespace EditorDomain
