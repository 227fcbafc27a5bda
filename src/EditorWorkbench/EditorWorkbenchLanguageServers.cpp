/*
 * Connects open files to language servers and tracks how ready each file's server is. An attach is
 * a chain of asynchronous steps over one run record: find the workspace root, probe the server,
 * get its client, initialize the session, open the document, install the providers. Errors from
 * the client, the session or the opening meet in one failure path, which stops the client and
 * re-attaches the files that shared it. The run, the attached root and the readiness context are
 * kept in maps under the file's standardized URL. A newer attach, a detach or closing cancels the
 * run that was under way.
 */
#include "EditorWorkbench/EditorWorkbenchLanguageServers.h"

#include "EditorWorkbench/EditorWorkbenchLog.h"
#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorUI/Model/EditorCoordinator.h"

#include "EditorDomain/EditorLanguageRegistry.h"

#include "LSPApplication/LSPEditorProviders.h"
#include "LSPApplication/SynchronizedProviders.h"
#include "LSPDomain/LanguageServerRegistry.h"
#include "LSPInfrastructure/LanguageServerManager.h"
#include "LSPInfrastructure/LanguageServerReadinessProber.h"
#include "LSPInfrastructure/UnconfiguredLanguageServerClient.h"

#include "DomainCoding/RawValues.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace EditorWorkbench {

using EditorDomain::EditorLanguageIdentifier;
using EditorUI::EditorCompletionSourceStatus;
using LSPDomain::LanguageServerRegistry;
namespace State = LSPDomain::ReadinessState;
namespace Event = LSPDomain::ReadinessEvent;

namespace {

QString raw(EditorLanguageIdentifier language)
{
    return DomainCoding::rawValue(language);
}

QString fileName(const QUrl& url)
{
    return QFileInfo(url.path()).fileName();
}

// What a server's error answer says, without the JSON around it: {"code":-32603,"message":
// "Request initialize failed with message: Could not find …"} says "Could not find …".
QString readableFailure(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Text that is no JSON object, or whose "message" is missing or not a string, gives an empty
    // string here, and the caller gets the original text back.
    const QString message = document.isObject() ? document.object().value(QStringLiteral("message")).toString().trimmed() : QString();
    if (message.isEmpty())
        return text;
    // Anchored at the start, so the same words further inside a message stay. Being static, the
    // pattern is built once.
    static const QRegularExpression relayed(QStringLiteral("^Request \\S+ failed with message: "));
    const QString cause = QString(message).remove(relayed).trimmed();
    return cause.isEmpty() ? message : cause;
}

QString describe(const LSPDomain::LSPClientError& error)
{
    using Kind = LSPDomain::LSPClientError::Kind;
    // The error's own text is shown for a failed request or a failed write; the other kinds get a
    // fixed phrase.
    switch (error.kind) {
    case Kind::requestFailed:
        return error.text.isEmpty() ? QStringLiteral("the request failed") : readableFailure(error.text);
    case Kind::invalidMessage:
        return QStringLiteral("the server sent a message that could not be read");
    case Kind::invalidResponse:
        return QStringLiteral("the server sent an answer that could not be read");
    case Kind::serverClosed:
        return QStringLiteral("the server closed the connection");
    case Kind::cancelled:
        return QStringLiteral("the request was cancelled");
    case Kind::writeFailed:
        return QStringLiteral("could not write to the server: ") + error.text;
    }
    return error.text;
}

QUrl standardizedRoot(const QUrl& root)
{
    // Roots are brought into the manager's path form because they are compared for equality when
    // looking for files that share a server, and their path is part of the session key.
    return QUrl::fromLocalFile(LSPInfrastructure::LanguageServerManager::standardizedPath(root));
}

} // namespace

EditorWorkbenchLanguageServerServices EditorWorkbenchLanguageServerServices::standard()
{
    // Just the manager is set here; the resolver, the prober and the remediation runner stay empty
    // and get their defaults in the constructor of EditorWorkbenchLanguageServers.
    EditorWorkbenchLanguageServerServices services;
    services.manager = std::make_shared<LSPInfrastructure::LanguageServerManager>(LanguageServerRegistry::defaultRegistry(),
        LSPInfrastructure::LanguageServerManager::FallbackFactory {}, LSPInfrastructure::LanguageServerManager::defaultProcessClientFactory());
    return services;
}

