/*
 * Chains editor queries through QFuture continuations instead of blocking: one helper runs a step
 * before asking a provider, the other asks a second provider once the first has answered with
 * nothing. The provider methods just bind their arguments to one of these helpers.
 */
#include "LSPApplication/SynchronizedProviders.h"

namespace LSPApplication {

using namespace EditorEngine;

namespace {
// The base's future once the step has finished, whatever it did.
template <typename T, typename Ask>
QFuture<T> after(const SynchronizeDocument& synchronize, Ask ask)
{
    // Taking the future rather than nothing lets the query run even when the step ended with an
    // exception. unwrap flattens the nested QFuture that ask returns.
    return synchronize().then([ask](QFuture<void>) { return ask(); }).unwrap();
}

template <typename T, typename Ask>
QFuture<QList<T>> unlessEmpty(QFuture<QList<T>> primary, Ask fallback)
{
    return primary
        .then([fallback](QFuture<QList<T>> finished) {
            // The order matters: isCanceled also holds for a future with an exception, which
            // result() would rethrow, and result() needs at least one stored result.
            if (!finished.isCanceled() && finished.resultCount() > 0 && !finished.result().isEmpty())
                return QtFuture::makeReadyFuture(finished.result());
            // Asked only now, so a primary with two locations costs no second query; an empty
            // fallback answer is returned as it is.
            return fallback();
        })
        .unwrap();
}
} // namespace

QFuture<QList<CompletionItem>> SynchronizedCompletionProvider::completions(const CompletionRequest& request, const TextBuffer& buffer)
{
    // Copies everything the later call needs, since the references and this provider may be gone
    // by then.
    return after<QList<CompletionItem>>(synchronize_, [base = base_, request, buffer] { return base->completions(request, buffer); });
}

QFuture<QList<EditorDomain::EditorDefinitionLocation>> SynchronizedDefinitionProvider::definitions(
    const EditorDomain::EditorDefinitionRequest& request, const TextBuffer& buffer)
{
    return after<QList<EditorDomain::EditorDefinitionLocation>>(
        synchronize_, [base = base_, request, buffer] { return base->definitions(request, buffer); });
}

QFuture<QList<EditorDomain::EditorReferenceLocation>> SynchronizedReferenceProvider::references(
    const EditorDomain::EditorReferenceRequest& request, const TextBuffer& buffer)
{
    return after<QList<EditorDomain::EditorReferenceLocation>>(
        synchronize_, [base = base_, request, buffer] { return base->references(request, buffer); });
}

QFuture<QList<EditorDomain::EditorDefinitionLocation>> FallbackDefinitionProvider::definitions(
    const EditorDomain::EditorDefinitionRequest& request, const TextBuffer& buffer)
{
    return unlessEmpty(primary_->definitions(request, buffer),
        [fallback = fallback_, request, buffer] { return fallback->definitions(request, buffer); });
}

QFuture<QList<EditorDomain::EditorReferenceLocation>> FallbackReferenceProvider::references(
    const EditorDomain::EditorReferenceRequest& request, const TextBuffer& buffer)
{
    return unlessEmpty(primary_->references(request, buffer),
        [fallback = fallback_, request, buffer] { return fallback->references(request, buffer); });
}

} // namespace LSPApplication
