#pragma once

#include "EditorDomain/TextChange.h"
#include "EditorEngine/TextBuffer.h"
#include "LSPApplication/LanguageServerSessionKey.h"
#include "LSPDomain/LSPClock.h"
#include "LSPDomain/LanguageServerClient.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

namespace LSPApplication {

// Keeps the editor's open documents in step with their servers, on the main thread: each server
// session is initialised once, each document opened once, edits gathered per document and sent
// as one didChange per debounce window (ranged when the server takes ranges and every version
// since the server's has its edit, the whole text otherwise), sent at once before a query, and
// closed when the editor closes. Sends of one document never overlap: a flush or a later send
// waits for the one running, and a send overtaken by newer edits records what the server now
// holds, so no edit reaches the server twice.
class LanguageServerDocumentSession final : public QObject {
    Q_OBJECT
public:
    using SharedClient = std::shared_ptr<LSPDomain::LanguageServerClient>;
    using ClientProvider = std::function<QFuture<LSPDomain::LSPResult<SharedClient>>(
        EditorDomain::EditorLanguageIdentifier language, const QUrl& workspaceRoot)>;
    using LogEvent = std::function<void(const QString& event, const QString& detail)>;

    LanguageServerDocumentSession(ClientProvider clientProvider, LSPDomain::LSPClock::Duration changeDebounce,
        std::function<bool(const QUrl&)> isDocumentCurrent, LogEvent logEvent,
        std::shared_ptr<LSPDomain::LSPClock> clock = LSPDomain::LSPClock::system(), QObject* parent = nullptr);
    ~LanguageServerDocumentSession() override;

    QFuture<LSPDomain::LSPResult<void>> ensureInitialized(const SharedClient& client, const LanguageServerSessionKey& key,
        EditorDomain::EditorLanguageIdentifier language, const QUrl& workspaceRoot);
    QFuture<LSPDomain::LSPResult<void>> openDocument(const SharedClient& client, const QUrl& document,
        EditorDomain::EditorLanguageIdentifier language, const QString& text, qint64 version);
    void documentDidChange(const QUrl& document, EditorDomain::EditorLanguageIdentifier language, const QString& text,
        qint64 version, const QUrl& workspaceRoot, const std::optional<EditorDomain::TextChange>& change);
    // The same with the editor's snapshot: its whole text is only built when a send needs it.
    void documentDidChange(const QUrl& document, EditorDomain::EditorLanguageIdentifier language, const EditorEngine::TextBuffer& text,
        qint64 version, const QUrl& workspaceRoot, const std::optional<EditorDomain::TextChange>& change);
    // Finishes once the pending change was sent or dropped; never fails.
    QFuture<void> flushPendingChange(const QUrl& document);
    void closeDocument(const QUrl& document, EditorDomain::EditorLanguageIdentifier language, const std::optional<QUrl>& workspaceRoot);
    void invalidateSession(const LanguageServerSessionKey& key);
    void reset();

    bool isInitialized(const LanguageServerSessionKey& key) const { return initializedSessions_.contains(key); }
    bool isOpen(const QUrl& document) const { return openedDocuments_.contains(standardized(document)); }
    bool hasPendingChange(const QUrl& document) const { return pendingChanges_.contains(standardized(document)); }
    std::optional<qint64> sentVersion(const QUrl& document) const;

    static QUrl standardized(const QUrl& url);

private:
    struct PendingChange {
        EditorDomain::EditorLanguageIdentifier language;
        EditorEngine::TextBuffer text;
        qint64 version = 0;
        QUrl workspaceRoot;
        qint64 baseVersion = 0;
        std::optional<QList<EditorDomain::TextChange>> changes;
    };

    void scheduleChange(const QUrl& url, std::optional<LSPDomain::LSPClock::Duration> delay = std::nullopt);
    void cancelChangeTask(const QUrl& url);
    // Sends the document's pending change after any send already running for it.
    QFuture<void> send(const QUrl& url, bool debounced);
    QFuture<void> sendNow(const QUrl& url, bool debounced);
    QList<LSPDomain::LanguageServerContentChange> makeContentChanges(const PendingChange& change,
        const LSPDomain::LanguageServerClient& client) const;
    void log(const QString& event, const QString& detail, LSPDomain::LSPClock::TimePoint start) const;

    ClientProvider clientProvider_;
    LSPDomain::LSPClock::Duration changeDebounce_;
    std::function<bool(const QUrl&)> isDocumentCurrent_;
    LogEvent logEvent_;
    std::shared_ptr<LSPDomain::LSPClock> clock_;
    QSet<LanguageServerSessionKey> initializedSessions_;
    QSet<QUrl> openedDocuments_;
    template <typename T>
    struct Task {
        quint64 id = 0;
        QFuture<T> future;
    };
    quint64 nextTaskID_ = 1;
    QHash<LanguageServerSessionKey, Task<LSPDomain::LSPResult<void>>> initializationTasks_;
    QHash<QUrl, Task<LSPDomain::LSPResult<void>>> openDocumentTasks_;
    QHash<QUrl, LSPDomain::LSPTimer> changeTasks_;
    QHash<QUrl, Task<void>> runningSends_;
    QHash<QUrl, PendingChange> pendingChanges_;
    QHash<QUrl, qint64> sentVersions_;
};

} // namespace LSPApplication