EditorWorkbenchLanguageServers::EditorWorkbenchLanguageServers(EditorWorkbenchStore& store, EditorWorkbenchLanguageServerServices services)
    : store_(store)
    , services_(std::move(services))
{
    // Functions the caller left empty are filled in, so a caller can replace one of them and keep
    // the others. The manager gets no default: without it attachLanguageServer does nothing.
    if (!services_.workspaceRootResolver) {
        services_.workspaceRootResolver = [](const QUrl& file, EditorLanguageIdentifier language) {
            return LSPApplication::WorkspaceRootResolver::shared().resolve(file, language);
        };
    }
    if (!services_.prober) {
        services_.prober = [](const LSPDomain::LanguageServerDescriptor& descriptor, const QUrl& root) {
            return LSPInfrastructure::LanguageServerReadinessProber().probe(descriptor, root);
        };
    }
    if (!services_.remediationRunner) {
        services_.remediationRunner = [](const LSPDomain::LanguageServerRemediation& remediation, const QUrl& root) {
            return LSPInfrastructure::LanguageServerRemediationRunner(std::chrono::seconds(900), 8192).run(remediation, root);
        };
    }
    if (services_.manager)
        connect(services_.manager.get(), &LSPInfrastructure::LanguageServerManager::serverStopped, this, &EditorWorkbenchLanguageServers::serverStopped);
}

EditorWorkbenchLanguageServers::~EditorWorkbenchLanguageServers()
{
    // Views hear nothing from a workbench that is going away.
    blockSignals(true);
    // Emits a change for each file with published readiness, which is why the signals are blocked
    // first.
    close();
}

QString EditorWorkbenchLanguageServers::serverDisplayName(EditorLanguageIdentifier language)
{
    const auto definition = EditorDomain::EditorLanguageRegistry::shared().definition(language);
    return definition ? definition->displayName : raw(language);
}

std::optional<QUrl> EditorWorkbenchLanguageServers::attachedWorkspaceRoot(const QUrl& url) const
{
    // The root is entered when the client is requested, so finding one does not yet mean that the
    // server has opened the file.
    const auto found = attachedWorkspaceRoots_.constFind(EditorWorkbenchStore::standardized(url));
    return found == attachedWorkspaceRoots_.constEnd() ? std::nullopt : std::optional(*found);
}

bool EditorWorkbenchLanguageServers::hasAttachTask(const QUrl& url) const
{
    // A run that stops at a missing root or a blocked probe is not taken out by that step, so an
    // entry alone does not prove that work is going on; isAttaching also looks at the finished
    // flag.
    return attachTasks_.contains(EditorWorkbenchStore::standardized(url));
}

bool EditorWorkbenchLanguageServers::isAttaching(const QUrl& url) const
{
    // An unknown file yields a null run, hence the test before reading the flag.
    const Run run = attachTasks_.value(EditorWorkbenchStore::standardized(url));
    return run && !run->finished;
}

LSPApplication::LanguageServerDocumentSession& EditorWorkbenchLanguageServers::languageServerDocumentSession()
{
    // Created on first use and then kept, so the files of this workbench share one session object.
    if (!session_) {
        // Held weakly, so that the session's callback does not keep the manager alive after close
        // has given it up.
        const std::weak_ptr<LSPInfrastructure::LanguageServerManager> weakManager = services_.manager;
        const QPointer<EditorWorkbenchLanguageServers> self(this);
        // The session gets four things: a way to obtain a client, the debounce for changes, a test
        // whether a file still has a coordinator here, and the log. The test answers false once
        // this object is gone.
        session_ = std::make_unique<LSPApplication::LanguageServerDocumentSession>(
            [weakManager](EditorLanguageIdentifier language, const QUrl& root) {
                if (const auto manager = weakManager.lock())
                    return manager->client(language, root);
                // With the manager gone the session gets a serverClosed error as its answer, which
                // takes the ordinary error path.
                return LSPDomain::readyFuture<LSPInfrastructure::LanguageServerManager::ClientResult>(
                    std::unexpected(LSPDomain::LSPClientError::serverClosed()));
            },
            services_.changeDebounce,
            [self](const QUrl& url) { return self && self->store_.existingCoordinator(url) != nullptr; },
            &logDocumentSessionEvent);
    }
    return *session_;
}

// MARK: attaching

void EditorWorkbenchLanguageServers::clearProviders(EditorUI::EditorCoordinator& coordinator, const QString& serverName, bool disabled) const
{
    // The two statuses differ for the reader: diagnosticSnapshot shows "disabled" for a file that
    // gets no server at all, and "languageServer:NAME:disconnected" for one whose server is not
    // answering.
    coordinator.setCompletionProvider(nullptr,
        disabled ? EditorCompletionSourceStatus::disabled() : EditorCompletionSourceStatus::languageServer(serverName, false));
    coordinator.setDefinitionProvider(nullptr);
    coordinator.setReferenceProvider(nullptr);
}

