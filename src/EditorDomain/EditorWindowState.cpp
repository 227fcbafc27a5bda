#include "EditorDomain/EditorWindowState.h"

#include "EditorDomain/JsonWriter.h"

namespace EditorDomain {

const EditorGroup* EditorWindowState::focusedGroup() const
{
    if (!focusedGroupID)
        return nullptr;
    const auto it = groups.constFind(*focusedGroupID);
    return it == groups.constEnd() ? nullptr : &*it;
}

QJsonValue toJson(const EditorViewState& state)
{
    return jsonThroughWriter(state);
}

void writeJson(JsonWriter& writer, const EditorViewState& state)
{
    writer.beginObject();
    writer.key(QLatin1String("scrollHorizontal"));
    writer.value(state.scrollHorizontal);
    writer.key(QLatin1String("scrollVertical"));
    writer.value(state.scrollVertical);
    writer.key(QLatin1String("selection"));
    writeJson(writer, state.selection);
    writer.endObject();
}

EditorViewState fromJson(const JsonNode& node, std::type_identity<EditorViewState>)
{
    EditorViewState state;
    state.selection = node[u"selection"].as<EditorSelection>();
    state.scrollHorizontal = node[u"scrollHorizontal"].number();
    state.scrollVertical = node[u"scrollVertical"].number();
    return state;
}

QJsonValue toJson(const EditorWindowState& state)
{
    return jsonThroughWriter(state);
}

void writeJson(JsonWriter& writer, const EditorWindowState& state)
{
    writer.beginObject();
    if (state.focusedGroupID) {
        writer.key(QLatin1String("focusedGroupID"));
        writeJson(writer, *state.focusedGroupID);
    }
    writer.key(QLatin1String("groups"));
    writer.beginArray();
    for (const EditorGroup& group : state.groups) {
        writer.beginObject();
        writer.key(QLatin1String("group"));
        writeJson(writer, group);
        writer.endObject();
    }
    writer.endArray();
    writer.key(QLatin1String("layout"));
    writeJson(writer, state.layout);
    writer.key(QLatin1String("mruGroupIDs"));
    writer.beginArray();
    for (const EditorGroupID& id : state.mruGroupIDs)
        writeJson(writer, id);
    writer.endArray();
    writer.key(QLatin1String("viewStates"));
    writer.beginArray();
    for (auto it = state.viewStates.cbegin(); it != state.viewStates.cend(); ++it) {
        writer.beginObject();
        writer.key(QLatin1String("state"));
        writeJson(writer, it.value());
        writer.key(QLatin1String("url"));
        writer.value(it.key());
        writer.endObject();
    }
    writer.endArray();
    writer.endObject();
}

EditorWindowState fromJson(const JsonNode& node, std::type_identity<EditorWindowState>)
{
    EditorWindowState state;
    state.layout = node[u"layout"].as<EditorLayout>();
    state.focusedGroupID = node.optionalAs<EditorGroupID>(u"focusedGroupID");
    state.mruGroupIDs = node[u"mruGroupIDs"].array<EditorGroupID>();
    const JsonNode groups = node[u"groups"];
    for (qsizetype i = 0, n = groups.count(); i < n; ++i) {
        EditorGroup group = groups.element(i)[u"group"].as<EditorGroup>();
        const EditorGroupID key(group.id);
        state.groups.insert(key, std::move(group));
    }
    const JsonNode viewStates = node[u"viewStates"];
    for (qsizetype i = 0, n = viewStates.count(); i < n; ++i) {
        const JsonNode entry = viewStates.element(i);
        const QUrl url = entry[u"url"].url();
        state.viewStates.insert(url, entry[u"state"].as<EditorViewState>());
    }
    return state;
}

} // namespace EditorDomain
