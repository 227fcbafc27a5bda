#pragma once

#include "LSPDomain/LanguageServerClient.h"

#include <memory>

namespace LSPApplication {

// Sends an editor buffer's open, whole-text change and close to one client.
struct LSPDocumentSyncService {
    std::shared_ptr<LSPDomain::LanguageServerClient> client;

    QFuture<LSPDomain::LSPResult<void>> open(const EditorDomain::OpenFileBuffer& buffer) { return client->didOpen(buffer); }
    // The whole text, whatever the server negotiated.
    QFuture<LSPDomain::LSPResult<void>> change(const EditorDomain::OpenFileBuffer& buffer) { return client->didChange(buffer); }
    QFuture<LSPDomain::LSPResult<void>> close(const LSPDomain::LSPDocumentIdentifier& document) { return client->didClose(document); }
    QFuture<LSPDomain::LSPResult<void>> close(const EditorDomain::OpenFileBuffer& buffer) { return client->didClose(documentIdentifier(buffer)); }
    static LSPDomain::LSPDocumentIdentifier documentIdentifier(const EditorDomain::OpenFileBuffer& buffer)
    {
        return LSPDomain::documentIdentifier(buffer);
    }
};

} // namespace LSPApplication