void EditorWorkbenchLanguageServers::attachLanguageServer(EditorUI::EditorCoordinator* coordinator, const QUrl& url)
{
    // Attaching starts from nothing each time: past the remediation check, the earlier run, root
    // and readiness of the file are dropped before it is decided whether a server applies at all.
    if (!coordinator || !services_.manager)
        return;
    const QUrl u = EditorWorkbenchStore::standardized(url);
    // A running remediation keeps its context. Clearing it here would leave
    // finishLanguageServerRemediation without an entry, and it would return without a message or a
    // retry.
    if (const auto context = readinessContexts_.constFind(u);
        context != readinessContexts_.constEnd() && std::holds_alternative<State::Remediating>(context->machine.currentState))
        return;
    // Cancelled as well as removed, because callbacks of the old run may still hold it through
    // their shared pointer.
    if (const Run previous = attachTasks_.take(u))
        previous->cancelled = true;
    attachedWorkspaceRoots_.remove(u);
    clearLanguageServerReadiness(u);

    const EditorLanguageIdentifier language = coordinator->document().language;
    const auto descriptor = LanguageServerRegistry::defaultRegistry().descriptor(language);
    // A language without a registered server shows as disabled, not as disconnected, and gets no
    // run and no readiness.
    if (!descriptor) {
        clearProviders(*coordinator, {}, true);
        return;
    }
    QElapsedTimer sizeChecked;
    sizeChecked.start();
    // Tested before a run exists, so the text of a file over the limit is not sent by this attach.
    // As the old root is already gone, later edits are not forwarded either.
    if (coordinator->exceedsLargeFilePolicy(largeFilePolicy())) {
        clearProviders(*coordinator, {}, true);
        logPerformanceEvent(QStringLiteral("lsp.attachCompletion.skippedLargeFile"), sizeChecked,
            QStringLiteral("language=%1 path=%2").arg(raw(language), u.path()));
        return;
    }
    auto run = std::make_shared<AttachRun>();
    run->id = QUuid::createUuid();
    run->coordinator = coordinator;
    run->language = language;
    run->url = u;
    run->serverName = serverDisplayName(language);
    // The server is named at once but shown as not connected; installProviders switches this to
    // connected together with the completion provider.
    coordinator->setCompletionSourceStatus(EditorCompletionSourceStatus::languageServer(run->serverName, false));
    // Registered before the first step, since a newer attach, detachLanguageServer and close reach
    // a run through this map in order to cancel it.
    attachTasks_.insert(u, run);
    run->started.start();
    resolveRoot(run);
    // If resolveRoot left nothing pending, as when it finds no descriptor, the run is already over
    // and must not count as attaching.
    run->finished = run->pending == 0;
}

bool EditorWorkbenchLanguageServers::holdsCoordinator(const AttachRun& run) const
{
    // While a step was waiting, the file may have been closed, or closed and opened again with a
    // new coordinator. The run may go on only if its coordinator is alive and is still the one the
    // store has for the URL.
    return run.coordinator && store_.existingCoordinator(run.url) == run.coordinator.data();
}

void EditorWorkbenchLanguageServers::endAttach(const AttachRun& run)
{
    // The id is compared because a newer attach may have taken the entry for the same URL; an old
    // run that ends late must not remove it.
    if (const auto found = attachTasks_.constFind(run.url); found != attachTasks_.constEnd() && (*found)->id == run.id)
        attachTasks_.erase(found);
}

void EditorWorkbenchLanguageServers::resolveRoot(const Run& run)
{
    const auto descriptor = LanguageServerRegistry::defaultRegistry().descriptor(run->language);
    if (!descriptor) {
        missingWorkspaceRoot(run);
        return;
    }
    // Copied into the run, where the probe and the session key read it in later steps.
    run->descriptor = *descriptor;
    await(run, services_.workspaceRootResolver(run->url, run->language),
        [this, run](const std::optional<LSPApplication::WorkspaceRootResolution>& resolution) {
            // Ends quietly: the feedback would concern an editor that no longer belongs to this
            // file.
            if (!holdsCoordinator(*run))
                return;
            if (!resolution) {
                missingWorkspaceRoot(run);
                return;
            }
            // Standardized before it is stored, so that the later steps and the maps see one form
            // of the root.
            run->root = standardizedRoot(resolution->root);
            probe(run);
        });
}

void EditorWorkbenchLanguageServers::missingWorkspaceRoot(const Run& run)
{
    // The readiness context is made in the probe step, so none exists for this attach yet and no
    // readiness is published. The user learns of it through the coordinator's feedback handler.
    logEvent(QStringLiteral("lsp.attach.noWorkspaceRoot"), QStringLiteral("language=%1 path=%2").arg(raw(run->language), run->url.path()), true);
    if (run->coordinator)
        handleMissingWorkspaceRoot(*run->coordinator, run->serverName, run->url);
}

