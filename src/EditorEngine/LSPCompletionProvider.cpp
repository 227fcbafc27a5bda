/*
 * Answers completion calls with futures that are already finished: an empty list for requests, the
 * given item unchanged for resolve.
 */
#include "EditorEngine/LSPCompletionProvider.h"

namespace EditorEngine {

QFuture<QList<CompletionItem>> LSPCompletionProvider::completions(const CompletionRequest&, const TextBuffer&)
{
    return QtFuture::makeReadyFuture(QList<CompletionItem>());
}

QFuture<CompletionItem> LSPCompletionProvider::resolve(const CompletionItem& item)
{
    return QtFuture::makeReadyFuture(item);
}

} // namespace EditorEngine
