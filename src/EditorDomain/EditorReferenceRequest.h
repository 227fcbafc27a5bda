#pragma once

#include "EditorDomain/EditorDocumentDescriptor.h"
#include "EditorDomain/EditorPosition.h"

namespace EditorDomain {

// Asks the host for the references to what stands at a position, the declaration among them or not.
struct EditorReferenceRequest {
    EditorDocumentDescriptor document;
    EditorPosition position;
    bool includeDeclaration = false;

    bool operator==(const EditorReferenceRequest&) const = default;
};

size_t qHash(const EditorReferenceRequest& request, size_t seed = 0);

QJsonValue toJson(const EditorReferenceRequest& request);
EditorReferenceRequest fromJson(const JsonNode& node, std::type_identity<EditorReferenceRequest>);

} // namespace EditorDomain