void EditorWorkbenchLanguageServers::probe(const Run& run)
{
    ReadinessContext context { {}, run->descriptor, run->root, run->serverName };
    // Sent before the context is stored and published, so the first state that views see is the
    // one after the probe began.
    context.machine.send(Event::Probe {});
    readinessContexts_.insert(run->url, std::move(context));
    publishLanguageServerReadiness(run->url);
    await(run, services_.prober(run->descriptor, run->root), [this, run](const LSPDomain::LanguageServerReadinessReport& report) {
        if (!holdsCoordinator(*run))
            return;
        // This both publishes the report's outcome and decides the way on: a blocked server is not
        // started.
        if (applyLanguageServerReadinessReport(report, run->url)) {
            QStringList issues;
            // The log gets the IDs of all blocking issues, while handleBlockedReadiness tells the
            // user about the first.
            for (const auto& issue : report.blocking)
                issues.append(issue.requirementID);
            logEvent(QStringLiteral("lsp.attach.blockedByReadiness"),
                QStringLiteral("language=%1 path=%2 issues=%3").arg(raw(run->language), run->url.path(), issues.join(QLatin1Char(','))), true);
            handleBlockedReadiness(*run->coordinator, run->serverName, report);
            return;
        }
        requestClient(run);
    });
}

void EditorWorkbenchLanguageServers::requestClient(const Run& run)
{
    // From here on the file's edits reach the session, even while the client starts.
    attachedWorkspaceRoots_.insert(run->url, run->root);
    run->clientStarted.start();
    // The entry made above also serves fail(): a root it can take out means that a client was
    // requested and has to be shut down.
    await(run, services_.manager->client(run->language, run->root), [this, run](const LSPInfrastructure::LanguageServerManager::ClientResult& result) {
        if (!result) {
            fail(run, describe(result.error()));
            return;
        }
        logPerformanceEvent(QStringLiteral("lsp.client"), run->clientStarted,
            QStringLiteral("language=%1 root=%2").arg(raw(run->language), run->root.path()));
        run->client = *result;
        // This client type counts as having no server. The root is taken back so that edits are no
        // longer forwarded, and no failure is recorded. It comes before the coordinator test, so
        // the root goes even if the editor has been closed meanwhile.
        if (dynamic_cast<LSPInfrastructure::UnconfiguredLanguageServerClient*>(run->client.get())) {
            attachedWorkspaceRoots_.remove(run->url);
            if (run->coordinator)
                clearProviders(*run->coordinator, run->serverName, false);
            return;
        }
        if (!holdsCoordinator(*run))
            return;
        initialize(run);
    });
}

void EditorWorkbenchLanguageServers::initialize(const Run& run)
{
    // Files with the same server ID and root path share a session. fail() and serverStopped build
    // the same key to invalidate it.
    const LSPApplication::LanguageServerSessionKey key { run->descriptor.id, run->root.path() };
    await(run, languageServerDocumentSession().ensureInitialized(run->client, key, run->language, run->root),
        [this, run](const LSPDomain::LSPResult<void>& result) {
            if (!result) {
                fail(run, describe(result.error()));
                return;
            }
            if (!holdsCoordinator(*run))
                return;
            openDocument(run);
        });
}

void EditorWorkbenchLanguageServers::openDocument(const Run& run)
{
    // Text and version are read now and not when the attach began, so edits made while the server
    // was starting are part of what is opened.
    await(run,
        languageServerDocumentSession().openDocument(run->client, run->url, run->language, run->coordinator->text(), run->coordinator->documentVersion()),
        [this, run](const LSPDomain::LSPResult<void>& result) {
            if (!result) {
                fail(run, describe(result.error()));
                return;
            }
            if (!holdsCoordinator(*run))
                return;
            installProviders(run);
        });
}

