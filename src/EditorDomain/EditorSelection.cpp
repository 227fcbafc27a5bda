#include "EditorDomain/EditorSelection.h"

namespace EditorDomain {

QJsonValue toJson(const EditorSelection& selection)
{
    return QJsonObject { { QLatin1String("location"), selection.location }, { QLatin1String("length"), selection.length } };
}

EditorSelection fromJson(const JsonNode& node, std::type_identity<EditorSelection>)
{
    EditorSelection selection;
    selection.location = node["location"].integer();
    selection.length = node["length"].integer();
    return selection;
}

} // namespace EditorDomain
