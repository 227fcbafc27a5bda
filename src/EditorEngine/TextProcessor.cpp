#include "EditorEngine/TextProcessor.h"

namespace EditorEngine {

QFuture<QList<CompletionItem>> DefaultTextProcessor::completions(const EditorDomain::EditorPosition& position)
{
    if (!provider_)
        return QtFuture::makeReadyFuture(QList<CompletionItem>());
    // The snapshot is a value: later edits of this processor do not reach a request in flight.
    return provider_->completions(CompletionRequest { position, CompletionTriggerKind::invoked, std::nullopt }, buffer_);
}

FileEditorState DefaultTextProcessor::apply(const TextEdit& edit)
{
    buffer_.apply(edit);
    return state_;
}

} // namespace EditorEngine
