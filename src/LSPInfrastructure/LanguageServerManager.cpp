/*
 * Maps a language and workspace root to a key and a way to start a client, then shares whatever
 * client or start exists under that key. One table holds starts still running, with their waiters
 * counted; the other holds clients ready for use, and a successful start moves its key across.
 * Completions arrive through future watchers, so the owning thread needs a running event loop.
 * Start ids and client addresses tie late callbacks to the entry they belong to.
 */
#include "LSPInfrastructure/LanguageServerManager.h"

#include "LSPDomain/LSPFutures.h"
#include "LSPInfrastructure/JSONRPCLanguageServerClient.h"
#include "LSPInfrastructure/LanguageServerProcessResolver.h"
#include "LSPInfrastructure/StdioLSPTransport.h"
#include "LSPInfrastructure/UnconfiguredLanguageServerClient.h"

#include <QDir>
#include <QPointer>
#include <QFutureWatcher>

namespace LSPInfrastructure {

using namespace LSPDomain;
using EditorDomain::EditorLanguageIdentifier;

namespace {
QString rawValue(EditorLanguageIdentifier language)
{
    return DomainCoding::rawValue(language);
}

LanguageServerManager::SharedClient unconfiguredClient()
{
    return std::make_shared<UnconfiguredLanguageServerClient>();
}

template <typename T>
void onFinished(QObject* context, QFuture<T> future, std::function<void(QFuture<T>)> action)
{
    // Connected before setFuture, so a future that has already finished is still reported, and
    // from the event loop, not inside this call. The context is parent and receiver: if it dies
    // first, the action never runs. Finished also fires for a cancelled future, so the action must
    // check before it reads a result.
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, action] {
        watcher->deleteLater();
        action(watcher->future());
    });
    watcher->setFuture(future);
}
} // namespace

// An empty resolver selects the process resolver's static resolve, and an empty fallback factory
// makes route consult the registry. The process client factory is called unchecked, so it must be
// set when registered languages are to be served.
LanguageServerManager::LanguageServerManager(LanguageServerRegistry registry, FallbackFactory fallbackFactory,
    ProcessClientFactory processClientFactory, ConfigurationResolver resolver, QObject* parent)
    : QObject(parent), registry_(std::move(registry)), fallbackFactory_(std::move(fallbackFactory)),
      processClientFactory_(std::move(processClientFactory)),
      resolver_(resolver ? std::move(resolver) : ConfigurationResolver(&LanguageServerProcessResolver::resolve))
{
}

LanguageServerManager::~LanguageServerManager()
{
    // Only running starts are cancelled. Active clients just lose the manager's reference and live
    // on while somebody else holds one.
    for (auto& pending : pendingClientCreations_)
        pending.task.cancel();
}

LanguageServerManager& LanguageServerManager::shared()
{
    // A static pointer, not a static object, so no destructor runs for it at exit.
    static LanguageServerManager* manager
        = new LanguageServerManager(LanguageServerRegistry::defaultRegistry(), {}, defaultProcessClientFactory());
    return *manager;
}

LanguageServerManager::ProcessClientFactory LanguageServerManager::defaultProcessClientFactory()
{
    return [](const LSPProcessConfiguration& configuration) -> QFuture<ClientResult> {
        auto transport = StdioLSPTransport::start(configuration);
        // A spawn error travels as a value in a finished future, not as a cancellation, so the
        // asker can read its message.
        if (!transport)
            return readyFuture<ClientResult>(std::unexpected(LSPClientError::requestFailed(
                QStringLiteral("%1 could not be started: %2").arg(configuration.executableURL.toLocalFile(), transport.error().message()))));
        auto* client = new JSONRPCLanguageServerClient(std::shared_ptr<StdioLSPTransport>(std::move(*transport)),
            JSONRPCLanguageServerClient::defaultRequestTimeout, configuration.initializationOptions);
        // Released from the event loop, never from inside one of its own callbacks.
        return readyFuture<ClientResult>(SharedClient(client, [](JSONRPCLanguageServerClient* c) { c->deleteLater(); }));
    };
}

QString LanguageServerManager::standardizedPath(const QUrl& url)
{
    QString path = QDir::cleanPath(url.isLocalFile() ? url.toLocalFile() : url.path());
    return path;
}

// The first match wins: the fallback factory, then a registry descriptor, then an unconfigured
// client. A descriptor's key uses its id, so two languages of one descriptor share a client in the
// same root; the other two keys name the language and give each its own. Nothing starts here: the
// returned factory does that when called, which lets key() build a route just to read its key.
LanguageServerManager::Route LanguageServerManager::route(EditorLanguageIdentifier language, const QUrl& workspaceRoot) const
{
    const QString path = standardizedPath(workspaceRoot);
    if (fallbackFactory_) {
        auto factory = fallbackFactory_;
        return { { "fallback:" + rawValue(language), path }, { language }, [factory, workspaceRoot] { return factory(workspaceRoot); } };
    }
    if (const auto descriptor = registry_.descriptor(language)) {
        return { { descriptor->id, path }, descriptor->languages,
            [this, descriptor = *descriptor, workspaceRoot] { return makeProcessClient(descriptor, workspaceRoot); } };
    }
    return { { "unconfigured:" + rawValue(language), path }, { language },
        [] { return readyFuture<ClientResult>(unconfiguredClient()); } };
}