void EditorWorkbenchLanguageServers::installProviders(const Run& run)
{
    const LSPDomain::LSPDocumentIdentifier document { run->url, EditorDomain::lspLanguageID(run->language) };
    // The providers and the observer can outlive this object, so their functions hold a guarded
    // pointer instead of `this`.
    const QPointer<EditorWorkbenchLanguageServers> self(this);
    const QUrl url = run->url;
    // Every query first sends the file's waiting edits; the providers' queries start on the main thread.
    LSPApplication::SynchronizeDocument synchronize = [self, url]() -> QFuture<void> {
        // Without the workbench there are no edits to send, and a finished future lets the query
        // go on instead of waiting.
        if (!self)
            return QtFuture::makeReadyFuture();
        return self->languageServerDocumentSession().flushPendingChange(url);
    };
    EditorUI::EditorCoordinator& coordinator = *run->coordinator;
    // The provider and the connected status are set in one call, so the editor does not show a
    // connected server before it can be queried.
    coordinator.setCompletionProvider(std::make_shared<LSPApplication::SynchronizedCompletionProvider>(
                                          std::make_shared<LSPApplication::LSPCompletionProvider>(run->client, document), synchronize),
        EditorCompletionSourceStatus::languageServer(run->serverName, true));
    coordinator.setDefinitionProvider(std::make_shared<LSPApplication::SynchronizedDefinitionProvider>(
        std::make_shared<LSPApplication::LSPDefinitionProvider>(run->client, document), synchronize));
    coordinator.setReferenceProvider(std::make_shared<LSPApplication::SynchronizedReferenceProvider>(
        std::make_shared<LSPApplication::LSPReferenceProvider>(run->client, document), synchronize));

    // The shared client's observer (the last attach installs it) may be called on any thread.
    run->client->setDiagnosticsObserver([self](const QUrl& file, const QList<LSPDomain::LSPDiagnostic>& diagnostics) {
        // Queued onto this object's thread, where the coordinators are used. The file comes from
        // the client and may differ from the one attached here, so it is looked up anew when the
        // call runs.
        QMetaObject::invokeMethod(
            self.data(),
            [self, file, diagnostics] {
                if (self)
                    self->applyDiagnostics(diagnostics, file);
            },
            Qt::QueuedConnection);
    });
    // Fetches what the client already knows about the file, since diagnostics that arrived before
    // the observer was set would otherwise not be shown.
    applyDiagnostics(run->client->diagnostics(run->url), run->url);
    logPerformanceEvent(QStringLiteral("lsp.attachCompletion"), run->started, QStringLiteral("language=%1 path=%2").arg(raw(run->language), run->url.path()));
    endAttach(*run);
}

void EditorWorkbenchLanguageServers::fail(const Run& run, const QString& description)
{
    logEvent(QStringLiteral("lsp.attachFailed"), QStringLiteral("language=%1 path=%2 error=%3").arg(raw(run->language), run->url.path(), description), true);
    // The editor may be gone by now. The clean-up below still has to happen, as the client exists
    // without it.
    if (run->coordinator) {
        clearProviders(*run->coordinator, run->serverName, false);
        store_.readinessFeedback(QStringLiteral("LSP unavailable for %1: %2").arg(fileName(run->url), description));
    }
    recordLanguageServerAttachFailure(description, run->url);
    // Taken out before the shutdown, so that reattachSharers does not find the failed file among
    // the sharers and attach it again in a loop.
    const auto root = attachedWorkspaceRoots_.take(run->url);
    // The root can already be gone, for instance when serverStopped has dealt with the file. Then
    // there is no client to stop here.
    if (root.isEmpty()) {
        endAttach(*run);
        return;
    }
    const auto descriptor = LanguageServerRegistry::defaultRegistry().descriptor(run->language);
    // The session state belongs to the client that is about to be stopped, so a later attach must
    // not build on it.
    if (descriptor)
        languageServerDocumentSession().invalidateSession({ descriptor->id, root.path() });
    const QPointer<EditorWorkbenchLanguageServers> self(this);
    auto* watcher = new QFutureWatcher<void>(this);
    // The shutdown counts as pending work of this run; the callback takes it back and sets the
    // finished flag from what remains.
    ++run->pending;
    // The descriptor's ID is copied into the callback, as the local descriptor is gone when it
    // runs. An empty ID means there is none, and no sharers are looked for.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run, root, descriptorID = descriptor ? descriptor->id : QString()] {
        watcher->deleteLater();
        run->finished = --run->pending == 0;
        endAttach(*run);
        // The other files of this server and root held the client just stopped: without a new
        // attach they would keep providers that answer nothing while showing a connected server.
        if (!descriptorID.isEmpty())
            reattachSharers(descriptorID, root);
    });
    // Set after connecting, so that a future which is already finished is still reported.
    watcher->setFuture(services_.manager->shutdownClient(run->language, root));
}

void EditorWorkbenchLanguageServers::reattachSharers(const QString& descriptorID, const QUrl& root)
{
    // Collected first, because the second loop removes and adds entries in the map that is being
    // walked here.
    QList<QUrl> sharers;
    for (auto it = attachedWorkspaceRoots_.cbegin(); it != attachedWorkspaceRoots_.cend(); ++it) {
        if (it.value() != root)
            continue;
        const auto* coordinator = store_.existingCoordinator(it.key());
        const auto descriptor = coordinator ? LanguageServerRegistry::defaultRegistry().descriptor(coordinator->document().language) : std::nullopt;
        // Compared by server ID and not by language, since one server may cover several languages.
        if (descriptor && descriptor->id == descriptorID)
            sharers.append(it.key());
    }
    for (const QUrl& url : std::as_const(sharers)) {
        EditorUI::EditorCoordinator* coordinator = store_.existingCoordinator(url);
        // The new server has not seen the file: without a root no didClose goes to the old one.
        languageServerDocumentSession().closeDocument(url, coordinator->document().language, std::nullopt);
        attachedWorkspaceRoots_.remove(url);
        // Starts a whole new attach. The file's text goes to the new server in the openDocument
        // step.
        attachLanguageServer(coordinator, url);
    }
}

