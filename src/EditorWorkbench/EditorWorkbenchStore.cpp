/*
 * Sets up, re-themes and shuts down the store that holds one workbench's tabs, texts and editors.
 * State sits in hashes keyed by the URL that standardized() returns, so the constructor, look-ups
 * and the file watcher must agree on that form. Setters ignore an equal value, store a new one,
 * push it to the live coordinators where it concerns them, and only then emit. Shutdown has a
 * fixed order: closeWorkbench() hands out pending texts first, then stops background work, then
 * empties the caches, while the destructor keeps unsaved copies before stopping the same work.
 */
#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorWorkbench/EditorWorkbenchLog.h"

#include "EditorUI/Diff/DiffKeptEdits.h"
#include "EditorUI/Model/DiffViewStateStore.h"
#include "EditorUI/Model/EditorCoordinator.h"

#include "EditorEngine/Themes/EditorThemeSelection.h"

#include "DomainCoding/RawValues.h"

#include "FileSystemInfrastructure/FileChangeWatcher.h"

#include <QPointer>

namespace EditorWorkbench {

using EditorDomain::EditorWindowState;

// The theme mode and the raw theme selection are taken as given, not reconciled; without a raw
// selection the mode's own raw value is used. languageServers_ is declared last, so it is built
// after every other member and destroyed before them, but it receives *this before the constructor
// body has filled viewStateCache_.
EditorWorkbenchStore::EditorWorkbenchStore(Options options, QObject* parent)
    : QObject(parent)
    , windowState_(options.windowState ? std::move(*options.windowState) : EditorDomain::EditorLayoutService::makeInitialState())
    , themeMode_(options.themeMode)
    , themeSelectionRaw_(options.themeSelectionRaw ? *options.themeSelectionRaw : DomainCoding::rawValue(options.themeMode))
    , lineLayoutMode_(options.lineLayoutMode)
    , diffViewMode_(options.diffViewMode)
    , services_(std::move(options.services))
    , timers_(options.timers ? std::move(options.timers) : AppMessaging::KavrelloTimerSource::eventLoop())
    , diffViewStateStore_(std::make_shared<EditorUI::DiffViewStateStore>())
    , fileChangeWatcher_(std::make_unique<FileSystemInfrastructure::FileChangeWatcher>(options.fileWatchDebounceMilliseconds))
    , diffKeptEdits_(std::make_shared<EditorUI::DiffKeptEdits>())
    , languageServers_(std::make_unique<EditorWorkbenchLanguageServers>(*this, std::move(options.languageServers)))
{
    for (auto it = windowState_.viewStates.cbegin(); it != windowState_.viewStates.cend(); ++it)
        viewStateCache_.insert(standardized(it.key()), it.value());
    fileWatchDebounceMilliseconds_ = options.fileWatchDebounceMilliseconds;
    // Reports come on the watcher's thread; the store is only touched on the main thread.
    const QPointer<EditorWorkbenchStore> self(this);
    fileChangeWatcher_->setOnChange([self](const QUrl& url) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, url] {
                if (self)
                    self->handleFileChange(url);
            },
            Qt::QueuedConnection);
    });
    // The kept edits are shared and may outlive the store; with the store as receiver, the
    // connection ends when it is destroyed.
    connect(diffKeptEdits_.get(), &EditorUI::DiffKeptEdits::changed, this, &EditorWorkbenchStore::diffKeptEditsChanged);
}

EditorWorkbenchStore::~EditorWorkbenchStore()
{
    // Gone without a last word on its texts: what waits to be saved is kept aside now, offered
    // at the next start.
    for (const QUrl& file : unsavedCopies_.keys())
        keepUnsavedCopy(file);
    // Has to follow the loop: it clears unsavedCopies_, which would leave nothing to keep.
    stopBackgroundWork();
}

QUrl EditorWorkbenchStore::standardized(const QUrl& url)
{
    if (!url.isLocalFile())
        return url;
    return url.adjusted(QUrl::NormalizePathSegments);
}

void EditorWorkbenchStore::setWindowState(EditorWindowState state)
{
    if (state == windowState_)
        return;
    windowState_ = std::move(state);
    Q_EMIT windowStateChanged();
}

void EditorWorkbenchStore::setDiffViewMode(EditorDomain::EditorDiffViewMode mode)
{
    if (mode == diffViewMode_)
        return;
    diffViewMode_ = mode;
    Q_EMIT diffViewModeChanged();
}

std::optional<EditorDomain::EditorTab> EditorWorkbenchStore::activeTab() const
{
    const EditorDomain::EditorGroup* group = windowState_.focusedGroup();
    // The tab is returned as a copy, so it stays valid after the window state is replaced.
    const EditorDomain::EditorTab* tab = group ? group->activeTab() : nullptr;
    return tab ? std::optional(*tab) : std::nullopt;
}

bool EditorWorkbenchStore::hasOpenTabs() const
{
    return std::any_of(windowState_.groups.cbegin(), windowState_.groups.cend(), [](const EditorDomain::EditorGroup& group) { return !group.tabs.empty(); });
}

EditorUI::EditorCoordinator* EditorWorkbenchStore::existingCoordinator(const QUrl& url) const
{
    const auto found = coordinators_.constFind(standardized(url));
    return found == coordinators_.constEnd() ? nullptr : found->get();
}

void EditorWorkbenchStore::feedback(const QString& text)
{
    readinessFeedback(text);
    Q_EMIT feedbackPosted(text);
}

void EditorWorkbenchStore::readinessFeedback(const QString& text)
{
    qCInfo(editorWorkbenchLog).noquote() << "feedback" << text;
    if (feedbackHandler)
        feedbackHandler(text);
}

