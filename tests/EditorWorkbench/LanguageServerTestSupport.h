/*
 * Replaces the outside parts of the language server setup with functions that a test steers
 * through plain fields. The fixture fills these hooks before the base SetUp runs: the manager gets
 * in-memory clients, and the root, probe and remedy hooks read the fixture's fields whenever they
 * are called. Each client records the traffic that reaches it and answers with futures that are
 * already finished. Probes on request, and remedies in every case, stay open on a promise until
 * the test finishes it, which lets a test look at the states in between.
 */
#pragma once

// A workbench whose language servers are scripted clients in memory, with the project's root,
// the readiness probe and remedies in the test's hands.
#include "EditorWorkbenchTestSupport.h"

#include "EditorWorkbench/EditorWorkbenchLanguageServers.h"

#include "LSPDomain/LSPFutures.h"
#include "LSPDomain/LanguageServerRegistry.h"
#include "LSPInfrastructure/LanguageServerManager.h"

#include <QFileInfo>

namespace EditorWorkbench::Testing {

using namespace LSPDomain;
using EditorDomain::EditorDiagnostic;
using EditorUI::EditorCompletionSourceStatus;
using L = EditorDomain::EditorLanguageIdentifier;

// A server in memory: records what reaches it and answers at once.
class ScriptedClient final : public LanguageServerClient {
public:
    using LanguageServerClient::didChange;
    using Done = QFuture<LSPResult<void>>;

    Done initialize(const std::optional<QUrl>&) override
    {
        ++initializeCount;
        return ok();
    }
    Done shutdown() override
    {
        ++shutdownCount;
        return ok();
    }
    // A name listed in failOpenOf gets an error and leaves no record, so opened holds only
    // accepted documents. Files are known by name without folder here and in diagnostics(), so two
    // files with the same name share one entry.
    Done didOpen(const EditorDomain::OpenFileBuffer& buffer) override
    {
        const QString name = QFileInfo(buffer.url.path()).fileName();
        if (failOpenOf.contains(name))
            return readyFuture<LSPResult<void>>(std::unexpected(LSPClientError::requestFailed(openFailure)));
        opened.append(name);
        openedTexts.insert(name, buffer.text);
        return ok();
    }
    // Keeps only the version numbers; the changed text is dropped. The using declaration above
    // keeps the base's other didChange overloads visible, which this override would otherwise
    // hide.
    Done didChange(const LSPDocumentIdentifier&, qint64 version, const QList<LanguageServerContentChange>&) override
    {
        changedVersions.append(version);
        return ok();
    }
    Done didClose(const LSPDocumentIdentifier& document) override
    {
        closed.append(QFileInfo(document.uri.path()).fileName());
        return ok();
    }
    // Under full sync a change carries the whole text of the document instead of edited ranges.
    LanguageServerSyncKind syncKind() const override { return LanguageServerSyncKind::full; }
    // Like the other list requests below, this succeeds with an empty list, which callers can tell
    // apart from an error.
    QFuture<LSPResult<QList<LSPCompletionItem>>> completion(const LSPDocumentIdentifier&, const LSPPosition&) override
    {
        return readyFuture<LSPResult<QList<LSPCompletionItem>>>(QList<LSPCompletionItem> {});
    }
    QFuture<LSPResult<LSPCompletionItem>> resolveCompletionItem(const LSPCompletionItem& item) override
    {
        return readyFuture<LSPResult<LSPCompletionItem>>(item);
    }
    // The request succeeds but holds no hover: the result has a value, and that value is an empty
    // optional.
    QFuture<LSPResult<std::optional<LSPHover>>> hover(const LSPDocumentIdentifier&, const LSPPosition&) override
    {
        return readyFuture<LSPResult<std::optional<LSPHover>>>(std::optional<LSPHover> {});
    }
    QFuture<LSPResult<QList<LSPDefinitionLocation>>> definition(const LSPDocumentIdentifier&, const LSPPosition&) override
    {
        return readyFuture<LSPResult<QList<LSPDefinitionLocation>>>(QList<LSPDefinitionLocation> {});
    }
    QFuture<LSPResult<QList<LSPDefinitionLocation>>> references(const LSPDocumentIdentifier&, const LSPPosition&, bool) override
    {
        return readyFuture<LSPResult<QList<LSPDefinitionLocation>>>(QList<LSPDefinitionLocation> {});
    }
    QList<LSPDiagnostic> diagnostics(const QUrl& document) const override { return current.value(QFileInfo(document.path()).fileName()); }
    QFuture<LSPResult<QList<LSPWorkspaceSymbol>>> workspaceSymbols(const QString&) override
    {
        return readyFuture<LSPResult<QList<LSPWorkspaceSymbol>>>(QList<LSPWorkspaceSymbol> {});
    }
    QFuture<LSPResult<QList<LSPWorkspaceSymbol>>> documentSymbols(const LSPDocumentIdentifier&) override
    {
        return readyFuture<LSPResult<QList<LSPWorkspaceSymbol>>>(QList<LSPWorkspaceSymbol> {});
    }
    // The client stores the observer but never calls it. To publish diagnostics, a test first
    // changes current, which diagnostics() reads, and then calls observer itself.
    void setDiagnosticsObserver(DiagnosticsObserver observer) override { this->observer = std::move(observer); }

