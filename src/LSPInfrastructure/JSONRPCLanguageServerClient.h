#pragma once

#include "LSPDomain/LSPClock.h"
#include "LSPDomain/LSPJSONValue.h"
#include "LSPDomain/LSPTransport.h"
#include "LSPDomain/LanguageServerClient.h"

#include <QHash>
#include <QObject>
#include <QPromise>

#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace LSPInfrastructure {

// One whole incoming message.
struct JSONRPCMessage {
    LSPDomain::LSPJSONObject object;
    bool operator==(const JSONRPCMessage&) const = default;
};

// The language-server client over JSON-RPC 2.0 on a transport. It lives on the thread it was made
// on (which runs an event loop) and is called there; bodies are parsed on the thread pool, in
// order. Request ids start at 1 and are never reused; each request waits for the response with
// its id, up to the time-out when one is set. Responses nobody waits for are kept (the newest
// 128), and ids whose waiter gave up are remembered (the newest 512) so their late responses are
// dropped. A request the server sends is never taken for a response: it is answered with
// "method not found". Destroying the client closes the transport.
class JSONRPCLanguageServerClient final : public QObject, public LSPDomain::LanguageServerClient {
    Q_OBJECT
public:
    static constexpr qint64 maximumBufferedResponses = 128;
    static constexpr qint64 maximumDiscardedResponseIDs = 512;
    static constexpr std::chrono::seconds defaultRequestTimeout { 10 };

    JSONRPCLanguageServerClient(std::shared_ptr<LSPDomain::LSPTransport> transport,
        std::optional<LSPDomain::LSPClock::Duration> requestTimeout,
        std::optional<LSPDomain::LSPJSONObject> initializationOptions,
        std::shared_ptr<LSPDomain::LSPClock> clock = LSPDomain::LSPClock::system(), QObject* parent = nullptr);
    ~JSONRPCLanguageServerClient() override;

    // The core.
    QFuture<LSPDomain::LSPResult<JSONRPCMessage>> request(
        const QString& method, std::optional<LSPDomain::LSPJSONValue> params);
    QFuture<LSPDomain::LSPResult<void>> notify(const QString& method, std::optional<LSPDomain::LSPJSONValue> params);
    void handleMessage(LSPDomain::LSPJSONObject object);
    void cancelRequest(qint64 id);
    void closeConnection();
    qint64 nextRequestID() const { return nextRequestID_; }
    qsizetype bufferedResponseCount() const { return qsizetype(bufferedResponses_.size()); }
    qsizetype discardedResponseIDCount() const { return qsizetype(discardedResponseIDs_.size()); }
    bool isInitialized() const { return initialized_; }
    bool supportsCompletionResolve() const { return supportsCompletionResolve_; }
    // Whether the read loop still runs (false once the server's output ended or broke).
    bool isReading() const { return reading_; }

    // The language operations.
    using LanguageServerClient::didChange;
    QFuture<LSPDomain::LSPResult<void>> initialize(const std::optional<QUrl>& workspaceRoot) override;
    QFuture<LSPDomain::LSPResult<void>> shutdown() override;
    QFuture<LSPDomain::LSPResult<void>> didOpen(const EditorDomain::OpenFileBuffer& buffer) override;
    QFuture<LSPDomain::LSPResult<void>> didChange(const LSPDomain::LSPDocumentIdentifier& document, qint64 version,
        const QList<LSPDomain::LanguageServerContentChange>& changes) override;
    QFuture<LSPDomain::LSPResult<void>> didClose(const LSPDomain::LSPDocumentIdentifier& document) override;
    LSPDomain::LanguageServerSyncKind syncKind() const override { return negotiatedSyncKind_.load(); }
    QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPCompletionItem>>> completion(
        const LSPDomain::LSPDocumentIdentifier& document, const LSPDomain::LSPPosition& position) override;
    QFuture<LSPDomain::LSPResult<LSPDomain::LSPCompletionItem>> resolveCompletionItem(
        const LSPDomain::LSPCompletionItem& item) override;
    QFuture<LSPDomain::LSPResult<std::optional<LSPDomain::LSPHover>>> hover(
        const LSPDomain::LSPDocumentIdentifier& document, const LSPDomain::LSPPosition& position) override;
    QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPDefinitionLocation>>> definition(
        const LSPDomain::LSPDocumentIdentifier& document, const LSPDomain::LSPPosition& position) override;
    QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPDefinitionLocation>>> references(
        const LSPDomain::LSPDocumentIdentifier& document, const LSPDomain::LSPPosition& position,
        bool includeDeclaration) override;
    QList<LSPDomain::LSPDiagnostic> diagnostics(const QUrl& document) const override;
    QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPWorkspaceSymbol>>> workspaceSymbols(const QString& query) override;
    QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPWorkspaceSymbol>>> documentSymbols(
        const LSPDomain::LSPDocumentIdentifier& document) override;
    void setDiagnosticsObserver(DiagnosticsObserver observer) override { diagnosticsObserver_ = std::move(observer); }
    void setConnectionLostObserver(ConnectionLostObserver observer) override { connectionLostObserver_ = std::move(observer); }

    // The "initialize" parameters for a root.
    LSPDomain::LSPJSONValue initializeParams(const std::optional<QUrl>& workspaceRoot) const;

private:
    using Promise = QPromise<LSPDomain::LSPResult<JSONRPCMessage>>;
    struct PendingJSONRPCResponse {
        std::shared_ptr<Promise> promise;
        LSPDomain::LSPTimer timeout;
    };

    void readNext();
    void handleDiagnosticsNotification(const LSPDomain::LSPJSONValue& message);
    void answerServerRequest(const LSPDomain::LSPJSONValue& id);
    void failPendingRequest(qint64 id, const LSPDomain::LSPClientError& error);
    void failAllPendingRequests(const LSPDomain::LSPClientError& error);
    void discardResponse(qint64 id);
    std::optional<JSONRPCMessage> takeBufferedResponse(qint64 id);
    void bufferResponse(JSONRPCMessage message, qint64 id);
    void watchCancellation(qint64 id, const QFuture<LSPDomain::LSPResult<JSONRPCMessage>>& future);

    std::shared_ptr<LSPDomain::LSPTransport> transport_;
    std::optional<LSPDomain::LSPClock::Duration> requestTimeout_;
    std::optional<LSPDomain::LSPJSONObject> initializationOptions_;
    std::shared_ptr<LSPDomain::LSPClock> clock_;
    qint64 nextRequestID_ = 1;
    bool initialized_ = false;
    std::atomic<LSPDomain::LanguageServerSyncKind> negotiatedSyncKind_ { LSPDomain::LanguageServerSyncKind::full };
    bool supportsCompletionResolve_ = false;
    QHash<QUrl, QList<LSPDomain::LSPDiagnostic>> diagnosticsByURI_;
    DiagnosticsObserver diagnosticsObserver_;
    ConnectionLostObserver connectionLostObserver_;
    std::unordered_map<qint64, PendingJSONRPCResponse> pendingResponses_;
    std::unordered_map<qint64, JSONRPCMessage> bufferedResponses_;
    std::deque<qint64> bufferedResponseIDOrder_;
    std::unordered_set<qint64> discardedResponseIDs_;
    std::deque<qint64> discardedResponseIDOrder_;
    bool reading_ = false;
    bool closed_ = false;
};

// Diagnostics of one document are kept under one key however the server spelled its file URL
// ("%2B" or "+", say).
QUrl diagnosticsKey(const QUrl& document);

} // namespace LSPInfrastructure