void EditorWorkbenchLanguageServers::serverStopped(const QString& descriptorID, const QString& rootPath, const QString& reason)
{
    logEvent(QStringLiteral("lsp.serverStopped"), QStringLiteral("server=%1 root=%2 reason=%3").arg(descriptorID, rootPath, reason), true);
    QList<QUrl> files;
    for (auto it = attachedWorkspaceRoots_.cbegin(); it != attachedWorkspaceRoots_.cend(); ++it) {
        const auto context = readinessContexts_.constFind(it.key());
        // Both the root and the server ID must match: one root can have several servers, and one
        // server can run for several roots. The stored root is put into the manager's path form
        // for the comparison.
        if (LSPInfrastructure::LanguageServerManager::standardizedPath(it.value()) == rootPath && context != readinessContexts_.constEnd()
            && context->descriptor.id == descriptorID)
            files.append(it.key());
    }
    // Done even when no file matched, as a session can remain after its last file was detached.
    languageServerDocumentSession().invalidateSession({ descriptorID, rootPath });
    for (const QUrl& url : std::as_const(files)) {
        // From here on forwardDocumentChange drops the file's edits until a new attach enters a
        // root again.
        attachedWorkspaceRoots_.remove(url);
        EditorUI::EditorCoordinator* coordinator = store_.existingCoordinator(url);
        // The next server has not seen the file: no didClose goes to the one that is gone.
        languageServerDocumentSession().closeDocument(url, coordinator ? coordinator->document().language : EditorLanguageIdentifier::plaintext, std::nullopt);
        if (coordinator) {
            clearProviders(*coordinator, readinessContexts_.value(url).serverName, false);
            // What the server said about the file is no longer anybody's word.
            coordinator->setDiagnostics({});
        }
        const QString command = readinessContexts_.value(url).descriptor.command;
        // With command "clangd" and reason "exit code 1" the views get "clangd stopped (exit code
        // 1)". Nothing is attached again here, so a server that keeps stopping is not restarted in
        // a loop; retryLanguageServer brings the files back.
        recordLanguageServerAttachFailure(QStringLiteral("%1 stopped (%2)").arg(command.isEmpty() ? descriptorID : command, reason), url);
    }
}

void EditorWorkbenchLanguageServers::forwardDocumentChange(
    const EditorEngine::EditorDocumentSessionChange& change, const EditorEngine::TextBuffer& text, const QUrl& url)
{
    const QUrl u = EditorWorkbenchStore::standardized(url);
    const auto root = attachedWorkspaceRoots_.constFind(u);
    // No root means that no client has been requested, or that it failed or stopped. The edit can
    // be dropped, because openDocument later sends the whole current text.
    if (root == attachedWorkspaceRoots_.constEnd())
        return;
    // The session may hold the change back for the debounce time; the providers flush it before
    // they query.
    languageServerDocumentSession().documentDidChange(u, change.document.language, text, change.afterVersion, *root, change.textChange);
}

void EditorWorkbenchLanguageServers::detachLanguageServer(const QUrl& url, EditorLanguageIdentifier language)
{
    const QUrl u = EditorWorkbenchStore::standardized(url);
    // Cancelled before the document is closed, so that the run does not go on to open it again.
    if (const Run run = attachTasks_.take(u))
        run->cancelled = true;
    const auto root = attachedWorkspaceRoots_.take(u);
    // An empty root stands for a file that was not attached. It is passed on as "no root", so that
    // no didClose is sent for it.
    languageServerDocumentSession().closeDocument(u, language, root.isEmpty() ? std::nullopt : std::optional(root));
}

void EditorWorkbenchLanguageServers::applyDiagnostics(const QList<LSPDomain::LSPDiagnostic>& diagnostics, const QUrl& url)
{
    EditorUI::EditorCoordinator* coordinator = store_.existingCoordinator(url);
    // Servers may report on files that are not open here; those reports are dropped.
    if (!coordinator)
        return;
    QList<EditorDomain::EditorDiagnostic> converted;
    converted.reserve(diagnostics.size());
    for (const auto& diagnostic : diagnostics) {
        const auto& start = diagnostic.range.start;
        const auto& end = diagnostic.range.end;
        EditorDomain::EditorDiagnostic editor;
        // Built from the start position and the message's hash with a fixed seed, so an unchanged
        // diagnostic keeps its ID from one update to the next. Two with the same start and message
        // share one.
        editor.id = QStringLiteral("%1:%2:%3").arg(start.line).arg(start.character).arg(qHash(diagnostic.message, 0));
        editor.line = start.line + 1;
        editor.column = start.character + 1;
        editor.endLine = end.line + 1;
        editor.endColumn = end.character + 1;
        // A missing severity is looked up as 0; a number that stands for no known severity becomes
        // info.
        editor.severity = EditorDomain::severityFromRawValue(diagnostic.severity.value_or(0)).value_or(EditorDomain::EditorDiagnostic::Severity::info);
        editor.message = diagnostic.message;
        converted.append(std::move(editor));
    }
    // Replaces the earlier list. An empty one is passed on too, which is how marks disappear once
    // the problems are solved.
    coordinator->setDiagnostics(converted);
}

