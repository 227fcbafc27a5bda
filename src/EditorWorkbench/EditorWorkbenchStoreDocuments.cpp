/*
 * Opens documents in tabs, gives each URL one shared editor coordinator, loads file texts off the
 * main thread and reports places to the navigation history. openFile places the tab, notes where
 * the view should start and calls coordinator(), which starts the load for a new file.
 * finishDocumentLoad then fills the editor, makes it editable and applies the noted start. View
 * changes flow through handleViewStateChange to recordNavigationLocation, which sends a new place
 * at once and delays mere caret moves. The maps are keyed by standardized URLs, and a load's
 * generation number tells a current result from an outdated one.
 */
#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorWorkbench/EditorWorkbenchComparisonTextRenderer.h"
#include "EditorWorkbench/EditorWorkbenchLog.h"

#include "EditorUI/Model/EditorCoordinator.h"

#include "FileSystemInfrastructure/FileChangeWatcher.h"

#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace EditorWorkbench {

using EditorDomain::EditorTab;
using NavigationHistoryDomain::NavigationLocation;

// The focused group, or the first one of the layout when none has the focus. An empty result means
// there is nowhere to open a tab, and callers give up.
std::optional<EditorDomain::EditorGroupID> EditorWorkbenchStore::targetGroupID() const
{
    if (windowState_.focusedGroupID)
        return windowState_.focusedGroupID;
    return windowState_.layout.firstGroupID();
}

void EditorWorkbenchStore::openFile(const QUrl& file, const std::optional<EditorDomain::EditorRange>& selection, bool recordsNavigation)
{
    const QUrl url = standardized(file);
    const QString message = QStringLiteral("path=") + url.path();
    QElapsedTimer started;
    started.start();
    const auto groupID = targetGroupID();
    if (!groupID || closed_) {
        logPerformanceEvent(QStringLiteral("document.open"), started, message);
        return;
    }
    EditorTab tab;
    tab.id = QUuid::createUuid();
    tab.bufferID = url;
    tab.title = QFileInfo(url.path()).fileName();
    EditorWindowState state = windowState_;
    // The layout service may return another tab than the one passed in; the rest of the method
    // then works with that one.
    const std::optional<EditorTab> opened = layoutService_.openTab(tab, *groupID, state);
    setWindowState(std::move(state));
    if (opened)
        tab = *opened;

    // A place asked for wins over the remembered view. With neither, an older entry is removed, so
    // that a start noted by an earlier call and not yet applied does not take effect now.
    if (selection)
        pendingDocumentInitialStates_.insert(url, PendingInitialState { *selection });
    else if (const auto cached = cachedViewState(tab.bufferID))
        pendingDocumentInitialStates_.insert(url, PendingInitialState { *cached });
    else
        pendingDocumentInitialStates_.remove(url);

    EditorUI::EditorCoordinator* editor = coordinator(tab);
    // For a loaded document no load will follow to apply the start, so it is done here. Otherwise
    // finishDocumentLoad does it, once there is text to select in.
    if (editor && loadedFileDocuments_.contains(url))
        applyPendingInitialState(url, *editor);

    if (recordsNavigation) {
        // Comes after the start has been applied, because the location takes its selection from
        // the editor.
        emitNavigation(tab);
        if (url.isLocalFile() && activeDocumentHandler)
            activeDocumentHandler(url);
    } else {
        // A place reopened from the history is remembered, not recorded again.
        cacheNavigationLocation(navigationLocation(tab), url);
    }
    logPerformanceEvent(QStringLiteral("document.open"), started, message);
}

std::optional<EditorDomain::EditorViewState> EditorWorkbenchStore::cachedViewState(const QUrl& url) const
{
    const QUrl key = standardized(url);
    // The state reported last by an editor is preferred to the one saved with the window.
    if (const auto found = viewStateCache_.constFind(key); found != viewStateCache_.constEnd())
        return *found;
    if (const auto found = windowState_.viewStates.constFind(key); found != windowState_.viewStates.constEnd())
        return *found;
    return std::nullopt;
}

void EditorWorkbenchStore::applyPendingInitialState(const QUrl& file, EditorUI::EditorCoordinator& coordinator)
{
    // Taken out and not just read, so a start is applied once and does not move the caret again
    // later.
    const auto pending = pendingDocumentInitialStates_.take(file);
    // A file opened at a place (a definition, a symbol, a search result) shows it near the top.
    if (const auto* range = std::get_if<EditorDomain::EditorRange>(&pending.value))
        coordinator.selectRange(*range, EditorUI::EditorCoordinator::RevealPlacement::top);
    else if (const auto* view = std::get_if<EditorDomain::EditorViewState>(&pending.value))
        coordinator.restoreViewState(*view);
}

