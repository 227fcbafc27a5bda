#pragma once

#include "EditorDomain/EditorLineRange.h"
#include "EditorDomain/RawValueEnum.h"

namespace EditorDomain {

enum class EditorAnnotationKind {
    diagnostic,
    gitChange,
    gitBlame,
    conflict,
    breakpoint,
    review,
    custom,
};

template <>
struct EnumRawValues<EditorAnnotationKind> {
    static constexpr const char* typeName = "EditorAnnotationKind";
    static constexpr std::array values {
        QLatin1String("diagnostic"),
        QLatin1String("gitChange"),
        QLatin1String("gitBlame"),
        QLatin1String("conflict"),
        QLatin1String("breakpoint"),
        QLatin1String("review"),
        QLatin1String("custom"),
    };
};

// A message attached to a run of lines of a document.
struct EditorAnnotation {
    QString id;
    EditorAnnotationKind kind = EditorAnnotationKind::custom;
    EditorLineRange lineRange;
    QString message;

    bool operator==(const EditorAnnotation&) const = default;
};

QJsonValue toJson(const EditorAnnotation& annotation);
EditorAnnotation fromJson(const JsonNode& node, std::type_identity<EditorAnnotation>);

} // namespace EditorDomain
