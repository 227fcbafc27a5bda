#pragma once

#include "EditorEngine/CompletionProvider.h"

namespace EditorEngine {

// The engine's placeholder source: no proposals, items resolved as they are.
class LSPCompletionProvider final : public CompletionProvider {
public:
    QFuture<QList<CompletionItem>> completions(const CompletionRequest& request, const TextBuffer& buffer) override;
    QFuture<CompletionItem> resolve(const CompletionItem& item) override;
};

} // namespace EditorEngine
