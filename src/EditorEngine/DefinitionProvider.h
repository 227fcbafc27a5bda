#pragma once

#include "EditorEngine/TextBuffer.h"

#include "EditorDomain/EditorDefinitionRequest.h"
#include "EditorDomain/EditorLocation.h"

#include <QFuture>
#include <QList>

namespace EditorEngine {

// Where a symbol is defined; implemented outside the engine (the language-server layer). Never
// fails: nothing found, or a failed lookup, is an empty list.
class DefinitionProvider {
public:
    virtual ~DefinitionProvider() = default;
    // The buffer is the snapshot of the document the request names.
    virtual QFuture<QList<EditorDomain::EditorDefinitionLocation>> definitions(
        const EditorDomain::EditorDefinitionRequest& request, const TextBuffer& buffer)
        = 0;
};

} // namespace EditorEngine
