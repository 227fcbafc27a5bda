#pragma once

#include "EditorEngine/Syntax/SyntaxTokenProvider.h"

#include <memory>
#include <optional>
#include <vector>

namespace EditorEngine {

// Picks the provider for a request: the first that supports its language and accepts its text
// answers it, even with no tokens. Without
// explicit providers, those of the shared registry are asked, then the regex fallback.
struct SyntaxTokenPipeline {
    using Providers = std::vector<std::shared_ptr<SyntaxTokenProvider>>;

    // Used unchanged when present, even empty.
    std::optional<Providers> explicitProviders;

    // Made anew for every call; the providers' caches are process-wide, not in the values.
    Providers resolvedProviders() const;
    QList<EditorSyntaxToken> tokens(const TextBuffer& buffer, const SyntaxTokenRequest& request) const;
    // Tells every provider that the document is closed.
    void releaseDocument(const QString& documentID) const;
};

// What the editor views hold: a tokenizer over a pipeline.
struct EditorSyntaxTokenizer {
    SyntaxTokenPipeline pipeline;

    QList<EditorSyntaxToken> tokens(const TextBuffer& buffer, const SyntaxTokenRequest& request) const
    {
        return pipeline.tokens(buffer, request);
    }
};

} // namespace EditorEngine