    // A default-constructed result of void counts as success, so the empty braces mean "done
    // without error".
    static Done ok() { return readyFuture<LSPResult<void>>({}); }

    int initializeCount = 0;
    int shutdownCount = 0;
    QStringList opened;
    // Holds the latest text per name. Opening a file twice adds two names to opened but leaves one
    // entry here.
    QHash<QString, QString> openedTexts;
    QStringList closed;
    QList<qint64> changedVersions;
    QSet<QString> failOpenOf;
    QString openFailure = QStringLiteral("no such document");
    QHash<QString, QList<LSPDiagnostic>> current;
    DiagnosticsObserver observer;
};

inline LSPDiagnostic diagnostic(qint64 line, qint64 character, std::optional<qint64> severity, QString message)
{
    return { { { line, character }, { line, character + 4 } }, severity, std::move(message) };
}

// Title and explanation are derived from the id: "missing" gives "missing title" and "missing
// explanation". The id is needed three times, so it is copied and only the remediation is moved.
inline LanguageServerReadinessIssue issue(QString id, LanguageServerReadinessSeverity severity, std::optional<LanguageServerRemediation> remediation = std::nullopt)
{
    return { id, id + " title", id + " explanation", severity, std::move(remediation) };
}

class LanguageServerFixture : public WorkbenchFixture {
protected:
    void SetUp() override
    {
        languageServers.manager = std::make_shared<LSPInfrastructure::LanguageServerManager>(LanguageServerRegistry::defaultRegistry(),
            LSPInfrastructure::LanguageServerManager::FallbackFactory {},
            [this](const LSPProcessConfiguration&) {
                auto client = std::make_shared<ScriptedClient>();
                // The scripted answers are copied when the client is created. Changing the
                // fixture's fields later affects only clients made afterwards; a running one has
                // to be changed through clients.
                client->failOpenOf = failOpenOf;
                client->openFailure = openFailure;
                client->current = initialDiagnostics;
                // The fixture shares ownership, so a client's records can still be read after the
                // manager has let go of it.
                clients.append(client);
                return readyFuture<LSPInfrastructure::LanguageServerManager::ClientResult>(std::shared_ptr<LanguageServerClient>(client));
            },
            [](const LanguageServerDescriptor&, const QUrl&) { return readyFuture(LSPProcessConfiguration {}); });
        languageServers.workspaceRootResolver = [this](const QUrl&, L) {
            using Resolution = std::optional<LSPApplication::WorkspaceRootResolution>;
            // Without a project the resolver still answers, but with an empty optional instead of
            // the test folder.
            return readyFuture<Resolution>(hasProject ? Resolution({ QUrl::fromLocalFile(folder.path()), {} }) : std::nullopt);
        };
        languageServers.prober = [this](const LanguageServerDescriptor&, const QUrl&) {
            if (!holdProbe)
                return readyFuture(report);
            // Each held probe replaces the promise before it. A QPromise destroyed unfinished
            // cancels its future, so a test should finish one held probe before causing the next.
            heldProbe = std::make_shared<QPromise<LanguageServerReadinessReport>>();
            heldProbe->start();
            return heldProbe->future();
        };
        languageServers.remediationRunner = [this](const LanguageServerRemediation& remediation, const QUrl&) {
            // The title is recorded as soon as the remedy starts, so a test can check which one
            // was run before deciding its outcome through heldRemediation.
            remediations.append(remediation.title);
            heldRemediation = std::make_shared<QPromise<LSPInfrastructure::LanguageServerRemediationOutcome>>();
            heldRemediation->start();
            return heldRemediation->future();
        };
        // A delay of 1 ms keeps tests that wait for a change notification short.
        languageServers.changeDebounce = std::chrono::milliseconds(1);
        // The hooks are in place before the base SetUp runs, and the store is touched only after
        // it.
        WorkbenchFixture::SetUp();
        store->feedbackHandler = [this](const QString& text) { feedback.append(text); };
    }

