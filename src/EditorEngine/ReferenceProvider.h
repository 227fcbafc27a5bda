#pragma once

#include "EditorEngine/TextBuffer.h"

#include "EditorDomain/EditorLocation.h"
#include "EditorDomain/EditorReferenceRequest.h"

#include <QFuture>
#include <QList>

namespace EditorEngine {

// Where a symbol is used, in the provider's order; implemented outside the engine. Never fails:
// nothing found, or a failed lookup, is an empty list.
class ReferenceProvider {
public:
    virtual ~ReferenceProvider() = default;
    // The buffer is the snapshot of the document the request names.
    virtual QFuture<QList<EditorDomain::EditorReferenceLocation>> references(
        const EditorDomain::EditorReferenceRequest& request, const TextBuffer& buffer)
        = 0;
};

} // namespace EditorEngine
