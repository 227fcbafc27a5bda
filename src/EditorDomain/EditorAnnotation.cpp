#include "EditorDomain/EditorAnnotation.h"

namespace EditorDomain {

QJsonValue toJson(const EditorAnnotation& annotation)
{
    return QJsonObject {
        { QLatin1String("id"), annotation.id },
        { QLatin1String("kind"), DomainCoding::rawValue(annotation.kind) },
        { QLatin1String("lineRange"), toJson(annotation.lineRange) },
        { QLatin1String("message"), annotation.message },
    };
}

DomainCoding::Decoded<EditorAnnotation> EditorAnnotation::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorAnnotation annotation;
    annotation.id = in.string(u"id");
    annotation.kind = in.decode<EditorAnnotationKind>(u"kind", DomainCoding::decodeRawValue<EditorAnnotationKind>);
    annotation.lineRange = in.decode<EditorLineRange>(u"lineRange", EditorLineRange::fromJson);
    annotation.message = in.string(u"message");
    return in.finish(std::move(annotation));
}

} // namespace EditorDomain
