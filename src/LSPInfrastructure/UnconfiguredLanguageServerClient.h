/*
 * Implements the client interface with futures that are already finished and successful, so
 * callers can treat a language without a server like any other. Arguments are ignored, except that
 * resolving a completion item hands the item back. Three private helpers build the answers shared
 * by several methods: plain success, no locations and no symbols. The class adds no fields, so
 * calls may come in any order and as often as wanted, even before initialize.
 */
#pragma once

#include "LSPDomain/LSPFutures.h"
#include "LSPDomain/LanguageServerClient.h"

namespace LSPInfrastructure {

// The client of a language without a server: answers everything at once, with nothing.
class UnconfiguredLanguageServerClient final : public LSPDomain::LanguageServerClient {
public:
    using LanguageServerClient::didChange;
    using Done = QFuture<LSPDomain::LSPResult<void>>;

    Done initialize(const std::optional<QUrl>&) override { return done(); }
    Done shutdown() override { return done(); }
    Done didOpen(const EditorDomain::OpenFileBuffer&) override { return done(); }
    Done didChange(const LSPDomain::LSPDocumentIdentifier&, qint64, const QList<LSPDomain::LanguageServerContentChange>&) override
    {
        return done();
    }
    Done didClose(const LSPDomain::LSPDocumentIdentifier&) override { return done(); }
    // The interface demands some kind; the choice has no effect in this class, as didChange drops
    // what it is given.
    LSPDomain::LanguageServerSyncKind syncKind() const override { return LSPDomain::LanguageServerSyncKind::full; }
    QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPCompletionItem>>> completion(
        const LSPDomain::LSPDocumentIdentifier&, const LSPDomain::LSPPosition&) override
    {
        // An empty list is a success: the caller sees no suggestions, not an error.
        return LSPDomain::readyFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPCompletionItem>>>(QList<LSPDomain::LSPCompletionItem> {});
    }
    QFuture<LSPDomain::LSPResult<LSPDomain::LSPCompletionItem>> resolveCompletionItem(const LSPDomain::LSPCompletionItem& item) override
    {
        // Returned unchanged, so an item from elsewhere keeps its contents instead of being
        // replaced by an empty one.
        return LSPDomain::readyFuture<LSPDomain::LSPResult<LSPDomain::LSPCompletionItem>>(item);
    }
    QFuture<LSPDomain::LSPResult<std::optional<LSPDomain::LSPHover>>> hover(
        const LSPDomain::LSPDocumentIdentifier&, const LSPDomain::LSPPosition&) override
    {
        // The empty optional sits inside a successful result, which keeps "nothing to show here"
        // apart from a failed request.
        return LSPDomain::readyFuture<LSPDomain::LSPResult<std::optional<LSPDomain::LSPHover>>>(std::optional<LSPDomain::LSPHover> {});
    }
    QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPDefinitionLocation>>> definition(
        const LSPDomain::LSPDocumentIdentifier&, const LSPDomain::LSPPosition&) override
    {
        return noLocations();
    }
    QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPDefinitionLocation>>> references(
        const LSPDomain::LSPDocumentIdentifier&, const LSPDomain::LSPPosition&, bool) override
    {
        return noLocations();
    }
    // Always empty, which fits the observer below never being told of a change.
    QList<LSPDomain::LSPDiagnostic> diagnostics(const QUrl&) const override { return {}; }
    QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPWorkspaceSymbol>>> workspaceSymbols(const QString&) override
    {
        return noSymbols();
    }
    QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPWorkspaceSymbol>>> documentSymbols(const LSPDomain::LSPDocumentIdentifier&) override
    {
        return noSymbols();
    }
    // The observer is dropped rather than stored, so it is never called and nothing it captured is
    // kept alive here.
    void setDiagnosticsObserver(DiagnosticsObserver) override { }

private:
    // The braces make a result without an error, that is, success.
    static Done done() { return LSPDomain::readyFuture<LSPDomain::LSPResult<void>>({}); }
    static QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPDefinitionLocation>>> noLocations()
    {
        return LSPDomain::readyFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPDefinitionLocation>>>(QList<LSPDomain::LSPDefinitionLocation> {});
    }
    static QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPWorkspaceSymbol>>> noSymbols()
    {
        return LSPDomain::readyFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPWorkspaceSymbol>>>(QList<LSPDomain::LSPWorkspaceSymbol> {});
    }
};

} // namespace LSPInfrastructure
