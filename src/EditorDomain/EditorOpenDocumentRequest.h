#pragma once

#include "EditorDomain/EditorDocumentDescriptor.h"
#include "EditorDomain/EditorDocumentSource.h"
#include "EditorDomain/EditorRange.h"

#include <optional>

namespace EditorDomain {

// Asks the host to open a document, optionally selecting a range in it.
struct EditorOpenDocumentRequest {
    EditorDocumentDescriptor document;
    EditorDocumentSource source;
    std::optional<EditorRange> initialSelection;

    bool operator==(const EditorOpenDocumentRequest&) const = default;
};

size_t qHash(const EditorOpenDocumentRequest& request, size_t seed = 0);

QJsonValue toJson(const EditorOpenDocumentRequest& request);
EditorOpenDocumentRequest fromJson(const JsonNode& node, std::type_identity<EditorOpenDocumentRequest>);

} // namespace EditorDomain
