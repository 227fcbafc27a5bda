#pragma once

#include "EditorDomain/EditorDocumentDescriptor.h"
#include "EditorDomain/EditorPosition.h"

namespace EditorDomain {

// Asks the host for the definition of what stands at a position.
struct EditorDefinitionRequest {
    EditorDocumentDescriptor document;
    EditorPosition position;

    bool operator==(const EditorDefinitionRequest&) const = default;
};

size_t qHash(const EditorDefinitionRequest& request, size_t seed = 0);

QJsonValue toJson(const EditorDefinitionRequest& request);
EditorDefinitionRequest fromJson(const JsonNode& node, std::type_identity<EditorDefinitionRequest>);

} // namespace EditorDomain