LanguageServerClientKey LanguageServerManager::key(EditorLanguageIdentifier language, const QUrl& workspaceRoot) const
{
    return route(language, workspaceRoot).key;
}

std::optional<qint64> LanguageServerManager::waiterCount(const LanguageServerClientKey& key) const
{
    // Null means no start is running for the key; a count of zero is not seen, because the entry
    // goes when its last waiter leaves.
    const auto it = pendingClientCreations_.find(key);
    if (it == pendingClientCreations_.end())
        return std::nullopt;
    return it->waiterCount;
}

QFuture<LanguageServerManager::ClientResult> LanguageServerManager::client(EditorLanguageIdentifier language, const QUrl& workspaceRoot)
{
    Route r = route(language, workspaceRoot);
    if (const auto it = activeClients_.find(r.key); it != activeClients_.end())
        return readyFuture<ClientResult>(it->client);
    return createSharedClient(r.key, r.languages, r.factory);
}

// Each asker gets a promise of its own in front of the shared task, so cancelling one future
// leaves the others waiting. Three askers bring the count to 3; two cancel and it is 1, and the
// start goes on; the third cancels, it reaches 0 and the task is cancelled.
QFuture<LanguageServerManager::ClientResult> LanguageServerManager::createSharedClient(const LanguageServerClientKey& key,
    const QSet<EditorLanguageIdentifier>& languages, const std::function<QFuture<ClientResult>()>& factory)
{
    if (const auto it = activeClients_.find(key); it != activeClients_.end())
        return readyFuture<ClientResult>(it->client);
    QUuid id;
    QFuture<ClientResult> task;
    if (auto it = pendingClientCreations_.find(key); it != pendingClientCreations_.end()) {
        ++it->waiterCount;
        id = it->id;
        task = it->task;
    } else {
        // A fresh id for each start: a late callback from an earlier start under the same key then
        // fails the id check and leaves the newer entry alone.
        id = QUuid::createUuid();
        task = factory();
        pendingClientCreations_.insert(key, { id, task, languages, 1 });
    }
    auto promise = std::make_shared<QPromise<ClientResult>>();
    promise->start();
    QFuture<ClientResult> result = promise->future();
    // A waiter that gives up only leaves the start; the last one to leave cancels it.
    auto* waiter = new QFutureWatcher<ClientResult>(this);
    connect(waiter, &QFutureWatcherBase::canceled, this, [this, key, id] { leavePendingCreation(key, id); });
    connect(waiter, &QFutureWatcherBase::finished, waiter, &QObject::deleteLater);
    waiter->setFuture(result);
    onFinished<ClientResult>(this, task, [this, key, id, languages, promise](QFuture<ClientResult> finished) {
        if (finished.isCanceled() || finished.resultCount() == 0) {
            // Dropped before the promise is cancelled: that cancel also triggers the waiter's
            // canceled signal, and leavePendingCreation then finds no entry with this id and does
            // nothing.
            dropPendingCreation(key, id);
            promise->future().cancel();
            promise->finish();
            return;
        }
        const ClientResult outcome = finished.result();
        if (outcome)
            finishPendingCreation(key, id, *outcome, languages);
        else
            dropPendingCreation(key, id);
        // The tables are updated first, so whoever asks again on receiving this result already
        // finds the active client or, after an error, a free key.
        promise->addResult(outcome);
        promise->finish();
    });
    return result;
}

QFuture<LanguageServerManager::ClientResult> LanguageServerManager::makeProcessClient(
    const LanguageServerDescriptor& descriptor, const QUrl& workspaceRoot) const
{
    auto factory = processClientFactory_;
    // The chaining call is handed a non-const manager, while route, which leads here, is const.
    auto* self = const_cast<LanguageServerManager*>(this);
    return chainFuture<ClientResult>(self, resolver_(descriptor, workspaceRoot),
        [factory](const LSPProcessConfiguration& configuration) { return factory(configuration); });
}

void LanguageServerManager::leavePendingCreation(const LanguageServerClientKey& key, const QUuid& id)
{
    auto it = pendingClientCreations_.find(key);
    if (it == pendingClientCreations_.end() || it->id != id)
        return;
    if (--it->waiterCount <= 0) {
        it->task.cancel();
        pendingClientCreations_.erase(it);
    }
}

void LanguageServerManager::finishPendingCreation(
    const LanguageServerClientKey& key, const QUuid& id, const SharedClient& client, const QSet<EditorLanguageIdentifier>& languages)
{
    // This runs once for each asker that joined the start; the first stores the client and sets
    // the observer, and the rest find the key taken.
    if (!activeClients_.contains(key)) {
        const auto pending = pendingClientCreations_.find(key);
        activeClients_.insert(key, { client, pending != pendingClientCreations_.end() ? pending->languages : languages });
        const QPointer<LanguageServerManager> self(this);
        // A raw pointer, used only to compare addresses. Capturing the shared pointer would make
        // the client's own observer keep the client alive. The QPointer covers a manager that is
        // destroyed before the client.
        const LanguageServerClient* lost = client.get();
        client->setConnectionLostObserver([self, key, lost](const QString& reason) {
            if (self)
                self->clientLost(key, lost, reason);
        });
    }
    dropPendingCreation(key, id);
}

