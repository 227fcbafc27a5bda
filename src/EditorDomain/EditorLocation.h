#pragma once

#include "EditorDomain/EditorDocumentDescriptor.h"
#include "EditorDomain/EditorRange.h"

#include <optional>

namespace EditorDomain {

// The fields, equality, hashing and JSON shared by definition and reference locations: a range of
// a document, and the URI of the resource as its producer reported it (the document's id stands
// for it when absent).
struct EditorLocationFields {
    EditorDocumentDescriptor document;
    EditorRange range;
    std::optional<QString> uri;

    bool operator==(const EditorLocationFields&) const = default;
};

size_t qHash(const EditorLocationFields& location, size_t seed = 0);
QJsonValue toJson(const EditorLocationFields& location);
EditorLocationFields fromJson(const JsonNode& node, std::type_identity<EditorLocationFields>);

// One answer to a definition request.
struct EditorDefinitionLocation : EditorLocationFields {
    bool operator==(const EditorDefinitionLocation&) const = default;
};

// One answer to a reference request.
struct EditorReferenceLocation : EditorLocationFields {
    // The URI (or the document id) then "#startLine:startColumn-endLine:endColumn".
    QString id() const;
    bool operator==(const EditorReferenceLocation&) const = default;
};

inline EditorDefinitionLocation fromJson(const JsonNode& node, std::type_identity<EditorDefinitionLocation>)
{
    return { fromJson(node, std::type_identity<EditorLocationFields> {}) };
}

inline EditorReferenceLocation fromJson(const JsonNode& node, std::type_identity<EditorReferenceLocation>)
{
    return { fromJson(node, std::type_identity<EditorLocationFields> {}) };
}

} // namespace EditorDomain
