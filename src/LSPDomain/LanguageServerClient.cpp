/*
 * Derives a document identifier from an editor buffer and uses it to forward a whole-buffer change
 * to the client's general `didChange`.
 */
#include "LSPDomain/LanguageServerClient.h"

namespace LSPDomain {

LSPDocumentIdentifier documentIdentifier(const EditorDomain::OpenFileBuffer& buffer)
{
    return { buffer.url, EditorDomain::lspLanguageID(buffer.language) };
}

QFuture<LSPResult<void>> LanguageServerClient::didChange(const EditorDomain::OpenFileBuffer& buffer)
{
    return didChange(documentIdentifier(buffer), buffer.version, { LanguageServerContentChange::full(buffer.text) });
}

} // namespace LSPDomain
