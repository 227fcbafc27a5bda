#pragma once

#include "EditorWorkbench/EditorWorkbenchLanguageServerReadiness.h"

#include "LSPApplication/LanguageServerDocumentSession.h"
#include "LSPApplication/WorkspaceRootResolver.h"
#include "LSPDomain/LanguageServerClient.h"
#include "LSPDomain/LanguageServerDescriptor.h"
#include "LSPDomain/LanguageServerReadinessMachine.h"
#include "LSPInfrastructure/LanguageServerRemediationRunner.h"

#include "EditorEngine/EditorDocumentSession.h"
#include "EditorEngine/EditorLargeFilePolicy.h"
#include "EditorEngine/TextBuffer.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>

namespace EditorUI {
class EditorCoordinator;
}
namespace LSPInfrastructure {
class LanguageServerManager;
}

namespace EditorWorkbench {

class EditorWorkbenchStore;

// What a workbench talks to language servers through. Without a manager no file is attached.
struct EditorWorkbenchLanguageServerServices {
    using RootResolver = std::function<QFuture<std::optional<LSPApplication::WorkspaceRootResolution>>(
        const QUrl& file, EditorDomain::EditorLanguageIdentifier language)>;
    using Prober = std::function<QFuture<LSPDomain::LanguageServerReadinessReport>(
        const LSPDomain::LanguageServerDescriptor& descriptor, const QUrl& workspaceRoot)>;
    using RemediationRunner = std::function<QFuture<LSPInfrastructure::LanguageServerRemediationOutcome>(
        const LSPDomain::LanguageServerRemediation& remediation, const QUrl& workspaceRoot)>;

    // The workbench's own servers: one client per server and workspace root, stopped when the
    // workbench closes.
    std::shared_ptr<LSPInfrastructure::LanguageServerManager> manager;
    RootResolver workspaceRootResolver; // default: the shared resolver
    Prober prober; // default: the requirement prober
    RemediationRunner remediationRunner; // default: 900 s per command, 8192 bytes of output
    std::chrono::milliseconds changeDebounce { 180 };

    // A manager over the default registry that starts servers as child processes.
    static EditorWorkbenchLanguageServerServices standard();
};

// One workbench's language servers: attaching each open file to its server once the project's
// readiness probe lets it (root, probe, client, initialize, didOpen, providers, diagnostics),
// forwarding edits, per-file readiness with remediation and retry, and detaching at the last tab.
// Main thread. Results of asynchronous steps arrive through watchers this object owns, so none
// reaches a workbench that is gone; each step checks that its attach was not cancelled or
// superseded and that the file still has the editor it started with.
class EditorWorkbenchLanguageServers final : public QObject {
    Q_OBJECT
public:
    using SharedClient = std::shared_ptr<LSPDomain::LanguageServerClient>;

    EditorWorkbenchLanguageServers(EditorWorkbenchStore& store, EditorWorkbenchLanguageServerServices services);
    ~EditorWorkbenchLanguageServers() override;

