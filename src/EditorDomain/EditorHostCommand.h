#pragma once

#include "EditorDomain/EditorComparisonRequest.h"
#include "EditorDomain/EditorOpenDocumentRequest.h"

#include <variant>

namespace EditorDomain {

// What an editor surface asks its host to do: open a document, or open a comparison.
struct EditorHostCommand {
    std::variant<EditorOpenDocumentRequest, EditorComparisonRequest> value;

    bool operator==(const EditorHostCommand&) const = default;
};

} // namespace EditorDomain
