#include "EditorDomain/EditorLayout.h"

#include "EditorDomain/JsonWriter.h"

namespace EditorDomain {

QJsonValue toJson(const EditorGroupID& id)
{
    return jsonThroughWriter(id);
}

void writeJson(JsonWriter& writer, const EditorGroupID& id)
{
    writer.beginObject();
    writer.key(QLatin1String("rawValue"));
    writer.value(id.rawValue);
    writer.endObject();
}

EditorGroupID fromJson(const JsonNode& node, std::type_identity<EditorGroupID>)
{
    return EditorGroupID(node[u"rawValue"].uuid());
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
    return jsonThroughWriter(layout);
}

void writeJson(JsonWriter& writer, const EditorLayout& layout)
{
    writer.beginObject();
    if (const auto* id = layout.groupID()) {
        writer.key(QLatin1String("group"));
        writer.beginObject();
        writer.key(QLatin1String("_0"));
        writeJson(writer, *id);
        writer.endObject();
    } else {
        const auto& split = *layout.splitNode();
        writer.key(QLatin1String("split"));
        writer.beginObject();
        writer.key(QLatin1String("children"));
        writer.beginArray();
        for (const EditorLayout& child : split.children)
            writeJson(writer, child);
        writer.endArray();
        writer.key(QLatin1String("orientation"));
        writer.value(rawValue(split.orientation));
        writer.endObject();
    }
    writer.endObject();
}

EditorLayout fromJson(const JsonNode& node, std::type_identity<EditorLayout>)
{
    const auto [index, payload] = node.caseKey({ u"group", u"split" });
    if (index == 0)
        return EditorLayout::group(payload[u"_0"].as<EditorGroupID>());
    const auto orientation = payload[u"orientation"].as<EditorSplitOrientation>();
    return EditorLayout::split(orientation, payload[u"children"].array<EditorLayout>());
}

} // namespace EditorDomain