void EditorWorkbenchLanguageServers::close()
{
    // Marked first, because clearing the map does not end runs that callbacks still hold.
    for (const Run& run : std::as_const(attachTasks_))
        run->cancelled = true;
    attachTasks_.clear();
    if (session_)
        session_->reset();
    attachedWorkspaceRoots_.clear();
    readinessContexts_.clear();
    // The keys are copied and the map is emptied before the signals go out, so a view that calls
    // readiness() in response already gets nothing.
    const QList<QUrl> published = readinessByFile_.keys();
    readinessByFile_.clear();
    for (const QUrl& url : published)
        Q_EMIT languageServerReadinessChanged(url);
    // The manager is moved out below, so a second call, such as the destructor's after an explicit
    // close, ends here.
    if (!services_.manager)
        return;
    // The manager outlives the workbench until every server of it has stopped.
    auto manager = std::move(services_.manager);
    // Has no parent, as this object may be destroyed before the servers have stopped. The watcher
    // deletes itself when they have, and the reference to the manager held by its connection goes
    // with it.
    auto* watcher = new QFutureWatcher<void>();
    connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, manager] { watcher->deleteLater(); });
    watcher->setFuture(manager->shutdownAll());
}

// MARK: readiness

std::optional<EditorWorkbenchLanguageServerReadiness> EditorWorkbenchLanguageServers::readiness(const QUrl& url) const
{
    const auto found = readinessByFile_.constFind(EditorWorkbenchStore::standardized(url));
    return found == readinessByFile_.constEnd() ? std::nullopt : std::optional(*found);
}

void EditorWorkbenchLanguageServers::publishLanguageServerReadiness(const QUrl& url)
{
    // Views read a copy of the machine's state, so a change to a context stays invisible until it
    // is published here. The URL must already be standardized, as it is used as the key unchanged.
    if (const auto context = readinessContexts_.constFind(url); context != readinessContexts_.constEnd())
        readinessByFile_.insert(url, { url, context->serverName, context->workspaceRoot, context->machine.currentState });
    else
        readinessByFile_.remove(url);
    Q_EMIT languageServerReadinessChanged(url);
}

void EditorWorkbenchLanguageServers::clearLanguageServerReadiness(const QUrl& url)
{
    const QUrl u = EditorWorkbenchStore::standardized(url);
    readinessContexts_.remove(u);
    // Views are told only if something had been published, unlike in
    // publishLanguageServerReadiness, which emits in either case.
    if (readinessByFile_.remove(u) > 0)
        Q_EMIT languageServerReadinessChanged(u);
}

bool EditorWorkbenchLanguageServers::applyLanguageServerReadinessReport(const LSPDomain::LanguageServerReadinessReport& report, const QUrl& url)
{
    const auto context = readinessContexts_.find(url);
    // Without a context there is no state to advance, and the report alone decides: one blocking
    // issue is enough.
    if (context == readinessContexts_.end())
        return !report.blocking.empty();
    context->machine.send(Event::ProbeCompleted { report });
    // With a context the state machine has the last word, not the length of the report's list.
    const bool blocked = std::holds_alternative<State::Blocked>(context->machine.currentState);
    publishLanguageServerReadiness(url);
    return blocked;
}

void EditorWorkbenchLanguageServers::recordLanguageServerAttachFailure(const QString& reason, const QUrl& url)
{
    const auto context = readinessContexts_.find(url);
    // A failure that arrives after the context was cleared is not recorded, so it does not bring
    // back an entry for the file.
    if (context == readinessContexts_.end())
        return;
    context->machine.send(Event::AttachFailed { reason });
    publishLanguageServerReadiness(url);
}

void EditorWorkbenchLanguageServers::handleMissingWorkspaceRoot(EditorUI::EditorCoordinator& coordinator, const QString& serverName, const QUrl& url)
{
    clearProviders(coordinator, serverName, false);
    // The handler is optional; calling an empty function would throw.
    if (coordinator.navigationFeedbackHandler)
        coordinator.navigationFeedbackHandler(QStringLiteral("No project found for %1 — language features disabled").arg(fileName(url)));
}

