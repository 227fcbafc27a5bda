// Attaching the workbench's files to language servers over scripted clients: the chain's
// outcomes, its guards against stale or cancelled runs, per-file readiness and its remedies.
#include "EditorWorkbenchTestSupport.h"

#include "EditorWorkbench/EditorWorkbenchLanguageServers.h"

#include "LSPDomain/LSPFutures.h"
#include "LSPDomain/LanguageServerRegistry.h"
#include "LSPInfrastructure/LanguageServerManager.h"

#include <QFileInfo>

using namespace EditorWorkbench;
using namespace EditorWorkbench::Testing;
using namespace LSPDomain;
using EditorDomain::EditorDiagnostic;
using EditorUI::EditorCompletionSourceStatus;
using L = EditorDomain::EditorLanguageIdentifier;
using Severity = EditorDiagnostic::Severity;

namespace {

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
    Done didOpen(const EditorDomain::OpenFileBuffer& buffer) override
    {
        const QString name = QFileInfo(buffer.url.path()).fileName();
        if (failOpenOf.contains(name))
            return readyFuture<LSPResult<void>>(std::unexpected(LSPClientError::requestFailed("no such document")));
        opened.append(name);
        return ok();
    }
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
    LanguageServerSyncKind syncKind() const override { return LanguageServerSyncKind::full; }
    QFuture<LSPResult<QList<LSPCompletionItem>>> completion(const LSPDocumentIdentifier&, const LSPPosition&) override
    {
        return readyFuture<LSPResult<QList<LSPCompletionItem>>>(QList<LSPCompletionItem> {});
    }
    QFuture<LSPResult<LSPCompletionItem>> resolveCompletionItem(const LSPCompletionItem& item) override
    {
        return readyFuture<LSPResult<LSPCompletionItem>>(item);
    }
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
    void setDiagnosticsObserver(DiagnosticsObserver observer) override { this->observer = std::move(observer); }

    static Done ok() { return readyFuture<LSPResult<void>>({}); }

    int initializeCount = 0;
    int shutdownCount = 0;
    QStringList opened;
    QStringList closed;
    QList<qint64> changedVersions;
    QSet<QString> failOpenOf;
    QHash<QString, QList<LSPDiagnostic>> current;
    DiagnosticsObserver observer;
};

LSPDiagnostic diagnostic(qint64 line, qint64 character, std::optional<qint64> severity, QString message)
{
    return { { { line, character }, { line, character + 4 } }, severity, std::move(message) };
}

