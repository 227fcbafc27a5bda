/*
 * Stands in for a language server in tests: it notes the arguments of the calls under test and
 * answers from fields the test sets beforehand. Requests such as completion and definition return
 * futures that are already finished, while initialize, didOpen and, on demand, didChange hand out
 * futures backed by promises kept in lists. The test takes a promise from its list and passes it
 * to `finish` to let the caller go on, which makes the order of events controllable. Recording
 * comes before the failure flags are looked at, so a refused call still leaves its trace.
 */
#pragma once

#include "LSPDomain/LSPFutures.h"
#include "LSPDomain/LanguageServerClient.h"

#include <QPromise>

namespace LSPTesting {

// A client that records what it is asked; initialize and didOpen wait for the test, didChange
// waits when `holdChanges` is set.
class RecordingClient final : public LSPDomain::LanguageServerClient {
public:
    using Done = QFuture<LSPDomain::LSPResult<void>>;
    using Promise = std::shared_ptr<QPromise<LSPDomain::LSPResult<void>>>;
    // The document of a change is not held here; it sits at the same index in `changeDocuments`.
    struct Change {
        qint64 version;
        QList<LSPDomain::LanguageServerContentChange> changes;
    };

    using LanguageServerClient::didChange;
    // The root is ignored and nothing but the promise is kept, so the size of `initializes` tells
    // how often a start was tried.
    Done initialize(const std::optional<QUrl>&) override { return held(initializes); }
    Done shutdown() override { return ready(); }
    Done didOpen(const EditorDomain::OpenFileBuffer& buffer) override
    {
        // The buffer is noted at once, so a test can see that a document was sent while its
        // opening is still pending.
        opened.append(buffer);
        return held(opens);
    }
    Done didChange(const LSPDomain::LSPDocumentIdentifier& document, qint64 version,
        const QList<LSPDomain::LanguageServerContentChange>& list) override
    {
        changeDocuments.append(document);
        changes.append({ version, list });
        // Failure is checked before holding: with both flags set the call fails at once and no
        // promise is added to `heldChanges`.
        if (failChanges)
            return LSPDomain::readyFuture<LSPDomain::LSPResult<void>>(std::unexpected(LSPDomain::LSPClientError::serverClosed()));
        if (holdChanges)
            return held(heldChanges);
        return ready();
    }
    Done didClose(const LSPDomain::LSPDocumentIdentifier& document) override
    {
        closed.append(document);
        return ready();
    }
    LSPDomain::LanguageServerSyncKind syncKind() const override { return kind; }
    QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPCompletionItem>>> completion(
        const LSPDomain::LSPDocumentIdentifier& document, const LSPDomain::LSPPosition& position) override
    {
        // Completion, definition and references append to these same two lists, so one index gives
        // the position and document of one request, and `last()` means the latest of the three
        // kinds.
        positions.append(position);
        completionDocuments.append(document);
        if (failRequests)
            return LSPDomain::readyFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPCompletionItem>>>(std::unexpected(LSPDomain::LSPClientError::serverClosed()));
        return LSPDomain::readyFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPCompletionItem>>>(completionItems);
    }
    QFuture<LSPDomain::LSPResult<LSPDomain::LSPCompletionItem>> resolveCompletionItem(const LSPDomain::LSPCompletionItem& item) override
    {
        resolved.append(item);
        if (failRequests)
            return LSPDomain::readyFuture<LSPDomain::LSPResult<LSPDomain::LSPCompletionItem>>(std::unexpected(LSPDomain::LSPClientError::serverClosed()));
        // With no prepared answer the item is echoed back, as from a server that has nothing to
        // add.
        return LSPDomain::readyFuture<LSPDomain::LSPResult<LSPDomain::LSPCompletionItem>>(resolvedItem.value_or(item));
    }
    QFuture<LSPDomain::LSPResult<std::optional<LSPDomain::LSPHover>>> hover(const LSPDomain::LSPDocumentIdentifier&, const LSPDomain::LSPPosition&) override
    {
        // The explicit optional makes this a successful answer that holds no hover, as opposed to
        // an error.
        return LSPDomain::readyFuture<LSPDomain::LSPResult<std::optional<LSPDomain::LSPHover>>>(std::optional<LSPDomain::LSPHover> {});
    }
    QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPDefinitionLocation>>> definition(
        const LSPDomain::LSPDocumentIdentifier& document, const LSPDomain::LSPPosition& position) override
    {
        positions.append(position);
        completionDocuments.append(document);
        return locationsAnswer();
    }
    // The flag for including the declaration is neither recorded nor used; the answer is the same
    // `locations` list that definition gives.
    QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPDefinitionLocation>>> references(
        const LSPDomain::LSPDocumentIdentifier& document, const LSPDomain::LSPPosition& position, bool) override
    {
        positions.append(position);
        completionDocuments.append(document);
        return locationsAnswer();
    }
    QList<LSPDomain::LSPDiagnostic> diagnostics(const QUrl&) const override { return {}; }
    QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPWorkspaceSymbol>>> workspaceSymbols(const QString&) override
    {
        return LSPDomain::readyFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPWorkspaceSymbol>>>(QList<LSPDomain::LSPWorkspaceSymbol> {});
    }
    QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPWorkspaceSymbol>>> documentSymbols(const LSPDomain::LSPDocumentIdentifier&) override
    {
        return LSPDomain::readyFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPWorkspaceSymbol>>>(QList<LSPDomain::LSPWorkspaceSymbol> {});
    }
    // The observer is dropped, so this client does not report diagnostics by itself.
    void setDiagnosticsObserver(DiagnosticsObserver) override { }