// MARK: appearance

void EditorWorkbenchStore::setEditorThemeSelection(const QString& raw)
{
    if (raw == themeSelectionRaw_)
        return;
    themeSelectionRaw_ = raw;
    const auto selection = EditorEngine::EditorThemeSelection::fromRawValue(raw);
    // A selection that is not a mode leaves themeMode_ at its former value: with system set
    // before, themeSelectionRaw_ changes and themeMode_ stays system.
    if (const auto* mode = std::get_if<EditorEngine::EditorThemeMode>(&selection.value))
        themeMode_ = *mode;
    for (const auto& coordinator : std::as_const(coordinators_)) {
        if (coordinator->themeSelectionRaw() != raw)
            coordinator->applyThemeSelection(raw, std::nullopt);
    }
    Q_EMIT appearanceChanged();
}

void EditorWorkbenchStore::setEditorLineLayoutMode(EditorEngine::EditorLineLayoutMode mode)
{
    if (mode == lineLayoutMode_)
        return;
    lineLayoutMode_ = mode;
    for (const auto& coordinator : std::as_const(coordinators_)) {
        if (coordinator->lineLayoutMode() != mode)
            coordinator->setLineLayoutMode(mode);
    }
    Q_EMIT appearanceChanged();
}

void EditorWorkbenchStore::rescaleScrollOffsets(double oldSize, double newSize)
{
    // No ratio can be formed from a zero or negative old size; offsets stay, but views are still
    // told to lay out again.
    if (oldSize <= 0) {
        Q_EMIT fontSizeChanged();
        return;
    }
    // From size 12 to 18 the ratio is 1.5, so a vertical offset of 200 becomes 300 and the same
    // text stays in view.
    const double ratio = newSize / oldSize;
    for (const auto& coordinator : std::as_const(coordinators_)) {
        EditorDomain::EditorViewState state = coordinator->viewState();
        state.scrollHorizontal *= ratio;
        state.scrollVertical *= ratio;
        coordinator->restoreViewState(state);
    }
    Q_EMIT fontSizeChanged();
}

// MARK: lifecycle

void EditorWorkbenchStore::closeWorkbench()
{
    // The last word on each text: written where the file still holds what was last known of
    // it, else kept in a file of its own; asking first is the caller's part.
    const QList<QUrl> pending = pendingDocumentTexts_.keys();
    // The keys were copied beforehand, so the loop holds even if a save changes the hash. The
    // texts themselves are cleared only further down, after each was handed over.
    for (const QUrl& url : pending)
        dispatchSave(url, QStringLiteral("closeWorkbench"), true);
    keepDiffEditsInCopies();
    stopBackgroundWork();
    languageServers_->close();
    lastKnownDiskText_.clear();
    externalDiskTexts_.clear();
    closeAfterSave_.clear();
    // One signal covers both sets, and both are emptied before it so that slots read the final
    // state.
    if (!externalChangedURLs_.isEmpty() || !deletedURLs_.isEmpty()) {
        externalChangedURLs_.clear();
        deletedURLs_.clear();
        Q_EMIT externalChangedURLsChanged();
    }
    if (!keptAsideCopies_.isEmpty()) {
        keptAsideCopies_.clear();
        Q_EMIT keptAsideCopiesChanged();
    }
    if (closeQuestion_) {
        // The stored continuation is dropped without being run, so the close that was waiting does
        // not go on from here.
        closeQuestion_.reset();
        closeQuestionProceed_ = nullptr;
        Q_EMIT closeQuestionChanged();
    }
    loadedFileDocuments_.clear();
    pendingDocumentInitialStates_.clear();
    viewStateCache_.clear();
    navigationLocationCache_.clear();
    comparisonDocuments_.clear();
    if (!comparisonBundles_.isEmpty()) {
        comparisonBundles_.clear();
        Q_EMIT comparisonBundlesChanged();
    }
    pendingDocumentTexts_.clear();
    readOnlyReasons_.clear();
    // Views may still show a coordinator until they hear of the change: freed on the next turn.
    for (const auto& coordinator : std::as_const(coordinators_))
        coordinator->disconnect();
    const auto dropped = std::move(coordinators_);
    coordinators_.clear();
    // The lambda does nothing when run; its captured copy of the hash keeps the coordinators alive
    // until the queued call is destroyed.
    QMetaObject::invokeMethod(this, [dropped] { }, Qt::QueuedConnection);
    // Set last, so slots called directly by the signals above still run with it false.
    closed_ = true;
}

// Can run twice, by closeWorkbench() and then the destructor: the second pass finds the containers
// empty.
void EditorWorkbenchStore::stopBackgroundWork()
{
    if (fileChangeWatcher_)
        fileChangeWatcher_->unwatchAll();
    // Null until a comparison first needs a file followed.
    if (comparisonWatcher_)
        comparisonWatcher_->unwatchAll();
    comparisonWatched_.clear();
    comparisonReads_.clear();
    // With no generation left, isLoading() answers false for every document.
    documentLoadGenerations_.clear();
    saveTimers_.clear();
    pendingNavigationLocations_.clear();
    for (const auto& timer : std::as_const(navigationEmissionTimers_))
        timer->stop();
    navigationEmissionTimers_.clear();
    // Copies written stay: a later start offers them.
    for (const UnsavedCopy& copy : std::as_const(unsavedCopies_)) {
        // An entry can exist without a timer, holding just the copy's last write.
        if (copy.timer)
            copy.timer->stop();
    }
    unsavedCopies_.clear();
}

} // namespace EditorWorkbench
