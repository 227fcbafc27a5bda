#include "EditorDomain/EditorSelection.h"

#include "EditorDomain/JsonWriter.h"

namespace EditorDomain {

QJsonValue toJson(const EditorSelection& selection)
{
    return jsonThroughWriter(selection);
}

void writeJson(JsonWriter& writer, const EditorSelection& selection)
{
    writer.beginObject();
    writer.key(QLatin1String("length"));
    writer.value(selection.length);
    writer.key(QLatin1String("location"));
    writer.value(selection.location);
    writer.endObject();
}

EditorSelection fromJson(const JsonNode& node, std::type_identity<EditorSelection>)
{
    EditorSelection selection;
    selection.location = node[u"location"].integer();
    selection.length = node[u"length"].integer();
    return selection;
}

} // namespace EditorDomain