// Tabs that show the same URL get the same coordinator, whichever group they are in. Null is
// returned only when the workbench is closed and no coordinator exists for the URL yet.
EditorUI::EditorCoordinator* EditorWorkbenchStore::coordinator(const EditorTab& tab)
{
    const QUrl url = standardized(tab.bufferID);
    if (const auto found = coordinators_.constFind(url); found != coordinators_.constEnd())
        return found->get();
    if (closed_)
        return nullptr;
    const bool isFile = url.isLocalFile();
    const auto descriptor = isFile ? EditorDomain::EditorDocumentDescriptor::file(url.path())
                                   : EditorDomain::EditorDocumentDescriptor { EditorDomain::EditorDocumentID(url.toString()), tab.title,
                                         EditorDomain::EditorLanguageIdentifier::plaintext };
    const QPointer<EditorWorkbenchStore> self(this);
    const auto comparison = comparisonDocuments_.constFind(url);
    // A comparison gets its rendered text right away. A file starts empty, and finishDocumentLoad
    // relies on that to see that its text is still to be filled in.
    const QString text = comparison == comparisonDocuments_.constEnd() ? QString() : EditorWorkbenchComparisonTextRenderer::text(*comparison);
    auto created = std::make_shared<EditorUI::EditorCoordinator>(text, descriptor, themeMode_, true, [self](const EditorDomain::EditorHostCommand& command) {
        if (self)
            self->handleEditorHostCommand(command);
    });
    EditorUI::EditorCoordinator* editor = created.get();
    editor->setLineLayoutMode(lineLayoutMode_);
    if (services_.referencePreviewRoots)
        editor->setReferencePreviewRoots(services_.referencePreviewRoots);
    if (editor->themeSelectionRaw() != themeSelectionRaw_)
        editor->applyThemeSelection(themeSelectionRaw_, std::nullopt);
    if (descriptor.language == EditorDomain::EditorLanguageIdentifier::markdown && isFile)
        editor->setMarkdownViewStyle(EditorDomain::MarkdownViewStyle::preview);
    editor->onFocusAdopted = [self, url] {
        if (self)
            self->handleTextFocusAdopted(url);
    };
    // Stored before the load starts, because finishDocumentLoad drops a result whose coordinator
    // is not the one stored for the file.
    coordinators_.insert(url, created);
    if (isFile) {
        // Read-only until the file's text is in: typing into the placeholder would be lost.
        editor->setEditable(false);
        editor->documentChangeHandler = [self, url](const EditorEngine::EditorDocumentSessionChange& change, const EditorEngine::TextBuffer& text) {
            if (!self)
                return;
            // The store takes in the new text first, then the language servers are told of the
            // change.
            self->handleDocumentChange(text, url);
            self->languageServers_->forwardDocumentChange(change, text, url);
        };
        startDocumentLoad(editor, url);
    }
    // The handler below is kept by the editor itself, so it refers to it weakly; holding the
    // shared pointer there would keep the editor alive for good.
    const QPointer<EditorUI::EditorCoordinator> weakEditor(editor);
    editor->viewStateChangeHandler = [self, weakEditor, tab](const EditorDomain::EditorViewState& state) {
        if (self && weakEditor)
            self->handleViewStateChange(state, tab);
    };
    editor->navigationFeedbackHandler = [self](const QString& text) {
        if (self)
            self->feedback(text);
    };
    // Signalled last, so that listeners get an editor with its handlers in place. The text of a
    // file may still be on its way.
    Q_EMIT editorCreated(url);
    return editor;
}

void EditorWorkbenchStore::startDocumentLoad(EditorUI::EditorCoordinator* coordinator, const QUrl& file)
{
    // An entry means that a load of this file is already running, and a second one is not started.
    if (documentLoadGenerations_.contains(file))
        return;
    // The counter runs on across all files and is not reset, so a file closed and opened again
    // gets a new number and the result of its old load no longer matches.
    const quint64 generation = ++nextGeneration_;
    documentLoadGenerations_.insert(file, generation);
    QElapsedTimer started;
    started.start();
    // Taken before the read is started, so that the watch can later cover the time during the read
    // as well.
    const QDateTime readFrom = QDateTime::currentDateTimeUtc();
    const QPointer<EditorUI::EditorCoordinator> weakEditor(coordinator);
    whenReady(readOffThread(file),
        [this, file, weakEditor, generation, started, readFrom](EditorLoadResult result) {
            if (!weakEditor)
                return;
            // Measured here because the result is moved away in the next call. A failed load
            // counts as 0 bytes.
            const qint64 bytes = result ? result->utf8Length() : 0;
            finishDocumentLoad(file, weakEditor.data(), generation, std::move(result), readFrom);
            logPerformanceEvent(QStringLiteral("document.load"), started,
                QStringLiteral("path=%1 bytes=%2").arg(file.path(), QString::number(bytes)));
        });
}

