#pragma once

#include "EditorDomain/OpenFileBuffer.h"
#include "LSPDomain/LSPClientError.h"
#include "LSPDomain/LSPCompletionItem.h"
#include "LSPDomain/LSPDefinitionLocation.h"
#include "LSPDomain/LSPDiagnostic.h"
#include "LSPDomain/LSPDocumentIdentifier.h"
#include "LSPDomain/LSPHover.h"
#include "LSPDomain/LSPWorkspaceSymbol.h"
#include "LSPDomain/LanguageServerContentChange.h"
#include "LSPDomain/LanguageServerSyncKind.h"

#include <QFuture>
#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

namespace LSPDomain {

// What the editor may ask of a language server. A client keeps its state on the thread it lives
// on and is called there; the asynchronous operations finish with a value or the error that ended
// them, and cancelling a returned future cancels the operation. Operations run one at a time, but
// several requests may be in flight at once.
class LanguageServerClient {
public:
    using DiagnosticsObserver = std::function<void(const QUrl& document, const QList<LSPDiagnostic>& diagnostics)>;
    // Told once, with how it ended ("killed by signal 9, SIGKILL", "exit status 1"), that the server
    // stopped answering on its own; never after the client itself closed the connection.
    using ConnectionLostObserver = std::function<void(const QString& reason)>;

    virtual ~LanguageServerClient() = default;

    // The handshake for a root (none allowed); records what the server negotiated.
    virtual QFuture<LSPResult<void>> initialize(const std::optional<QUrl>& workspaceRoot) = 0;
    // Ends the conversation and releases the server; a shut-down client is not reused.
    virtual QFuture<LSPResult<void>> shutdown() = 0;
    virtual QFuture<LSPResult<void>> didOpen(const EditorDomain::OpenFileBuffer& buffer) = 0;
    // One full change holding the buffer's whole text, at the buffer's version.
    virtual QFuture<LSPResult<void>> didChange(const EditorDomain::OpenFileBuffer& buffer);
    virtual QFuture<LSPResult<void>> didChange(
        const LSPDocumentIdentifier& document, qint64 version, const QList<LanguageServerContentChange>& changes)
        = 0;
    virtual QFuture<LSPResult<void>> didClose(const LSPDocumentIdentifier& document) = 0;
    // The negotiated kind; `full` before the handshake.
    virtual LanguageServerSyncKind syncKind() const = 0;
    virtual QFuture<LSPResult<QList<LSPCompletionItem>>> completion(
        const LSPDocumentIdentifier& document, const LSPPosition& position)
        = 0;
    // The item completed by the server, or unchanged when the server cannot resolve.
    virtual QFuture<LSPResult<LSPCompletionItem>> resolveCompletionItem(const LSPCompletionItem& item) = 0;
    virtual QFuture<LSPResult<std::optional<LSPHover>>> hover(
        const LSPDocumentIdentifier& document, const LSPPosition& position)
        = 0;
    virtual QFuture<LSPResult<QList<LSPDefinitionLocation>>> definition(
        const LSPDocumentIdentifier& document, const LSPPosition& position)
        = 0;
    virtual QFuture<LSPResult<QList<LSPDefinitionLocation>>> references(
        const LSPDocumentIdentifier& document, const LSPPosition& position, bool includeDeclaration)
        = 0;
    // The last diagnostics published for a document; empty when none.
    virtual QList<LSPDiagnostic> diagnostics(const QUrl& document) const = 0;
    virtual QFuture<LSPResult<QList<LSPWorkspaceSymbol>>> workspaceSymbols(const QString& query) = 0;
    virtual QFuture<LSPResult<QList<LSPWorkspaceSymbol>>> documentSymbols(const LSPDocumentIdentifier& document) = 0;
    // Called on the client's thread with every published list; none removes it.
    virtual void setDiagnosticsObserver(DiagnosticsObserver observer) = 0;
    // Called on the client's thread; a client whose server cannot end on its own never calls it.
    virtual void setConnectionLostObserver(ConnectionLostObserver) { }
};

// The identifier of a buffer's document: its URL and its language's server id.
LSPDocumentIdentifier documentIdentifier(const EditorDomain::OpenFileBuffer& buffer);

} // namespace LSPDomain