    static EditorEngine::EditorLargeFilePolicy largeFilePolicy() { return { 1'048'576, 20'000, 80 }; }
    static QString serverDisplayName(EditorDomain::EditorLanguageIdentifier language);

    // ---- Attachment ----
    void attachLanguageServer(EditorUI::EditorCoordinator* coordinator, const QUrl& url);
    void detachLanguageServer(const QUrl& url, EditorDomain::EditorLanguageIdentifier language);
    void forwardDocumentChange(const EditorEngine::EditorDocumentSessionChange& change, const EditorEngine::TextBuffer& text, const QUrl& url);
    void applyDiagnostics(const QList<LSPDomain::LSPDiagnostic>& diagnostics, const QUrl& url);
    LSPApplication::LanguageServerDocumentSession& languageServerDocumentSession();
    // Ends every attach, forgets every document without a didClose and stops every server.
    void close();

    // The root a file's edits go to; none before its attach passed the readiness gate.
    std::optional<QUrl> attachedWorkspaceRoot(const QUrl& url) const;
    // An attach entry exists (it stays after an attach that ended without a server).
    bool hasAttachTask(const QUrl& url) const;
    // An attach of the file is still on its way.
    bool isAttaching(const QUrl& url) const;
    LSPInfrastructure::LanguageServerManager* manager() const { return services_.manager.get(); }

    // ---- Readiness ----
    const QHash<QUrl, EditorWorkbenchLanguageServerReadiness>& languageServerReadinessByFile() const { return readinessByFile_; }
    std::optional<EditorWorkbenchLanguageServerReadiness> readiness(const QUrl& url) const;
    bool applyLanguageServerReadinessReport(const LSPDomain::LanguageServerReadinessReport& report, const QUrl& url);
    void recordLanguageServerAttachFailure(const QString& reason, const QUrl& url);
    void remediateLanguageServerIssue(const QString& issueID, const QUrl& url);
    void retryLanguageServer(const QUrl& url);
    void publishLanguageServerReadiness(const QUrl& url);
    void clearLanguageServerReadiness(const QUrl& url);
    void finishLanguageServerRemediation(const QUrl& url, const QString& title, const LSPInfrastructure::LanguageServerRemediationOutcome& outcome);

Q_SIGNALS:
    // The published readiness of a file changed (or was assigned again).
    void languageServerReadinessChanged(const QUrl& url);

private:
    struct ReadinessContext {
        LSPDomain::LanguageServerReadinessMachine machine;
        LSPDomain::LanguageServerDescriptor descriptor;
        QUrl workspaceRoot;
        QString serverName;
    };
    // One run of the attach chain, shared by its steps.
    struct AttachRun {
        QUuid id;
        bool cancelled = false;
        int pending = 0; // awaits under way
        bool finished = false; // ended, however
        QPointer<EditorUI::EditorCoordinator> coordinator;
        EditorDomain::EditorLanguageIdentifier language {};
        QUrl url;
        QString serverName;
        LSPDomain::LanguageServerDescriptor descriptor;
        QUrl root;
        SharedClient client;
        QElapsedTimer started;
        QElapsedTimer clientStarted;
    };
    using Run = std::shared_ptr<AttachRun>;

    // Runs `next` with the future's value on a later turn; a cancelled run or future takes the
    // cancellation path instead.
    template <typename T, typename F>
    void await(const Run& run, QFuture<T> future, F next)
    {
        auto* watcher = new QFutureWatcher<T>(this);
        ++run->pending;
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run, next = std::move(next)]() mutable {
            watcher->deleteLater();
            --run->pending;
            const QFuture<T> finished = watcher->future();
            if (run->cancelled || finished.isCanceled() || finished.resultCount() == 0)
                endAttach(*run);
            else
                next(finished.result());
            run->finished = run->pending == 0;
        });
        watcher->setFuture(std::move(future));
    }

    bool holdsCoordinator(const AttachRun& run) const;
    void resolveRoot(const Run& run);
    void probe(const Run& run);
    void requestClient(const Run& run);
    void initialize(const Run& run);
    void openDocument(const Run& run);
    void installProviders(const Run& run);
    void fail(const Run& run, const QString& description);
    void missingWorkspaceRoot(const Run& run);
    // Removes the run's entry when it is still the file's current attach.
    void endAttach(const AttachRun& run);
    void clearProviders(EditorUI::EditorCoordinator& coordinator, const QString& serverName, bool disabled) const;
    void handleMissingWorkspaceRoot(EditorUI::EditorCoordinator& coordinator, const QString& serverName, const QUrl& url);
    void handleBlockedReadiness(EditorUI::EditorCoordinator& coordinator, const QString& serverName,
        const LSPDomain::LanguageServerReadinessReport& report);
    // Attaches again every other file that used the client of this server and root.
    void reattachSharers(const QString& descriptorID, const QUrl& root);
    // A server that stopped on its own: its files keep no provider, diagnostics or open document
    // of it, and each says in its readiness that the server is not running.
    void serverStopped(const QString& descriptorID, const QString& rootPath, const QString& reason);

    EditorWorkbenchStore& store_;
    EditorWorkbenchLanguageServerServices services_;
    std::unique_ptr<LSPApplication::LanguageServerDocumentSession> session_;
    QHash<QUrl, QUrl> attachedWorkspaceRoots_;
    QHash<QUrl, Run> attachTasks_;
    QHash<QUrl, ReadinessContext> readinessContexts_;
    QHash<QUrl, EditorWorkbenchLanguageServerReadiness> readinessByFile_;
};

} // namespace EditorWorkbench
