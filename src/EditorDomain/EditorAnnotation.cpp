/*
 * Writes an annotation as a JSON object with four keys and reads it back from the same keys; a key
 * renamed in one function must be renamed in the other.
 */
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

// The std::type_identity parameter carries no data; it selects the overload by result type.
EditorAnnotation fromJson(const JsonNode& node, std::type_identity<EditorAnnotation>)
{
    EditorAnnotation annotation;
    annotation.id = node[u"id"].string();
    annotation.kind = node[u"kind"].as<EditorAnnotationKind>();
    annotation.lineRange = node[u"lineRange"].as<EditorLineRange>();
    annotation.message = node[u"message"].string();
    return annotation;
}

} // namespace EditorDomain