    // The result has to be added before finishing, since QPromise takes no results afterwards.
    // Left out, the result is the same success that `ready` gives; pass an unexpected error to
    // make the held call fail.
    static void finish(const Promise& promise, LSPDomain::LSPResult<void> result = {})
    {
        promise->addResult(result);
        promise->finish();
    }

    LSPDomain::LanguageServerSyncKind kind = LSPDomain::LanguageServerSyncKind::incremental;
    bool holdChanges = false;
    bool failChanges = false;
    // Covers completion, resolving, definition and references; hover and the symbol queries
    // succeed regardless.
    bool failRequests = false;
    // Promises stay here in call order even after they are finished, so index 0 is the first call
    // and not the first one still waiting.
    QList<Promise> initializes, opens, heldChanges;
    QList<EditorDomain::OpenFileBuffer> opened;
    QList<Change> changes;
    // Despite its name, `completionDocuments` also receives the documents of definition and
    // reference requests.
    QList<LSPDomain::LSPDocumentIdentifier> changeDocuments, closed, completionDocuments;
    QList<LSPDomain::LSPPosition> positions;
    QList<LSPDomain::LSPCompletionItem> completionItems, resolved;
    // Leave empty to have items echoed; set it to answer each resolve with this same item.
    std::optional<LSPDomain::LSPCompletionItem> resolvedItem;
    QList<LSPDomain::LSPDefinitionLocation> locations;

private:
    static Done ready() { return LSPDomain::readyFuture<LSPDomain::LSPResult<void>>({}); }
    // Starts the promise so that its future counts as running, and keeps a shared pointer in the
    // list. Without that owner the promise would be destroyed on return, and an unfinished
    // QPromise cancels its future when destroyed.
    static Done held(QList<Promise>& list)
    {
        auto promise = std::make_shared<QPromise<LSPDomain::LSPResult<void>>>();
        promise->start();
        list.append(promise);
        return promise->future();
    }
    QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPDefinitionLocation>>> locationsAnswer()
    {
        if (failRequests)
            return LSPDomain::readyFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPDefinitionLocation>>>(std::unexpected(LSPDomain::LSPClientError::serverClosed()));
        return LSPDomain::readyFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPDefinitionLocation>>>(locations);
    }
};

} // namespace LSPTesting