void LanguageServerManager::clientLost(const LanguageServerClientKey& key, const LanguageServerClient* client, const QString& reason)
{
    const auto it = activeClients_.find(key);
    // A report from a client that was already stopped or replaced must not evict its successor, so
    // the address has to match as well as the key.
    if (it == activeClients_.end() || it->client.get() != client)
        return;
    // Erased before the signal, so a slot that asks for the same key gets a new start and not the
    // lost client.
    activeClients_.erase(it);
    emit serverStopped(key.descriptorID, key.workspaceRootPath, reason);
}

void LanguageServerManager::dropPendingCreation(const LanguageServerClientKey& key, const QUuid& id)
{
    const auto it = pendingClientCreations_.find(key);
    if (it != pendingClientCreations_.end() && it->id == id)
        pendingClientCreations_.erase(it);
}

void LanguageServerManager::cancelPending(const LanguageServerClientKey& key)
{
    if (auto it = pendingClientCreations_.find(key); it != pendingClientCreations_.end()) {
        // Ignores the waiter count: everyone who joined this start is cut off.
        it->task.cancel();
        pendingClientCreations_.erase(it);
    }
}

// Takes its list by value and calls itself with the rest once the first client's shutdown has
// finished: for A and B, B is not asked until A is done. The lambda holds the client so that it
// outlives its own shutdown. With the list empty, a given continuation runs in place of finishing
// the promise and takes over that duty.
void LanguageServerManager::stopInTurn(QList<SharedClient> clients, std::shared_ptr<QPromise<void>> done, std::function<void()> then)
{
    if (clients.isEmpty()) {
        if (then)
            then();
        else
            done->finish();
        return;
    }
    SharedClient next = clients.takeFirst();
    // A failing shutdown changes nothing: the client is gone from the tables either way.
    onFinished<LSPResult<void>>(this, next->shutdown(),
        [this, next, clients, done, then](QFuture<LSPResult<void>>) { stopInTurn(clients, done, then); });
}

QFuture<void> LanguageServerManager::shutdownClient(EditorLanguageIdentifier language, const QUrl& workspaceRoot)
{
    const LanguageServerClientKey k = key(language, workspaceRoot);
    cancelPending(k);
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QList<SharedClient> clients;
    if (auto it = activeClients_.find(k); it != activeClients_.end()) {
        clients.append(it->client);
        // Erased before the shutdown begins, so a request made meanwhile starts a new client.
        activeClients_.erase(it);
    }
    stopInTurn(clients, done);
    return done->future();
}

QFuture<void> LanguageServerManager::shutdownClients(EditorLanguageIdentifier language)
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QList<SharedClient> clients;
    for (auto it = activeClients_.begin(); it != activeClients_.end();) {
        // Matches on the whole language set, so a server shared by several languages stops for all
        // of them.
        if (it->languages.contains(language)) {
            cancelPending(it.key());
            clients.append(it->client);
            it = activeClients_.erase(it);
        } else {
            ++it;
        }
    }
    stopInTurn(clients, done);
    return done->future();
}

QFuture<void> LanguageServerManager::shutdownAll()
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    stopEverything(done);
    return done->future();
}

void LanguageServerManager::stopEverything(std::shared_ptr<QPromise<void>> done)
{
    for (auto& pending : pendingClientCreations_)
        pending.task.cancel();
    pendingClientCreations_.clear();
    if (activeClients_.isEmpty()) {
        done->finish();
        return;
    }
    // Clients added while these stop are stopped too: the round repeats until none is left.
    QList<SharedClient> clients;
    for (const auto& active : std::as_const(activeClients_))
        clients.append(active.client);
    const auto keys = activeClients_.keys();
    // The keys are copied because the table may change while the round runs. Only these keys are
    // removed; the next call takes up whatever was added or, with none left, finishes the promise.
    stopInTurn(clients, done, [this, keys, done] {
        for (const auto& k : keys)
            activeClients_.remove(k);
        stopEverything(done);
    });
}

QFuture<std::optional<LSPProcessConfiguration>> LanguageServerManager::processConfiguration(
    EditorLanguageIdentifier language, const QUrl& workspaceRoot)
{
    // Reads the registry alone: a fallback factory has no say here, and no client is started.
    const auto descriptor = registry_.descriptor(language);
    if (!descriptor)
        return readyFuture<std::optional<LSPProcessConfiguration>>(std::nullopt);
    return mapFuture<std::optional<LSPProcessConfiguration>>(this, resolver_(*descriptor, workspaceRoot),
        [](const LSPProcessConfiguration& configuration) { return std::optional<LSPProcessConfiguration>(configuration); });
}

} // namespace LSPInfrastructure