LanguageServerReadinessIssue issue(QString id, LanguageServerReadinessSeverity severity, std::optional<LanguageServerRemediation> remediation = std::nullopt)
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
                client->failOpenOf = failOpenOf;
                client->current = initialDiagnostics;
                clients.append(client);
                return readyFuture<LSPInfrastructure::LanguageServerManager::ClientResult>(std::shared_ptr<LanguageServerClient>(client));
            },
            [](const LanguageServerDescriptor&, const QUrl&) { return readyFuture(LSPProcessConfiguration {}); });
        languageServers.workspaceRootResolver = [this](const QUrl&, L) {
            using Resolution = std::optional<LSPApplication::WorkspaceRootResolution>;
            return readyFuture<Resolution>(hasProject ? Resolution({ QUrl::fromLocalFile(folder.path()), {} }) : std::nullopt);
        };
        languageServers.prober = [this](const LanguageServerDescriptor&, const QUrl&) {
            if (!holdProbe)
                return readyFuture(report);
            heldProbe = std::make_shared<QPromise<LanguageServerReadinessReport>>();
            heldProbe->start();
            return heldProbe->future();
        };
        languageServers.remediationRunner = [this](const LanguageServerRemediation& remediation, const QUrl&) {
            remediations.append(remediation.title);
            heldRemediation = std::make_shared<QPromise<LSPInfrastructure::LanguageServerRemediationOutcome>>();
            heldRemediation->start();
            return heldRemediation->future();
        };
        languageServers.changeDebounce = std::chrono::milliseconds(1);
        WorkbenchFixture::SetUp();
        store->feedbackHandler = [this](const QString& text) { feedback.append(text); };
    }

    EditorWorkbenchLanguageServers& servers() { return store->languageServers(); }
    // Opens the file and waits until its attach has ended, however it ended.
    EditorUI::EditorCoordinator* openAttached(const QString& path)
    {
        EditorUI::EditorCoordinator* editor = open(path);
        EXPECT_TRUE(processEventsUntil([&] { return !servers().isAttaching(QUrl::fromLocalFile(path)); }));
        ::Testing::drainPostedEvents();
        return editor;
    }
    static EditorCompletionSourceStatus connected(bool isConnected)
    {
        return EditorCompletionSourceStatus::languageServer(EditorWorkbenchLanguageServers::serverDisplayName(L::cpp), isConnected);
    }
    std::optional<LanguageServerReadinessState> stateOf(const QString& path) const
    {
        const auto readiness = store->languageServers().readiness(QUrl::fromLocalFile(path));
        return readiness ? std::optional(readiness->state) : std::nullopt;
    }
    void closeFile(const QString& path)
    {
        const auto& groups = store->windowState().groups;
        for (auto group = groups.cbegin(); group != groups.cend(); ++group)
            for (const auto& tab : group->tabs)
                if (tab.bufferID == QUrl::fromLocalFile(path)) {
                    store->closeTab(tab.id, group.key());
                    return;
                }
    }

    QList<std::shared_ptr<ScriptedClient>> clients;
    QSet<QString> failOpenOf;
    QHash<QString, QList<LSPDiagnostic>> initialDiagnostics;
    bool hasProject = true;
    LanguageServerReadinessReport report;
    bool holdProbe = false;
    std::shared_ptr<QPromise<LanguageServerReadinessReport>> heldProbe;
    QStringList remediations;
    std::shared_ptr<QPromise<LSPInfrastructure::LanguageServerRemediationOutcome>> heldRemediation;
    QStringList feedback;
};

} // namespace

TEST_F(LanguageServerFixture, AttachedFileGetsProvidersDiagnosticsAndSendsEditsUntilItsLastTabCloses)
{
    initialDiagnostics.insert("main.cpp",
        { diagnostic(0, 2, 1, "e"), diagnostic(1, 0, 2, "w"), diagnostic(2, 0, 3, "i"), diagnostic(3, 0, 4, "h"), diagnostic(4, 0, 0, "zero"),
            diagnostic(5, 0, 5, "five"), diagnostic(6, 0, std::nullopt, "none") });
    const QString path = write("main.cpp", "int main() {}\n");
    EditorUI::EditorCoordinator* editor = openAttached(path);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->completionSourceStatus(), connected(true));
    ASSERT_EQ(clients.size(), 1);
    EXPECT_EQ(clients[0]->initializeCount, 1);
    EXPECT_EQ(clients[0]->opened, QStringList { "main.cpp" });
    EXPECT_EQ(servers().attachedWorkspaceRoot(QUrl::fromLocalFile(path)), QUrl::fromLocalFile(folder.path()));

    // The current diagnostics, 1-based, with every server severity mapped.
    const QList<Severity> severities { Severity::error, Severity::warning, Severity::info, Severity::hint, Severity::info, Severity::info, Severity::info };
    ASSERT_EQ(editor->diagnostics().size(), severities.size());
    for (qsizetype i = 0; i < severities.size(); ++i)
        EXPECT_EQ(editor->diagnostics()[i].severity, severities[i]) << i;
    const EditorDiagnostic& first = editor->diagnostics().first();
    EXPECT_EQ(std::tuple(first.line, first.column, first.endLine, first.endColumn), std::tuple(1, 3, 1, 7));
    EXPECT_TRUE(first.id.startsWith("0:2:"));

    // Pushed diagnostics replace them; those of a file without an editor are dropped.
    clients[0]->observer(QUrl::fromLocalFile(path), { diagnostic(9, 0, 1, "later") });
    clients[0]->observer(QUrl::fromLocalFile(folder.filePath("other.cpp")), { diagnostic(0, 0, 1, "elsewhere") });
    ASSERT_TRUE(processEventsUntil([&] { return editor->diagnostics().size() == 1; }));
    EXPECT_EQ(editor->diagnostics().first().line, 10);

    type(*editor, "// x");
    ASSERT_TRUE(processEventsUntil([&] { return !clients[0]->changedVersions.isEmpty(); }));
    EXPECT_EQ(clients[0]->changedVersions.last(), editor->documentVersion());

    // A second tab of the file in another group keeps it attached until both are closed.
    store->splitRight();
    store->openFile(QUrl::fromLocalFile(path), std::nullopt, true);
    closeFile(path);
    ::Testing::drainPostedEvents();
    EXPECT_TRUE(clients[0]->closed.isEmpty());
    closeFile(path);
    ASSERT_TRUE(processEventsUntil([&] { return !clients[0]->closed.isEmpty(); }));
    EXPECT_EQ(clients[0]->closed, QStringList { "main.cpp" });
    EXPECT_FALSE(servers().attachedWorkspaceRoot(QUrl::fromLocalFile(path)));
    EXPECT_FALSE(servers().readiness(QUrl::fromLocalFile(path)));
}

