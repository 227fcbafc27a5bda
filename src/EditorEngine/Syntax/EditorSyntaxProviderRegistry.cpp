/*
 * Keeps a locked list of factories and turns it, on request, into a fresh set of providers.
 * Registration does not look for duplicates, so a factory added twice yields two providers.
 * Clearing the list affects later requests only.
 */
#include "EditorEngine/Syntax/EditorSyntaxProviderRegistry.h"

namespace EditorEngine {

EditorSyntaxProviderRegistry& EditorSyntaxProviderRegistry::shared()
{
    // Never destroyed: tokenization tasks may still ask for providers while the process exits.
    static EditorSyntaxProviderRegistry* const registry = new EditorSyntaxProviderRegistry;
    return *registry;
}

void EditorSyntaxProviderRegistry::registerFactory(Factory factory)
{
    const std::scoped_lock guard(lock_);
    factories_.push_back(std::move(factory));
}

std::vector<std::shared_ptr<SyntaxTokenProvider>> EditorSyntaxProviderRegistry::makeProviders() const
{
    const std::scoped_lock guard(lock_);
    std::vector<std::shared_ptr<SyntaxTokenProvider>> providers;
    providers.reserve(factories_.size());
    for (const Factory& factory : factories_) {
        // A factory may return null to offer nothing; the result is then shorter than the list.
        if (auto provider = factory())
            providers.push_back(std::move(provider));
    }
    return providers;
}

void EditorSyntaxProviderRegistry::removeAllFactories()
{
    const std::scoped_lock guard(lock_);
    factories_.clear();
}

} // namespace EditorEngine
