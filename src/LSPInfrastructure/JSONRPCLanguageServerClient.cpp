/*
 * Carries JSON-RPC messages between a transport and the callers of the client. A call gets an id
 * and a promise, its bytes go out, and the read loop started by the constructor brings the
 * response back to that promise by id. The loop parses one body on the pool, handles it on the
 * client's thread and only then asks for the next. Pending, buffered and discarded ids are the
 * shared state; an id leaves the pending map before its promise finishes, so a time-out, cancel or
 * close that comes later finds nothing to finish.
 */
#include "LSPInfrastructure/JSONRPCLanguageServerClient.h"

#include "LSPDomain/LSPFutures.h"
#include "LSPInfrastructure/LSPJSONCodec.h"
#include "LSPInfrastructure/LSPResultDecoder.h"

#include "Common/DrainedAtExit.h"

#include <QFutureWatcher>
#include <QThreadPool>

#include <algorithm>

namespace LSPInfrastructure {

using namespace LSPDomain;

namespace {
using Parsed = std::variant<LSPClientError, std::optional<LSPJSONValue>>;

// Not Qt's global pool: that one ends with the application object, and a client (one still
// stopping its server as the application ends, say) outlives it with a read waiting.
QThreadPool* messagePool()
{
    static QThreadPool* const pool = Common::makeDrainedPool(QStringLiteral("tolva.lsp.messages"));
    return pool;
}
} // namespace

QUrl diagnosticsKey(const QUrl& document)
{
    if (document.isLocalFile())
        return QUrl::fromLocalFile(document.toLocalFile());
    return document;
}

JSONRPCLanguageServerClient::JSONRPCLanguageServerClient(std::shared_ptr<LSPTransport> transport,
    std::optional<LSPClock::Duration> requestTimeout, std::optional<LSPJSONObject> initializationOptions,
    std::shared_ptr<LSPClock> clock, QObject* parent)
    : QObject(parent), transport_(std::move(transport)), requestTimeout_(requestTimeout),
      initializationOptions_(std::move(initializationOptions)), clock_(std::move(clock))
{
    // The transport is read from here on, so it must be set and able to receive before the client
    // is made.
    readNext();
}

JSONRPCLanguageServerClient::~JSONRPCLanguageServerClient()
{
    // Set before the transport closes, so that the end of the output this causes is not reported
    // to the observer as a lost connection.
    closed_ = true;
    transport_->close();
    failAllPendingRequests(LSPClientError::serverClosed());
}

void JSONRPCLanguageServerClient::readNext()
{
    reading_ = true;
    // Bodies are parsed on the pool; one at a time, so messages are handled in arrival order.
    QFuture<Parsed> parsed = transport_->receive().then(messagePool(), [](LSPResult<QByteArray> body) -> Parsed {
        // A transport error ends the loop, while a body that does not parse becomes an empty
        // optional and is only skipped.
        if (!body)
            return body.error();
        return parseJSON(*body);
    });
    whenReady(this, parsed, [this](Parsed result) {
        if (auto* error = std::get_if<LSPClientError>(&result)) {
            reading_ = false;
            // The server went away on its own: whoever keeps it hears so once, before the
            // waiting requests fail.
            if (!closed_ && connectionLostObserver_) {
                const QString reason = error->kind == LSPClientError::Kind::invalidMessage
                    ? QStringLiteral("it sent a message that could not be read")
                    : transport_->endReason().value_or(QStringLiteral("its output ended"));
                // The member is emptied before the call, so the observer runs once even if it
                // calls back into the client, and replacing it meanwhile does not destroy the
                // function that is running.
                std::exchange(connectionLostObserver_, {})(reason);
            }
            failAllPendingRequests(*error);
            return;
        }
        auto& value = std::get<std::optional<LSPJSONValue>>(result);
        // Anything but an object (a batch, a number, broken JSON) is dropped.
        if (value && value->isObject())
            handleMessage(std::move(*value->asObject()));
        readNext();
    });
}

void JSONRPCLanguageServerClient::handleMessage(LSPJSONObject object)
{
    // Every message is offered to the diagnostics first; only notifications of that method are
    // worth the copy the decoder takes.
    if (const LSPJSONValue* method = object.find(u"method");
        method && method->asString() && *method->asString() == u"textDocument/publishDiagnostics")
        handleDiagnosticsNotification(LSPJSONValue::object(object));
    if (object.empty())
        return;
    // A request or notification from the server is never a response, whatever its id.
    if (object.contains(u"method")) {
        // With an id it is a request, and the server may be waiting for an answer; without one it
        // is a notification and needs none.
        if (const LSPJSONValue* id = object.find(u"id"))
            answerServerRequest(*id);
        return;
    }
    const LSPJSONValue* idValue = object.find(u"id");
    // The ids sent by request() are whole numbers, so a response with a missing, null or text id
    // matches no request and is dropped.
    const auto id = idValue ? idValue->wholeNumber() : std::nullopt;
    if (!id)
        return;
    if (auto pending = pendingResponses_.find(*id); pending != pendingResponses_.end()) {
        // The entry leaves the map before its promise finishes, because code waiting on the future
        // may call the client again and change the map under the iterator.
        PendingJSONRPCResponse entry = std::move(pending->second);
        pendingResponses_.erase(pending);
        entry.timeout.cancel();
        entry.promise->addResult(JSONRPCMessage { std::move(object) });
        entry.promise->finish();
        return;
    }
    // The id is forgotten once its late response has come. The set and the deque hold the same ids
    // and must change together.
    if (discardedResponseIDs_.erase(*id)) {
        std::erase(discardedResponseIDOrder_, *id);
        if (bufferedResponses_.erase(*id))
            std::erase(bufferedResponseIDOrder_, *id);
        return;
    }
    bufferResponse(JSONRPCMessage { std::move(object) }, *id);
}

void JSONRPCLanguageServerClient::handleDiagnosticsNotification(const LSPJSONValue& message)
{
    auto notification = LSPResultDecoder::decodeDiagnosticsNotification(message);
    if (!notification)
        return;
    // Stored before the observer is called, so diagnostics() already returns the new list from
    // inside it. A new list replaces the old one whole, and an empty one clears it. The observer
    // gets the URL as the server spelled it, not the key.
    diagnosticsByURI_.insert(diagnosticsKey(notification->uri), notification->diagnostics);
    if (diagnosticsObserver_)
        diagnosticsObserver_(notification->uri, notification->diagnostics);
}

// The id goes back as the JSON value that came, so text ids work as well as numbers.
void JSONRPCLanguageServerClient::answerServerRequest(const LSPJSONValue& id)
{
    const LSPJSONValue answer = LSPJSONValue::object({
        { "jsonrpc", LSPJSONValue::string("2.0") },
        { "id", id },
        { "error",
            LSPJSONValue::object({ { "code", LSPJSONValue::integer(-32601) },
                { "message", LSPJSONValue::string("Method not found") } }) },
    });
    if (!closed_)
        transport_->send(serializeJSON(answer));
}

// The first of response, time-out, failed write, cancel or close takes the waiter out of the map
// and finishes the future. Missing `params` are sent as an explicit null.
QFuture<LSPResult<JSONRPCMessage>> JSONRPCLanguageServerClient::request(
    const QString& method, std::optional<LSPJSONValue> params)
{
    const qint64 id = nextRequestID_++;
    const QByteArray bytes = serializeJSON(LSPJSONValue::object({
        { "jsonrpc", LSPJSONValue::string("2.0") },
        { "id", LSPJSONValue::integer(id) },
        { "method", LSPJSONValue::string(method) },
        { "params", params ? std::move(*params) : LSPJSONValue::null() },
    }));
    auto promise = std::make_shared<Promise>();
    promise->start();
    QFuture<LSPResult<JSONRPCMessage>> future = promise->future();
    // Looking for an early answer and registering the waiter happen together, before the send.
    if (auto buffered = takeBufferedResponse(id)) {
        promise->addResult(std::move(*buffered));
        promise->finish();
    } else {
        PendingJSONRPCResponse entry { promise, {} };
        // Without a time-out the timer stays empty, and the request waits until it is answered,
        // cancelled or failed.
        if (requestTimeout_) {
            entry.timeout = clock_->schedule(*requestTimeout_, this,
                [this, id, method] { failPendingRequest(id, LSPClientError::requestFailed(method + " timed out")); });
        }
        pendingResponses_.emplace(id, std::move(entry));
        watchCancellation(id, future);
    }
    // Checked after the waiter is registered, so a closed client fails the request by the usual
    // path and the returned future is already finished.
    if (closed_) {
        failPendingRequest(id, LSPClientError::writeFailed("closed"));
        return future;
    }
    whenReady(this, transport_->send(bytes), [this, id](LSPResult<void> written) {
        if (!written)
            failPendingRequest(id, written.error());
    });
    return future;
}

// Turns a cancel on the caller's future into cancelRequest(). The signals are connected before
// setFuture(), so that none is missed. The watcher deletes itself when the future finishes, or
// goes with the client.
void JSONRPCLanguageServerClient::watchCancellation(qint64 id, const QFuture<LSPResult<JSONRPCMessage>>& future)
{
    auto* watcher = new QFutureWatcher<LSPResult<JSONRPCMessage>>(this);
    connect(watcher, &QFutureWatcherBase::canceled, this, [this, id] { cancelRequest(id); });
    connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(future);
}

QFuture<LSPResult<void>> JSONRPCLanguageServerClient::notify(const QString& method, std::optional<LSPJSONValue> params)
{
    const QByteArray bytes = serializeJSON(LSPJSONValue::object({
        { "jsonrpc", LSPJSONValue::string("2.0") },
        { "method", LSPJSONValue::string(method) },
        { "params", params ? std::move(*params) : LSPJSONValue::null() },
    }));
    // A notification has no id and gets no response, so the future tells only whether the bytes
    // were written.
    if (closed_)
        return readyFuture<LSPResult<void>>(std::unexpected(LSPClientError::writeFailed("closed")));
    return transport_->send(bytes);
}

void JSONRPCLanguageServerClient::failPendingRequest(qint64 id, const LSPClientError& error)
{
    // Remembered even when nobody waits any more, so that a response still on its way is dropped
    // instead of buffered.
    discardResponse(id);
    if (bufferedResponses_.erase(id))
        std::erase(bufferedResponseIDOrder_, id);
    auto pending = pendingResponses_.find(id);
    if (pending == pendingResponses_.end())
        return;
    PendingJSONRPCResponse entry = std::move(pending->second);
    pendingResponses_.erase(pending);
    entry.timeout.cancel();
    entry.promise->addResult(std::unexpected(error));
    entry.promise->finish();
}

void JSONRPCLanguageServerClient::cancelRequest(qint64 id)
{
    // An id already answered or failed sends nothing to the server.
    if (!pendingResponses_.contains(id))
        return;
    failPendingRequest(id, LSPClientError::cancelled());
    notify(QStringLiteral("$/cancelRequest"), LSPJSONValue::object({ { "id", LSPJSONValue::integer(id) } }));
}

void JSONRPCLanguageServerClient::closeConnection()
{
    closed_ = true;
    transport_->close();
    // With no request waiting, the buffered responses and remembered ids stay, since only
    // failAllPendingRequests() clears them.
    if (!pendingResponses_.empty())
        failAllPendingRequests(LSPClientError::serverClosed());
}

void JSONRPCLanguageServerClient::failAllPendingRequests(const LSPClientError& error)
{
    // Moved to a local first: finishing a promise may lead to new requests or cancels, which would
    // change the map during the loop.
    auto pending = std::move(pendingResponses_);
    pendingResponses_.clear();
    bufferedResponses_.clear();
    bufferedResponseIDOrder_.clear();
    discardedResponseIDs_.clear();
    discardedResponseIDOrder_.clear();
    for (auto& [id, entry] : pending) {
        entry.timeout.cancel();
        entry.promise->addResult(std::unexpected(error));
        entry.promise->finish();
    }
}

void JSONRPCLanguageServerClient::discardResponse(qint64 id)
{
    // An id already known keeps its place, so the deque holds no duplicates.
    if (!discardedResponseIDs_.insert(id).second)
        return;
    discardedResponseIDOrder_.push_back(id);
    // The 513th id pushes out the oldest, whose late response would then be buffered like any
    // unknown one.
    while (qint64(discardedResponseIDOrder_.size()) > maximumDiscardedResponseIDs) {
        discardedResponseIDs_.erase(discardedResponseIDOrder_.front());
        discardedResponseIDOrder_.pop_front();
    }
}

std::optional<JSONRPCMessage> JSONRPCLanguageServerClient::takeBufferedResponse(qint64 id)
{
    auto it = bufferedResponses_.find(id);
    if (it == bufferedResponses_.end())
        return std::nullopt;
    JSONRPCMessage message = std::move(it->second);
    bufferedResponses_.erase(it);
    std::erase(bufferedResponseIDOrder_, id);
    return message;
}

void JSONRPCLanguageServerClient::bufferResponse(JSONRPCMessage message, qint64 id)
{
    // A second response with the same id replaces the first and counts as the newest: with 5, 6
    // buffered, another 5 leaves the order 6, 5. The 129th id drops the oldest response.
    bufferedResponses_.insert_or_assign(id, std::move(message));
    std::erase(bufferedResponseIDOrder_, id);
    bufferedResponseIDOrder_.push_back(id);
    while (qint64(bufferedResponseIDOrder_.size()) > maximumBufferedResponses) {
        bufferedResponses_.erase(bufferedResponseIDOrder_.front());
        bufferedResponseIDOrder_.pop_front();
    }
}

QList<LSPDiagnostic> JSONRPCLanguageServerClient::diagnostics(const QUrl& document) const
{
    // An unknown document gives an empty list, the same as one the server reported without
    // diagnostics.
    return diagnosticsByURI_.value(diagnosticsKey(document));
}

} // namespace LSPInfrastructure