QFuture<EditorLoadResult> EditorWorkbenchStore::readOffThread(const QUrl& file) const
{
    // The loader and the URL are copied into the task, so the pool thread does not touch the
    // store. Without a loader of its own the workbench reads the file as UTF-8.
    return EditorWorkbenchServices::runOnFilePool(
        [loader = services_.textLoader, file] { return loader ? loader(file) : EditorWorkbenchServices::loadUtf8Text(file); });
}

void EditorWorkbenchStore::finishDocumentLoad(
    const QUrl& file, EditorUI::EditorCoordinator* coordinator, quint64 generation, EditorLoadResult result, const QDateTime& readFrom)
{
    // A load for a closed tab, a closed workbench or a document opened anew is dropped.
    if (documentLoadGenerations_.value(file) != generation || existingCoordinator(file) != coordinator)
        return;
    // The load is over, whether it worked or not, so a later startDocumentLoad for the file can
    // run again.
    documentLoadGenerations_.remove(file);
    if (!result) {
        // The editor stays read-only and the file is never written; a text in another encoding
        // is shown as it reads.
        readOnlyReasons_.insert(file, ReadOnlyReason { result.error().message, result.error().isBinary });
        // Without such a text the editor keeps its empty placeholder and the stored reason tells
        // why.
        if (result.error().readOnlyText)
            coordinator->replaceDocument(*result.error().readOnlyText, coordinator->document());
        logEvent(QStringLiteral("document.load.failed"), QStringLiteral("path=%1 error=%2").arg(file.path(), result.error().message), true);
        Q_EMIT documentStateChanged(file);
        return;
    }
    loadedFileDocuments_.insert(file);
    // The disk's text is filled in just when the editor is still empty and no unsaved text waits
    // for this file, so that newer text is not overwritten. lastKnownDiskText_ gets what the disk
    // holds in either case.
    if (coordinator->buffer().utf16Length() == 0 && !pendingDocumentTexts_.contains(file))
        coordinator->replaceDocument(*result, coordinator->document());
    lastKnownDiskText_.insert(file, *result);
    // A write after the read began and before the watch is in place is reported all the same.
    fileChangeWatcher_->watch(file, readFrom);
    coordinator->setEditable(true);
    applyPendingInitialState(file, *coordinator);
    // Attached after the text has been filled in, so the language server does not start out from
    // the empty placeholder.
    languageServers_->attachLanguageServer(coordinator, file);
    lookForKeptAsideCopy(file);
    Q_EMIT documentStateChanged(file);
}

void EditorWorkbenchStore::handleEditorHostCommand(const EditorDomain::EditorHostCommand& command)
{
    if (const auto* open = std::get_if<EditorDomain::EditorOpenDocumentRequest>(&command.value)) {
        if (const auto* file = std::get_if<EditorDomain::EditorDocumentSource::File>(&open->source.value))
            openFile(QUrl::fromLocalFile(file->path), open->initialSelection, true);
        // Requests to open a document end here, even when their source is not a file. Other
        // commands go on to the host's handler, if there is one.
        return;
    }
    if (hostCommandHandler)
        hostCommandHandler(command);
}

void EditorWorkbenchStore::handleViewStateChange(const EditorDomain::EditorViewState& state, const EditorTab& tab)
{
    const QUrl key = standardized(tab.bufferID);
    viewStateCache_.insert(key, state);
    if (viewStateHandler)
        viewStateHandler(key, state);
    // Recorded and not emitted, since this runs for caret moves too and those are to be held back.
    recordNavigationLocation(navigationLocation(tab), key);
}