    EditorWorkbenchLanguageServers& servers() { return store->languageServers(); }
    // Opens the file and waits until its attach has ended, however it ended.
    EditorUI::EditorCoordinator* openAttached(const QString& path)
    {
        EditorUI::EditorCoordinator* editor = open(path);
        // An attach that failed has ended too, so callers check the outcome themselves. The posted
        // events are drained afterwards so that work queued by the attach has run before the
        // editor is returned.
        EXPECT_TRUE(processEventsUntil([&] { return !servers().isAttaching(QUrl::fromLocalFile(path)); }));
        ::Testing::drainPostedEvents();
        return editor;
    }
    static EditorCompletionSourceStatus connected(bool isConnected)
    {
        return EditorCompletionSourceStatus::languageServer(EditorWorkbenchLanguageServers::serverDisplayName(L::cpp), isConnected);
    }
    // Empty when no readiness is known for the file, which differs from any actual state.
    std::optional<LanguageServerReadinessState> stateOf(const QString& path) const
    {
        const auto readiness = store->languageServers().readiness(QUrl::fromLocalFile(path));
        return readiness ? std::optional(readiness->state) : std::nullopt;
    }
    // Closes the first tab found for the file and does nothing when no tab shows it. The function
    // returns right after closing, because the loops run over store state that the close changes.
    void closeFile(const QString& path)
    {
        const auto& groups = store->windowState().groups;
        for (auto group = groups.cbegin(); group != groups.cend(); ++group)
            for (const auto& tab : group->tabs)
                if (tab.bufferID == QUrl::fromLocalFile(path)) {
                    // Copied because tab refers into the store's state, while the identifier is
                    // still needed during the wait below.
                    const QUuid closing = tab.id;
                    store->closeTab(closing, group.key());
                    // A tab with unsaved text closes once the text is on disk.
                    EXPECT_TRUE(processEventsUntil([&] {
                        // The groups are read again on every poll, and the wait ends once no group
                        // holds the tab.
                        const auto& now = store->windowState().groups;
                        return std::none_of(now.cbegin(), now.cend(), [&](const EditorDomain::EditorGroup& each) { return each.containsTab(closing); });
                    }));
                    return;
                }
    }

    // In order of creation, so a restarted server appears as a further entry.
    QList<std::shared_ptr<ScriptedClient>> clients;
    QSet<QString> failOpenOf;
    QString openFailure = QStringLiteral("no such document");
    QHash<QString, QList<LSPDiagnostic>> initialDiagnostics;
    bool hasProject = true;
    LanguageServerReadinessReport report;
    bool holdProbe = false;
    // Null until a probe arrives while holdProbe is set.
    std::shared_ptr<QPromise<LanguageServerReadinessReport>> heldProbe;
    QStringList remediations;
    std::shared_ptr<QPromise<LSPInfrastructure::LanguageServerRemediationOutcome>> heldRemediation;
    QStringList feedback;
};

} // namespace EditorWorkbench::Testing