TEST_F(LanguageServerFixture, FilesWithoutServerOrTooLargeAreNotAttached)
{
    const QByteArray line(99, 'a');
    struct Case {
        const char* name;
        QByteArray text;
        bool attaches;
    };
    const QByteArray mebibyte = QByteArray(1'048'576 - 1, 'x') + "\n";
    const QList<Case> cases {
        { "notes.txt", "plain\n", false },
        { "exact.cpp", mebibyte, true },
        { "over.cpp", mebibyte + "y", false },
        { "lines.cpp", QByteArray("\n").repeated(19'999), true }, // 20,000 lines
        { "morelines.cpp", QByteArray("\n").repeated(20'000), false },
    };
    for (const Case& c : cases) {
        const QString path = write(c.name, c.text);
        EditorUI::EditorCoordinator* editor = openAttached(path);
        ASSERT_TRUE(editor) << c.name;
        EXPECT_EQ(editor->completionSourceStatus(), c.attaches ? connected(true) : EditorCompletionSourceStatus::disabled()) << c.name;
        EXPECT_EQ(servers().readiness(QUrl::fromLocalFile(path)).has_value(), c.attaches) << c.name;
        EXPECT_EQ(clients.isEmpty() ? false : clients[0]->opened.contains(c.name), c.attaches) << c.name;
    }
    EXPECT_TRUE(feedback.isEmpty()) << feedback.join("\n").toStdString();
}

TEST_F(LanguageServerFixture, FileOutsideAnyProjectSaysSoAndKeepsNoReadiness)
{
    hasProject = false;
    const QString path = write("lonely.cpp", "int x;\n");
    EditorUI::EditorCoordinator* editor = openAttached(path);
    EXPECT_EQ(editor->completionSourceStatus(), connected(false));
    EXPECT_FALSE(servers().readiness(QUrl::fromLocalFile(path)));
    EXPECT_EQ(feedback, QStringList { "No project found for lonely.cpp — language features disabled" });
    EXPECT_TRUE(clients.isEmpty());
}

// A failed attach stops the client it shares with other files of the same server and root; those
// files are attached again, to a new client, instead of keeping providers of a stopped one.
TEST_F(LanguageServerFixture, FailedAttachReattachesTheFilesThatSharedItsClient)
{
    const QString a = write("a.cpp", "int a;\n");
    const QString b = write("b.cpp", "int b;\n");
    failOpenOf = { "c.cpp" };
    EditorUI::EditorCoordinator* editorA = openAttached(a);
    EditorUI::EditorCoordinator* editorB = openAttached(b);
    ASSERT_EQ(clients.size(), 1);
    EXPECT_EQ(clients[0]->opened, (QStringList { "a.cpp", "b.cpp" }));

    failOpenOf.clear();
    clients[0]->failOpenOf = { "c.cpp" };
    const QString c = write("c.cpp", "int c;\n");
    EditorUI::EditorCoordinator* editorC = openAttached(c);
    ASSERT_TRUE(processEventsUntil([&] { return clients.size() == 2 && clients[1]->opened.size() == 2; }));
    EXPECT_EQ(clients[0]->shutdownCount, 1);
    EXPECT_EQ(clients[1]->initializeCount, 1);
    clients[1]->opened.sort();
    EXPECT_EQ(clients[1]->opened, (QStringList { "a.cpp", "b.cpp" }));
    ASSERT_TRUE(processEventsUntil([&] { return !servers().isAttaching(QUrl::fromLocalFile(a)) && !servers().isAttaching(QUrl::fromLocalFile(b)); }));
    EXPECT_EQ(editorA->completionSourceStatus(), connected(true));
    EXPECT_EQ(editorB->completionSourceStatus(), connected(true));

    // The failed file itself waits for the user's retry.
    EXPECT_EQ(editorC->completionSourceStatus(), connected(false));
    EXPECT_EQ(feedback, QStringList { "LSP unavailable for c.cpp: no such document" });
    EXPECT_EQ(stateOf(c), LanguageServerReadinessState(ReadinessState::Degraded { "no such document", {} }));
    EXPECT_FALSE(servers().attachedWorkspaceRoot(QUrl::fromLocalFile(c)));
}

TEST_F(LanguageServerFixture, StaleAttachesNeverTouchTheFileOrTheirSuccessor)
{
    holdProbe = true;
    const QString path = write("main.cpp", "int x;\n");
    const QUrl url = QUrl::fromLocalFile(path);
    EditorUI::EditorCoordinator* editor = open(path);
    ASSERT_TRUE(processEventsUntil([&] { return heldProbe != nullptr; }));
    EXPECT_EQ(stateOf(path), LanguageServerReadinessState(ReadinessState::Probing {}));
    const auto first = heldProbe;

    // A retry supersedes the waiting attach; the old one's answer changes nothing.
    servers().retryLanguageServer(url);
    ASSERT_TRUE(processEventsUntil([&] { return heldProbe != first; }));
    const auto second = heldProbe;
    first->addResult(LanguageServerReadinessReport { { issue("blocker", LanguageServerReadinessSeverity::blocking) }, {} });
    first->finish();
    ::Testing::drainPostedEvents();
    EXPECT_EQ(stateOf(path), LanguageServerReadinessState(ReadinessState::Probing {}));
    EXPECT_TRUE(servers().hasAttachTask(url));
    EXPECT_EQ(editor->completionSourceStatus(), connected(false));

    // An edit before the gate passed is not forwarded.
    type(*editor, "x");
    EXPECT_FALSE(servers().languageServerDocumentSession().hasPendingChange(url));

    // Closing the file while its probe runs drops the attach at once; the probe's answer is ignored.
    closeFile(path);
    EXPECT_FALSE(servers().hasAttachTask(url));
    second->addResult(LanguageServerReadinessReport {});
    second->finish();
    ::Testing::drainPostedEvents();
    EXPECT_TRUE(clients.isEmpty());
    EXPECT_FALSE(servers().readiness(url));
    EXPECT_TRUE(feedback.isEmpty());
}

// What the probe finds decides whether the file is attached, what the user is told and what the
// readiness banner will show.
TEST_F(LanguageServerFixture, ProbeOutcomesTable)
{
    const auto blocker = issue("server", LanguageServerReadinessSeverity::blocking, LanguageServerRemediation::runCommand("Install server", "true", {}));
    const auto advisory = issue("config", LanguageServerReadinessSeverity::advisory, LanguageServerRemediation::createFile("Create config", "a", "b"));
    struct Case {
        const char* name;
        LanguageServerReadinessReport report;
        LanguageServerReadinessState state;
        bool attaches;
        QStringList feedback;
    };
    const QString server = EditorWorkbenchLanguageServers::serverDisplayName(L::cpp);
    const QList<Case> cases {
        { "clean.cpp", {}, ReadinessState::Ready {}, true, {} },
        { "advised.cpp", { {}, { advisory } }, ReadinessState::Ready { { advisory } }, true, {} },
        { "blocked.cpp", { { blocker }, { advisory } }, ReadinessState::Blocked { { blocker }, { advisory } }, false, { server + ": server title" } },
    };
    for (const Case& c : cases) {
        report = c.report;
        feedback.clear();
        const QString path = write(c.name, "int x;\n");
        EditorUI::EditorCoordinator* editor = openAttached(path);
        EXPECT_EQ(stateOf(path), c.state) << c.name;
        EXPECT_EQ(editor->completionSourceStatus(), connected(c.attaches)) << c.name;
        EXPECT_EQ(servers().attachedWorkspaceRoot(QUrl::fromLocalFile(path)).has_value(), c.attaches) << c.name;
        EXPECT_EQ(feedback, c.feedback) << c.name;
    }
    EXPECT_FALSE(clients[0]->opened.contains("blocked.cpp"));

    // An attach failure of a ready file keeps its advisories; the same reason twice changes nothing.
    const QUrl advised = QUrl::fromLocalFile(folder.filePath("advised.cpp"));
    servers().recordLanguageServerAttachFailure("gone", advised);
    servers().recordLanguageServerAttachFailure("gone", advised);
    EXPECT_EQ(stateOf(folder.filePath("advised.cpp")), LanguageServerReadinessState(ReadinessState::Degraded { "gone", { advisory } }));
}

TEST_F(LanguageServerFixture, RemediationRunsOnceThenRechecksAndReportsOnlyTheTailOfItsOutput)
{
    const auto blocker = issue("server", LanguageServerReadinessSeverity::blocking, LanguageServerRemediation::runCommand("Install server", "true", {}));
    const auto manual = issue("manual", LanguageServerReadinessSeverity::blocking);
    report = { { blocker, manual }, {} };
    const QString path = write("main.cpp", "int x;\n");
    const QUrl url = QUrl::fromLocalFile(path);
    openAttached(path);

    // Unknown issues and issues without something to run change nothing.
    servers().remediateLanguageServerIssue("unknown", url);
    servers().remediateLanguageServerIssue("manual", url);
    EXPECT_TRUE(remediations.isEmpty());
    EXPECT_TRUE(std::holds_alternative<ReadinessState::Blocked>(*stateOf(path)));

    servers().remediateLanguageServerIssue("server", url);
    EXPECT_EQ(remediations, QStringList { "Install server" });
    EXPECT_TRUE(std::holds_alternative<ReadinessState::Remediating>(*stateOf(path)));
    // Neither a second request nor an attach interrupts a running remedy.
    servers().remediateLanguageServerIssue("server", url);
    servers().attachLanguageServer(store->existingCoordinator(url), url);
    EXPECT_EQ(remediations.size(), 1);
    EXPECT_TRUE(std::holds_alternative<ReadinessState::Remediating>(*stateOf(path)));

    feedback.clear();
    report = {};
    const QString detail = QString(700, 'a') + QString(300, 'z');
    heldRemediation->addResult(LSPInfrastructure::LanguageServerRemediationOutcome { false, detail });
    heldRemediation->finish();
    ASSERT_TRUE(processEventsUntil([&] { return stateOf(path) == LanguageServerReadinessState(ReadinessState::Ready {}); }));
    EXPECT_EQ(feedback.value(0), "Install server failed: " + QString(300, 'z'));
    EXPECT_EQ(clients.value(0) ? clients[0]->opened : QStringList(), QStringList { "main.cpp" });

    // A remedy whose file closed meanwhile says nothing and retries nothing.
    report = { { blocker }, {} };
    servers().retryLanguageServer(url);
    ASSERT_TRUE(processEventsUntil([&] { return std::holds_alternative<ReadinessState::Blocked>(stateOf(path).value_or(ReadinessState::Unchecked {})); }));
    servers().remediateLanguageServerIssue("server", url);
    closeFile(path);
    feedback.clear();
    heldRemediation->addResult(LSPInfrastructure::LanguageServerRemediationOutcome { true, {} });
    heldRemediation->finish();
    ::Testing::drainPostedEvents();
    EXPECT_TRUE(feedback.isEmpty());
    EXPECT_FALSE(servers().readiness(url));
}

TEST_F(LanguageServerFixture, ClosingTheWorkbenchStopsEveryServerAndForgetsReadiness)
{
    const QString path = write("main.cpp", "int x;\n");
    openAttached(path);
    ASSERT_EQ(clients.size(), 1);
    auto manager = languageServers.manager;
    EXPECT_EQ(manager->activeClientCount(), 1);
    store->closeWorkbench();
    EXPECT_TRUE(servers().languageServerReadinessByFile().isEmpty());
    ASSERT_TRUE(processEventsUntil([&] { return clients[0]->shutdownCount == 1 && manager->activeClientCount() == 0; }));
    // The session was reset: no didClose for a workbench that goes away.
    EXPECT_TRUE(clients[0]->closed.isEmpty());
}
