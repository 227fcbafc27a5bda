/*
 * Decorators that add ordering or a second source to the editor's completion, definition and
 * reference queries. Each implements the same interface it wraps, so they can be nested, for
 * example a synchronized provider as the primary of a fallback pair. They hold no state beyond
 * shared pointers and the step to run, and they cache no answers.
 */
#pragma once

#include "EditorEngine/CompletionProvider.h"
#include "EditorEngine/DefinitionProvider.h"
#include "EditorEngine/ReferenceProvider.h"

#include <functional>
#include <memory>

namespace LSPApplication {

// The step that lets the server see the latest edits before a query (the session's flush).
using SynchronizeDocument = std::function<QFuture<void>()>;

// Each query first waits for the synchronisation step, then asks the wrapped provider.
class SynchronizedCompletionProvider final : public EditorEngine::CompletionProvider {
public:
    // Both arguments must be set: base is dereferenced without a check, and calling an empty
    // std::function throws std::bad_function_call.
    SynchronizedCompletionProvider(std::shared_ptr<EditorEngine::CompletionProvider> base, SynchronizeDocument synchronize)
        : base_(std::move(base)), synchronize_(std::move(synchronize))
    {
    }
    // The step runs once per call, with no merging of overlapping requests here; the wrapped
    // provider is not asked until the step's future finishes.
    QFuture<QList<EditorEngine::CompletionItem>> completions(
        const EditorEngine::CompletionRequest& request, const EditorEngine::TextBuffer& buffer) override;
    // Resolving needs no synchronisation.
    QFuture<EditorEngine::CompletionItem> resolve(const EditorEngine::CompletionItem& item) override { return base_->resolve(item); }

private:
    std::shared_ptr<EditorEngine::CompletionProvider> base_;
    // Takes no argument, so the document to bring up to date must already be bound inside the
    // function.
    SynchronizeDocument synchronize_;
};

// Keeps a definition query from being asked before the step finishes, so positions in the request
// are not looked up ahead of it.
class SynchronizedDefinitionProvider final : public EditorEngine::DefinitionProvider {
public:
    SynchronizedDefinitionProvider(std::shared_ptr<EditorEngine::DefinitionProvider> base, SynchronizeDocument synchronize)
        : base_(std::move(base)), synchronize_(std::move(synchronize))
    {
    }
    QFuture<QList<EditorDomain::EditorDefinitionLocation>> definitions(
        const EditorDomain::EditorDefinitionRequest& request, const EditorEngine::TextBuffer& buffer) override;

private:
    std::shared_ptr<EditorEngine::DefinitionProvider> base_;
    SynchronizeDocument synchronize_;
};

// Same order for references: step first, then the wrapped provider with the caller's request and
// buffer unchanged.
class SynchronizedReferenceProvider final : public EditorEngine::ReferenceProvider {
public:
    SynchronizedReferenceProvider(std::shared_ptr<EditorEngine::ReferenceProvider> base, SynchronizeDocument synchronize)
        : base_(std::move(base)), synchronize_(std::move(synchronize))
    {
    }
    QFuture<QList<EditorDomain::EditorReferenceLocation>> references(
        const EditorDomain::EditorReferenceRequest& request, const EditorEngine::TextBuffer& buffer) override;

private:
    std::shared_ptr<EditorEngine::ReferenceProvider> base_;
    SynchronizeDocument synchronize_;
};

// The primary's locations when it finds any, else the fallback's.
class FallbackDefinitionProvider final : public EditorEngine::DefinitionProvider {
public:
    // Neither provider may be null; the fallback is dereferenced only when the primary comes back
    // empty, so a null one would go unnoticed until then.
    FallbackDefinitionProvider(std::shared_ptr<EditorEngine::DefinitionProvider> primary, std::shared_ptr<EditorEngine::DefinitionProvider> fallback)
        : primary_(std::move(primary)), fallback_(std::move(fallback))
    {
    }
    // The two lists are never merged: three primary locations give exactly those three, none gives
    // whatever the fallback finds.
    QFuture<QList<EditorDomain::EditorDefinitionLocation>> definitions(
        const EditorDomain::EditorDefinitionRequest& request, const EditorEngine::TextBuffer& buffer) override;

private:
    std::shared_ptr<EditorEngine::DefinitionProvider> primary_;
    std::shared_ptr<EditorEngine::DefinitionProvider> fallback_;
};

// The same choice for references; a primary that fails or is cancelled counts as having found
// none.
class FallbackReferenceProvider final : public EditorEngine::ReferenceProvider {
public:
    FallbackReferenceProvider(std::shared_ptr<EditorEngine::ReferenceProvider> primary, std::shared_ptr<EditorEngine::ReferenceProvider> fallback)
        : primary_(std::move(primary)), fallback_(std::move(fallback))
    {
    }
    QFuture<QList<EditorDomain::EditorReferenceLocation>> references(
        const EditorDomain::EditorReferenceRequest& request, const EditorEngine::TextBuffer& buffer) override;

private:
    std::shared_ptr<EditorEngine::ReferenceProvider> primary_;
    std::shared_ptr<EditorEngine::ReferenceProvider> fallback_;
};

} // namespace LSPApplication
