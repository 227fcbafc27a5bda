#pragma once

#include "EditorEngine/CompletionItem.h"
#include "EditorEngine/CompletionRequest.h"
#include "EditorEngine/TextBuffer.h"

#include <QFuture>
#include <QList>

namespace EditorEngine {

// A source of completion proposals (a language server's adapter, say). Both calls are
// asynchronous and never fail: a source with nothing to offer answers an empty list, and one
// without details returns the item unchanged. The engine passes an item back to `resolve`
// exactly as it received it.
class CompletionProvider {
public:
    virtual ~CompletionProvider() = default;
    // The buffer is the snapshot of the text the request's position refers to.
    virtual QFuture<QList<CompletionItem>> completions(const CompletionRequest& request, const TextBuffer& buffer) = 0;
    virtual QFuture<CompletionItem> resolve(const CompletionItem& item) = 0;
};

} // namespace EditorEngine
