/*
 * Routes each token request to the first provider in the resolved list that takes it, and passes
 * the closing of a document on to the whole list.
 */
#include "EditorEngine/Syntax/SyntaxTokenPipeline.h"

#include "EditorEngine/Syntax/EditorSyntaxProviderRegistry.h"
#include "EditorEngine/Syntax/RegexFallbackSyntaxProvider.h"
#include "EditorEngine/Syntax/RegexSyntaxRegistry.h"

namespace EditorEngine {

SyntaxTokenPipeline::Providers SyntaxTokenPipeline::resolvedProviders() const
{
    if (explicitProviders)
        return *explicitProviders;
    Providers providers = EditorSyntaxProviderRegistry::shared().makeProviders();
    // Goes last, so it is asked only about what the registry's providers do not support or
    // decline.
    providers.push_back(std::make_shared<RegexFallbackSyntaxProvider>(RegexSyntaxRegistry::defaultRegistry(), 2000));
    return providers;
}

QList<EditorSyntaxToken> SyntaxTokenPipeline::tokens(const TextBuffer& buffer, const SyntaxTokenRequest& request) const
{
    for (const auto& provider : resolvedProviders()) {
        // Null entries are skipped, and accepts() is asked only once the language is known to be
        // supported.
        if (provider && provider->supports(request.languageID) && provider->accepts(buffer, request))
            return provider->tokens(buffer, request);
    }
    return {};
}

void SyntaxTokenPipeline::releaseDocument(const QString& documentID) const
{
    for (const auto& provider : resolvedProviders()) {
        if (provider)
            provider->releaseDocument(documentID);
    }
}

} // namespace EditorEngine
