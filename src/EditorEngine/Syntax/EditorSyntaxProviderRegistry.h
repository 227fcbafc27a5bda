#pragma once

#include "EditorEngine/Syntax/SyntaxTokenProvider.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace EditorEngine {

// Where tokenizers that live outside the editor engine register themselves. Each factory returns
// a new provider and may be called from any thread.
class EditorSyntaxProviderRegistry {
public:
    using Factory = std::function<std::shared_ptr<SyntaxTokenProvider>()>;

    EditorSyntaxProviderRegistry() = default;
    EditorSyntaxProviderRegistry(const EditorSyntaxProviderRegistry&) = delete;
    EditorSyntaxProviderRegistry& operator=(const EditorSyntaxProviderRegistry&) = delete;

    // The process-wide registry; created on first use, lives for the whole process.
    static EditorSyntaxProviderRegistry& shared();

    void registerFactory(Factory factory);
    // One provider from each factory, in registration order. The factories run under the lock:
    // a factory must not call the registry.
    std::vector<std::shared_ptr<SyntaxTokenProvider>> makeProviders() const;
    void removeAllFactories();

private:
    mutable std::mutex lock_;
    std::vector<Factory> factories_;
};

} // namespace EditorEngine
