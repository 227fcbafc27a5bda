#pragma once

#include "LSPDomain/LSPProcessConfiguration.h"
#include "LSPDomain/LanguageServerClient.h"
#include "LSPDomain/LanguageServerRegistry.h"

#include <QHash>
#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>

namespace LSPInfrastructure {

// Which client serves a language in a root: the server's id (or "fallback:"/"unconfigured:" and
// the language) and the root's standardised path.
struct LanguageServerClientKey {
    QString descriptorID;
    QString workspaceRootPath;
    bool operator==(const LanguageServerClientKey&) const = default;
};

inline size_t qHash(const LanguageServerClientKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.descriptorID, key.workspaceRootPath);
}

// Hands out one client per server and workspace root: concurrent askers of a key that is still
// starting join the one start and all get its client or its error. It lives on the thread it was
// made on. Clients come back started but not initialised. Stopping covers one key, every server
// of a language, or all of them; a failed start leaves nothing behind.
class LanguageServerManager final : public QObject {
    Q_OBJECT
public:
    using SharedClient = std::shared_ptr<LSPDomain::LanguageServerClient>;
    using ClientResult = LSPDomain::LSPResult<SharedClient>;
    using ProcessClientFactory = std::function<QFuture<ClientResult>(const LSPDomain::LSPProcessConfiguration&)>;
    using FallbackFactory = std::function<QFuture<ClientResult>(const QUrl& workspaceRoot)>;
    using ConfigurationResolver = std::function<QFuture<LSPDomain::LSPProcessConfiguration>(
        const LSPDomain::LanguageServerDescriptor&, const QUrl&)>;

    LanguageServerManager(LSPDomain::LanguageServerRegistry registry, FallbackFactory fallbackFactory,
        ProcessClientFactory processClientFactory, ConfigurationResolver resolver = {}, QObject* parent = nullptr);
    ~LanguageServerManager() override;

    // The application's manager over the default registry; made on first use, on that thread.
    static LanguageServerManager& shared();
    // A stdio transport (16 KiB headers, 16 MiB bodies) under a JSON-RPC client with a 10 s
    // request time-out; the spawn error when the program cannot start.
    static ProcessClientFactory defaultProcessClientFactory();

    QFuture<ClientResult> client(EditorDomain::EditorLanguageIdentifier language, const QUrl& workspaceRoot);
    QFuture<void> shutdownClient(EditorDomain::EditorLanguageIdentifier language, const QUrl& workspaceRoot);
    QFuture<void> shutdownClients(EditorDomain::EditorLanguageIdentifier language);
    QFuture<void> shutdownAll();
    QFuture<std::optional<LSPDomain::LSPProcessConfiguration>> processConfiguration(
        EditorDomain::EditorLanguageIdentifier language, const QUrl& workspaceRoot);

    LanguageServerClientKey key(EditorDomain::EditorLanguageIdentifier language, const QUrl& workspaceRoot) const;
    qsizetype activeClientCount() const { return activeClients_.size(); }
    qsizetype pendingCreationCount() const { return pendingClientCreations_.size(); }
    std::optional<qint64> waiterCount(const LanguageServerClientKey& key) const;

    // The standardised path of a root: "." and ".." removed, no trailing slash.
    static QString standardizedPath(const QUrl& url);

Q_SIGNALS:
    // A server stopped on its own (it exited, was killed or broke the wire) and was let go: the
    // next ask for its key starts a new one.
    void serverStopped(const QString& descriptorID, const QString& workspaceRootPath, const QString& reason);

private:
    struct ActiveLanguageServerClient {
        SharedClient client;
        QSet<EditorDomain::EditorLanguageIdentifier> languages;
    };
    struct PendingLanguageServerClientCreation {
        QUuid id;
        QFuture<ClientResult> task;
        QSet<EditorDomain::EditorLanguageIdentifier> languages;
        qint64 waiterCount = 0;
    };
    struct Route {
        LanguageServerClientKey key;
        QSet<EditorDomain::EditorLanguageIdentifier> languages;
        std::function<QFuture<ClientResult>()> factory;
    };

    Route route(EditorDomain::EditorLanguageIdentifier language, const QUrl& workspaceRoot) const;
    QFuture<ClientResult> createSharedClient(const LanguageServerClientKey& key,
        const QSet<EditorDomain::EditorLanguageIdentifier>& languages, const std::function<QFuture<ClientResult>()>& factory);
    QFuture<ClientResult> makeProcessClient(const LSPDomain::LanguageServerDescriptor& descriptor, const QUrl& workspaceRoot) const;
    void leavePendingCreation(const LanguageServerClientKey& key, const QUuid& id);
    void finishPendingCreation(const LanguageServerClientKey& key, const QUuid& id, const SharedClient& client,
        const QSet<EditorDomain::EditorLanguageIdentifier>& languages);
    void dropPendingCreation(const LanguageServerClientKey& key, const QUuid& id);
    void clientLost(const LanguageServerClientKey& key, const LSPDomain::LanguageServerClient* client, const QString& reason);
    void cancelPending(const LanguageServerClientKey& key);
    // Stops the clients one after the other, then finishes the promise.
    void stopInTurn(QList<SharedClient> clients, std::shared_ptr<QPromise<void>> done, std::function<void()> then = {});
    void stopEverything(std::shared_ptr<QPromise<void>> done);

    LSPDomain::LanguageServerRegistry registry_;
    FallbackFactory fallbackFactory_;
    ProcessClientFactory processClientFactory_;
    ConfigurationResolver resolver_;
    QHash<LanguageServerClientKey, ActiveLanguageServerClient> activeClients_;
    QHash<LanguageServerClientKey, PendingLanguageServerClientCreation> pendingClientCreations_;
};

} // namespace LSPInfrastructure
