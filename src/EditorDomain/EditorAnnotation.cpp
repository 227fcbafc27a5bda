#include "EditorDomain/EditorAnnotation.h"

namespace EditorDomain {

QJsonValue toJson(const EditorAnnotation& annotation)
{
    return QJsonObject {
        { QLatin1String("id"), annotation.id },
        { QLatin1String("kind"), toJson(annotation.kind) },
        { QLatin1String("lineRange"), toJson(annotation.lineRange) },
        { QLatin1String("message"), annotation.message },
    };
}

EditorAnnotation fromJson(const JsonNode& node, std::type_identity<EditorAnnotation>)
{
    EditorAnnotation annotation;
    annotation.id = node["id"].string();
    annotation.kind = node["kind"].as<EditorAnnotationKind>();
    annotation.lineRange = node["lineRange"].as<EditorLineRange>();
    annotation.message = node["message"].string();
    return annotation;
}

} // namespace EditorDomain
