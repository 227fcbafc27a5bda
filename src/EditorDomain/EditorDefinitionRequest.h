#pragma once

#include "EditorDomain/EditorDocumentDescriptor.h"
#include "EditorDomain/EditorPosition.h"

namespace EditorDomain {

// Asks the host for the definition of what stands at a position.
struct EditorDefinitionRequest {
    EditorDocumentDescriptor document;
    EditorPosition position;

    bool operator==(const EditorDefinitionRequest&) const = default;

    static DomainCoding::Decoded<EditorDefinitionRequest> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath);
};

size_t qHash(const EditorDefinitionRequest& request, size_t seed = 0);

QJsonValue toJson(const EditorDefinitionRequest& request);

} // namespace EditorDomain
