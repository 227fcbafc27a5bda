/*
 * Defines a message tied to a range of lines, the kinds it can have, the text name of each kind
 * and the JSON functions for the whole value.
 */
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

} // namespace EditorDomain

// A specialization must stand in a namespace that encloses its template, so EditorDomain is closed
// before it and opened again after it.
template <>
struct DomainCoding::RawValues<EditorDomain::EditorAnnotationKind> {
    static constexpr std::string_view typeName = "EditorAnnotationKind";
    // A new enumerator needs its own pair here; the compiler does not report a missing one.
    static constexpr std::array cases {
        std::pair { EditorDomain::EditorAnnotationKind::diagnostic, std::string_view("diagnostic") },
        std::pair { EditorDomain::EditorAnnotationKind::gitChange, std::string_view("gitChange") },
        std::pair { EditorDomain::EditorAnnotationKind::gitBlame, std::string_view("gitBlame") },
        std::pair { EditorDomain::EditorAnnotationKind::conflict, std::string_view("conflict") },
        std::pair { EditorDomain::EditorAnnotationKind::breakpoint, std::string_view("breakpoint") },
        std::pair { EditorDomain::EditorAnnotationKind::review, std::string_view("review") },
        std::pair { EditorDomain::EditorAnnotationKind::custom, std::string_view("custom") },
    };
};

namespace EditorDomain {

// A message attached to a run of lines of a document.
struct EditorAnnotation {
    QString id;
    // An annotation built without a kind counts as custom.
    EditorAnnotationKind kind = EditorAnnotationKind::custom;
    EditorLineRange lineRange;
    QString message;

    // Compares id as well, so two annotations with the same message and lines but different ids
    // are unequal.
    bool operator==(const EditorAnnotation&) const = default;
};

QJsonValue toJson(const EditorAnnotation& annotation);
EditorAnnotation fromJson(const JsonNode& node, std::type_identity<EditorAnnotation>);

} // namespace EditorDomain