NavigationLocation EditorWorkbenchStore::navigationLocation(const EditorTab& tab)
{
    using namespace NavigationHistoryDomain;
    const QUrl url = standardized(tab.bufferID);
    NavigationLocation location;
    if (url.isLocalFile()) {
        const QString path = url.path();
        // The selection is not part of the id, so two places in one file share an id such as
        // "file:/src/a.cpp" and differ just in their selection.
        location.id = NavigationLocationID { QStringLiteral("file:") + path };
        location.kind = NavigationLocationKind::document;
        location.title = QFileInfo(path).fileName();
        // The folder without a trailing slash: "/src/a.cpp" gives "/src".
        location.subtitle = url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash).path();
        location.target = NavigationTarget::File { path };
        // Without an editor there is no caret to ask for, and the location names just the file.
        if (const auto* editor = existingCoordinator(url)) {
            const EditorDomain::EditorRange range = editor->selectionRange();
            if (range.start == range.end)
                location.selection = NavigationSelection::Text { range.start.line, range.start.column };
            else
                location.selection = NavigationSelection::Range { range.start.line, range.start.column, range.end.line, range.end.column };
        }
        return location;
    }
    // Built the same way as in openComparison, so a comparison has the same location however it is
    // reached.
    if (const auto found = comparisonDocuments_.constFind(url); found != comparisonDocuments_.constEnd())
        return navigationLocation(*found, url);
    location.id = NavigationLocationID { QStringLiteral("virtual:") + url.toString() };
    location.kind = NavigationLocationKind::virtualDocument;
    location.title = tab.title;
    location.target = NavigationTarget::VirtualDocument { url.toString() };
    return location;
}

void EditorWorkbenchStore::emitNavigation(const EditorTab& tab)
{
    emitNavigationLocation(navigationLocation(tab), tab.bufferID);
}

void EditorWorkbenchStore::recordNavigationLocation(const NavigationLocation& location, const QUrl& url)
{
    const QUrl key = standardized(url);
    const auto cached = navigationLocationCache_.constFind(key);
    if (cached != navigationLocationCache_.constEnd() && *cached == location)
        return;
    // Three cases. A location equal to the cached one was left out above; one for a new document,
    // or one that differs in more than the selection, goes out at once; a changed selection alone
    // goes on to the timer.
    if (cached == navigationLocationCache_.constEnd() || !cached->equalsIgnoringSelection(location)) {
        emitNavigationLocation(location, key);
        return;
    }
    // Only the caret moved: recorded where it comes to rest, not at every step.
    pendingNavigationLocations_.insert(key, location);
    // One timer per document, made on first use. The reference points into the map, so the new
    // timer is stored there for the next move.
    auto& timer = navigationEmissionTimers_[key];
    if (!timer)
        timer = std::shared_ptr<AppMessaging::KavrelloTimer>(timers_->makeTimer());
    const QPointer<EditorWorkbenchStore> self(this);
    timer->start(navigationSelectionDebounceMilliseconds, [self, key] {
        // The store may be gone, or the location withdrawn by cancelNavigationEmission, before the
        // timer fires.
        if (!self || !self->pendingNavigationLocations_.contains(key))
            return;
        const NavigationLocation pending = self->pendingNavigationLocations_.value(key);
        self->emitNavigationLocation(pending, key);
    });
}

void EditorWorkbenchStore::cancelNavigationEmission(const QUrl& key)
{
    pendingNavigationLocations_.remove(key);
    // Dropped on the next turn: this may run inside the timer's own shot.
    if (auto timer = navigationEmissionTimers_.take(key)) {
        timer->stop();
        // The empty lambda does nothing but hold the shared pointer, which keeps the timer alive
        // until the queued call is done.
        QMetaObject::invokeMethod(this, [timer] { }, Qt::QueuedConnection);
    }
}

void EditorWorkbenchStore::emitNavigationLocation(const NavigationLocation& location, const QUrl& url)
{
    const QUrl key = standardized(url);
    // A caret location still waiting for this document is older than the one given here, and must
    // not be sent after it.
    cancelNavigationEmission(key);
    // The same place twice in a row reaches the handler once.
    if (const auto found = navigationLocationCache_.constFind(key); found != navigationLocationCache_.constEnd() && *found == location)
        return;
    navigationLocationCache_.insert(key, location);
    if (navigationHandler)
        navigationHandler(location);
}

// Sets the last known place without telling the handler. Later calls compare against it, so
// reopening a place from the history does not add it a second time.
void EditorWorkbenchStore::cacheNavigationLocation(const NavigationLocation& location, const QUrl& url)
{
    cancelNavigationEmission(standardized(url));
    navigationLocationCache_.insert(standardized(url), location);
}

} // namespace EditorWorkbench