void EditorWorkbenchLanguageServers::handleBlockedReadiness(EditorUI::EditorCoordinator& coordinator, const QString& serverName,
    const LSPDomain::LanguageServerReadinessReport& report)
{
    clearProviders(coordinator, serverName, false);
    if (!report.blocking.empty())
        store_.readinessFeedback(serverName + QStringLiteral(": ") + report.blocking.front().title);
}

void EditorWorkbenchLanguageServers::remediateLanguageServerIssue(const QString& issueID, const QUrl& url)
{
    const QUrl u = EditorWorkbenchStore::standardized(url);
    const auto context = readinessContexts_.find(u);
    if (context == readinessContexts_.end())
        return;
    // Works out the next state without entering it, so a refused request leaves the file's state
    // as it was.
    const auto next = context->machine.nextState(Event::Remediate { issueID });
    const auto* remediating = std::get_if<State::Remediating>(&next);
    // Refused when the machine does not allow it, when the issue carries no remediation, or when
    // one is already running; a repeated request thus starts no second run.
    if (!remediating || !remediating->issue.remediation || std::holds_alternative<State::Remediating>(context->machine.currentState))
        return;
    const LSPDomain::LanguageServerRemediation remediation = *remediating->issue.remediation;
    context->machine.currentState = next;
    // Remediation and root are copied before publishing, because a receiver of the signal may
    // change the map and invalidate the iterator.
    const QUrl root = context->workspaceRoot;
    publishLanguageServerReadiness(u);
    auto* watcher = new QFutureWatcher<LSPInfrastructure::LanguageServerRemediationOutcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, u, title = remediation.title] {
        watcher->deleteLater();
        const auto future = watcher->future();
        // A cancelled future may hold no result, and result() must not be called then; it is
        // reported as a failure with the detail "cancelled".
        finishLanguageServerRemediation(u, title,
            future.resultCount() > 0 ? future.result() : LSPInfrastructure::LanguageServerRemediationOutcome { false, QStringLiteral("cancelled") });
    });
    watcher->setFuture(services_.remediationRunner(remediation, root));
}

void EditorWorkbenchLanguageServers::finishLanguageServerRemediation(const QUrl& url, const QString& title,
    const LSPInfrastructure::LanguageServerRemediationOutcome& outcome)
{
    // Looked up again by URL, as the context may have been removed during the run, for example by
    // close. Then there is neither a message nor a retry.
    const auto context = readinessContexts_.find(url);
    if (context == readinessContexts_.end())
        return;
    // Has to come before the retry, since attachLanguageServer turns away a file that is still in
    // the remediating state.
    context->machine.send(Event::RemediationCompleted {});
    publishLanguageServerReadiness(url);
    QString message = outcome.success ? title + QStringLiteral(" finished — rechecking language server") : title + QStringLiteral(" failed");
    // Keeps the end of the detail: of 1000 characters the last 300 are shown.
    if (!outcome.success && !outcome.detail.isEmpty())
        message += QStringLiteral(": ") + outcome.detail.right(300);
    store_.feedback(message);
    // Follows a failed remediation too; the new probe then shows what is still blocking.
    retryLanguageServer(url);
}

void EditorWorkbenchLanguageServers::retryLanguageServer(const QUrl& url)
{
    const QUrl u = EditorWorkbenchStore::standardized(url);
    // The file itself is in the list even without a context, so a retry also works for one that
    // has no readiness yet.
    QList<QUrl> files { u };
    if (const auto context = readinessContexts_.find(u); context != readinessContexts_.end()) {
        // The other files whose server this was say it is not running either: they come back with it.
        if (std::holds_alternative<State::Degraded>(context->machine.currentState)) {
            for (auto other = readinessContexts_.cbegin(); other != readinessContexts_.cend(); ++other) {
                // A sharer must have the same server ID and the same root and be degraded itself;
                // files whose server is working are not disturbed.
                if (other.key() != u && other->descriptor.id == context->descriptor.id && other->workspaceRoot == context->workspaceRoot
                    && std::holds_alternative<State::Degraded>(other->machine.currentState))
                    files.append(other.key());
            }
        }
    }
    // The files were gathered beforehand, because attaching removes and inserts readiness
    // contexts. One that no longer has a coordinator gets the event but no attach.
    for (const QUrl& file : std::as_const(files)) {
        if (const auto context = readinessContexts_.find(file); context != readinessContexts_.end())
            context->machine.send(Event::Invalidate {});
        if (EditorUI::EditorCoordinator* coordinator = store_.existingCoordinator(file))
            attachLanguageServer(coordinator, file);
    }
}

} // namespace EditorWorkbench
