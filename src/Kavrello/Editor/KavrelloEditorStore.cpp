/*
 * Keeps one workbench per workspace area and routes the window's editor commands to the workbench
 * of the active area. Workbenches are made lazily: restored states wait in a pending table until
 * `workbench` consumes them, and a reset empties the live map and fills that table again. What a
 * workbench reports comes back through the handlers installed in `makeWorkbench`, which pass it on
 * to the window's hooks or to the settings. Theme and line layout are held here, saved to the
 * settings and pushed to the workbenches, while settings observers bring outside changes in
 * through the same setters. Closing is a loop of asking, resolving and checking again until no
 * file needs an answer.
 */
#include "Kavrello/Editor/KavrelloEditorStore.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorWorkbench/EditorKeptAsideCopies.h"
#include "EditorUI/Themes/EditorFontSettings.h"

#include "EditorEngine/Themes/EditorThemeSelection.h"

#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"

#include "DomainCoding/RawValues.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace Kavrello {

namespace {
Q_LOGGING_CATEGORY(editorStoreLog, "tolva.editor-store", QtWarningMsg)


EditorEngine::EditorThemeMode themeModeOf(const QString& raw)
{
    // Kept in a named local because `get_if` returns a pointer into it. A selection that holds
    // something other than a mode yields the system mode.
    const auto selection = EditorEngine::EditorThemeSelection::fromRawValue(raw);
    const auto* mode = std::get_if<EditorEngine::EditorThemeMode>(&selection.value);
    return mode ? *mode : EditorEngine::EditorThemeMode::system;
}
} // namespace

using EditorWorkbench::EditorWorkbenchStore;

KavrelloEditorStore::KavrelloEditorStore()
    : KavrelloEditorStore(Options {})
{
}

// `indexing_` is built from `options_`, not from the parameter, which has been moved from by then.
// This relies on `options_` being declared before `indexing_` in the class.
KavrelloEditorStore::KavrelloEditorStore(Options options)
    : options_(std::move(options))
    , indexing_(std::make_unique<KavrelloEditorIndexing>(options_.timers, options_.maximumCachedIndexingStates))
{
    // The fields are set directly rather than through the setters, so starting up writes nothing
    // back: with no theme stored, "system" is held in memory and the setting stays empty.
    themeSelectionRaw_ = settings().read(Settings::SettingsKeys::editorTheme);
    if (themeSelectionRaw_.isEmpty())
        themeSelectionRaw_ = QStringLiteral("system");
    themeMode_ = themeModeOf(themeSelectionRaw_);
    // Only the exact text "fullLineWidth" selects full width; any other value, an empty one
    // included, means horizontal scrolling.
    lineLayoutMode_ = settings().read(Settings::SettingsKeys::editorLineLayoutMode) == QLatin1StringView("fullLineWidth")
        ? EditorEngine::EditorLineLayoutMode::fullLineWidth
        : EditorEngine::EditorLineLayoutMode::horizontalScroll;
    // The settings window writes these: every open editor follows.
    settings().observe(QString::fromLatin1(Settings::SettingsKeys::editorTheme.name), this, [this] {
        // The setter writes the setting again, which may call this observer once more. The loop
        // ends there because the setter returns early when the value equals the one already held.
        const QString raw = settings().read(Settings::SettingsKeys::editorTheme);
        setEditorThemeSelection(raw.isEmpty() ? QStringLiteral("system") : raw);
    });
    settings().observe(QString::fromLatin1(Settings::SettingsKeys::editorLineLayoutMode.name), this, [this] {
        setEditorLineLayoutMode(settings().read(Settings::SettingsKeys::editorLineLayoutMode) == QLatin1StringView("fullLineWidth")
                ? EditorEngine::EditorLineLayoutMode::fullLineWidth
                : EditorEngine::EditorLineLayoutMode::horizontalScroll);
    });
    EditorUI::EditorFontSettings& fonts = options_.fontSettings ? *options_.fontSettings : EditorUI::EditorFontSettings::shared();
    // Every editor keeps its place in the text when the font changes size.
    QObject::connect(&fonts, &EditorUI::EditorFontSettings::sizeDidChange, this, [this](double oldSize, double newSize) {
        for (const auto& [area, workbench] : workbenches_)
            workbench->rescaleScrollOffsets(oldSize, newSize);
    });
    // `setActiveAreaID` can run before its area has a workbench, so the watch is looked up again
    // whenever a workbench is made.
    QObject::connect(this, &KavrelloEditorStore::workbenchChanged, this, &KavrelloEditorStore::followActiveEditor);
    QObject::connect(indexing_.get(), &KavrelloEditorIndexing::stateChanged, this, &KavrelloEditorStore::editorStateChanged);
}

// The closing has to happen in this body and not in the members' destruction: `saver_` is declared
// after `workbenches_` and so is destroyed first, yet the workbenches save through it.
KavrelloEditorStore::~KavrelloEditorStore()
{
    // Workbenches and editors going away below must not call back into a store half gone.
    for (const QMetaObject::Connection& connection : std::as_const(workbenchConnections_))
        QObject::disconnect(connection);
    QObject::disconnect(editorConnection_);
    // Unsaved text is handed on even when nobody closed the workbenches first.
    closeAllWorkbenches();
}

Settings::SettingsStore& KavrelloEditorStore::settings() const
{
    return options_.settings ? *options_.settings : Settings::SettingsStore::standard();
}

// A pure lookup: it gives null for an area whose workbench was not made yet, including one whose
// restored state is still pending.
EditorWorkbenchStore* KavrelloEditorStore::existingWorkbench(const QUuid& areaID) const
{
    const auto found = workbenches_.find(areaID);
    return found == workbenches_.end() ? nullptr : found->second.get();
}

// Creates on demand, so callers that must not bring a workbench into being use `existingWorkbench`
// instead.
EditorWorkbenchStore& KavrelloEditorStore::workbench(const QUuid& areaID)
{
    if (EditorWorkbenchStore* existing = existingWorkbench(areaID))
        return *existing;
    std::optional<EditorDomain::EditorWindowState> state;
    if (const auto found = pendingWindowStates_.constFind(areaID); found != pendingWindowStates_.constEnd()) {
        // Copied out before the entry is erased. From here on the live workbench is the one source
        // of the area's state.
        state = *found;
        pendingWindowStates_.erase(found);
    }
    // References into a `std::map` survive later insertions, so `slot` stays valid when a listener
    // of the signal below makes workbenches for other areas.
    auto& slot = workbenches_[areaID];
    slot = makeWorkbench(areaID, std::move(state));
    // Sent after the slot is filled, so a listener that calls `workbench` for this area gets the
    // new one and does not make a second.
    Q_EMIT workbenchChanged(areaID);
    return *slot;
}

// Builds a workbench from the settings held now and wires its handlers, without storing it;
// `workbench` puts it in the map. Most handlers capture a guarded pointer to the store and the
// area's id, and look the rest up when called, so they follow hooks and active areas that change
// later.
std::unique_ptr<EditorWorkbenchStore> KavrelloEditorStore::makeWorkbench(const QUuid& areaID, std::optional<EditorDomain::EditorWindowState> state)
{
    EditorWorkbenchStore::Options options;
    options.windowState = std::move(state);
    options.themeMode = themeMode_;
    options.themeSelectionRaw = themeSelectionRaw_;
    options.lineLayoutMode = lineLayoutMode_;
    options.timers = options_.timers;
    // Read from the settings for each new workbench, since the store holds no field for it.
    // Anything but "sideBySide" means unified.
    options.diffViewMode = settings().read(Settings::SettingsKeys::editorDiffViewMode) == QLatin1StringView("sideBySide")
        ? EditorDomain::EditorDiffViewMode::sideBySide
        : EditorDomain::EditorDiffViewMode::unified;
    options.services.textLoader = options_.textLoader ? options_.textLoader : &EditorWorkbench::EditorWorkbenchServices::loadUtf8Text;
    options.services.saveHandler = [this](const EditorWorkbench::EditorSaveRequest& request) { return saver_.save(request); };
    const QPointer<KavrelloEditorStore> self(this);
    // Read at every edit: turning autosave on takes effect without a new workbench.
    options.services.isAutosaveEnabled = [self] { return self && self->settings().read(Settings::SettingsKeys::editorAutosaveEnabled); };
    // The references panel previews files of the area's folders, as they are when it asks.
    options.services.referencePreviewRoots = [self, areaID] {
        QStringList folders;
        if (self && self->hooks().workspaceRoots) {
            // Folders that are not local are left out, because the result is a list of plain file
            // paths.
            for (const QUrl& folder : self->hooks().workspaceRoots(areaID)) {
                if (folder.isLocalFile())
                    folders.append(folder.toLocalFile());
            }
        }
        return folders;
    };
    // Every area starts and talks to its own servers, stopped when the area's editor closes.
    options.languageServers = EditorWorkbench::EditorWorkbenchLanguageServerServices::standard();
    auto made = std::make_unique<EditorWorkbenchStore>(std::move(options));
    EditorWorkbenchStore* workbench = made.get();

    // Remembers the user's choice for workbenches made later. Nothing here passes it on to the
    // others already open.
    QObject::connect(workbench, &EditorWorkbenchStore::diffViewModeChanged, this, [self, workbench] {
        if (self)
            (void)self->settings().setString(QString::fromLatin1(Settings::SettingsKeys::editorDiffViewMode.name), DomainCoding::rawValue(workbench->diffViewMode()));
    });
    workbench->navigationHandler = [self, areaID](const NavigationHistoryDomain::NavigationLocation& location) {
        if (self && self->hooks().navigationRecorder)
            self->hooks().navigationRecorder(location, areaID);
    };
    // A file tab the user brings forward in the shown area is found in the Files tab too.
    workbench->activeDocumentHandler = [self, areaID](const QUrl& url) {
        // The path is cleaned first, so "/a/b/../c.cpp" is revealed as "/a/c.cpp". A background
        // area bringing a tab forward reveals nothing.
        if (self && self->activeAreaID() == areaID && self->workspacePanelRevealHandler())
            self->workspacePanelRevealHandler()(QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile())));
    };
    // Logged at debug level, below the category's default warning threshold, so it is printed only
    // when logging rules turn it on.
    workbench->feedbackHandler = [](const QString& text) { qCDebug(editorStoreLog).noquote() << "editor.feedback metadata=" + text; };
    // A review's Reload asks git again, as opening the changes again does.
    workbench->bundleReloadHandler = [self](const EditorDomain::EditorComparisonBundle& bundle) {
        // A copy of the function is taken, so it stays alive even if the reload registers a new
        // reloader under the same bundle id while it runs. A bundle without a reloader gives
        // false, which tells the workbench nothing was started.
        const std::function<void()> reload = self ? self->bundleReloaders_.value(bundle.id) : nullptr;
        if (!reload)
            return false;
        reload();
        return true;
    };
    workbench->didBecomeEmptyHandler = [self, areaID] {
        // The workbench is looked up by area instead of captured. One already taken out of the map
        // by `removeWorkbench` or `resetWorkbenches` is not found, so closing it does not hide the
        // area's editor; one that has tabs again is left showing too.
        EditorWorkbenchStore* current = self ? self->existingWorkbench(areaID) : nullptr;
        if (!current || current->hasOpenTabs())
            return;
        if (self->hooks().editorVisibilitySetter)
            self->hooks().editorVisibilitySetter(areaID, false);
        if (self->hooks().scheduleSessionSave)
            self->hooks().scheduleSessionSave();
    };
    workbench->onTextFocusAdopted = [self, areaID] {
        if (self && self->activeAreaID() == areaID && self->hooks().textFocusAdoptedHandler)
            self->hooks().textFocusAdoptedHandler();
    };
    // Tabs opened, closed or moved are worth a session save.
    QObject::connect(workbench, &EditorWorkbenchStore::windowStateChanged, this, [self] {
        if (self && self->hooks().scheduleSessionSave)
            self->hooks().scheduleSessionSave();
    });
    return made;
}

// Takes the workbench out of the map before closing it, so callbacks during the close that look up
// the area find none. The pending state is dropped even when no workbench was ever made.
void KavrelloEditorStore::removeWorkbench(const QUuid& areaID)
{
    if (const auto found = workbenches_.find(areaID); found != workbenches_.end()) {
        std::unique_ptr<EditorWorkbenchStore> workbench = std::move(found->second);
        workbenches_.erase(found);
        workbench->closeWorkbench();
        // The adapter holds a bare pointer to the workbench, so it must go first. Keeping it would
        // also let a new workbench at the same address pass for the old one in `activeWorkbench`.
        if (activeAdapter_ && activeAdapter_->store() == workbench.get())
            activeAdapter_.reset();
        workbench.reset();
        followActiveEditor();
    }
    pendingWindowStates_.remove(areaID);
}

// Never makes a workbench. The adapter belongs to the store and is reused while the active
// workbench stays the same; a pointer returned earlier is dead once a call finds another
// workbench, or the workbench is removed or reset.
KavrelloEditorWorkbenchInterface* KavrelloEditorStore::activeWorkbench()
{
    const auto area = activeAreaID();
    EditorWorkbenchStore* workbench = area ? existingWorkbench(*area) : nullptr;
    if (!workbench)
        return nullptr;
    if (!activeAdapter_ || activeAdapter_->store() != workbench)
        activeAdapter_ = std::make_unique<KavrelloEditorWorkbench>(workbench);
    return activeAdapter_.get();
}

// Works on a copy, so the live workbench keeps its comparison tabs and its unsaved marks.
EditorDomain::EditorWindowState KavrelloEditorStore::persistableWindowState(const EditorDomain::EditorWindowState& state)
{
    EditorDomain::EditorWindowState result = state;
    for (auto& group : result.groups) {
        std::vector<EditorDomain::EditorTab> kept;
        for (EditorDomain::EditorTab tab : group.tabs) {
            if (tab.bufferID.scheme() == EditorWorkbenchStore::comparisonScheme)
                continue;
            tab.isDirtySnapshot = false;
            kept.push_back(tab);
        }
        if (kept.size() != group.tabs.size()) {
            // Looks into `kept` by reference, so `kept` may be moved into the group only after the
            // last use of this test.
            const auto isKept = [&kept](const QUuid& id) {
                return std::any_of(kept.cbegin(), kept.cend(), [&id](const EditorDomain::EditorTab& tab) { return tab.id == id; });
            };
            // The active tab must be one of the tabs left. With tabs A, B and C where B is an
            // active comparison, C becomes active, being the last one kept; a group of comparisons
            // alone ends up with no active tab.
            if (group.activeTabID && !isKept(*group.activeTabID))
                group.activeTabID = kept.empty() ? std::nullopt : std::optional(kept.back().id);
            std::erase_if(group.mruTabIDs, [&isKept](const QUuid& id) { return !isKept(id); });
        }
        group.tabs = std::move(kept);
    }
    for (auto it = result.viewStates.begin(); it != result.viewStates.end();) {
        if (it.key().scheme() == EditorWorkbenchStore::comparisonScheme)
            it = result.viewStates.erase(it);
        else
            ++it;
    }
    return result;
}

// Areas not opened since the restore still have their state in the pending table. Including them
// keeps their tabs from being lost at the next session save; where both exist, the live workbench
// wins.
KavrelloEditorStoreInterface::EditorWindowStates KavrelloEditorStore::editorWindowStates() const
{
    EditorWindowStates states;
    for (const auto& [area, workbench] : workbenches_)
        states.insert(area, EditorDomain::toJson(persistableWindowState(workbench->windowState())));
    for (auto it = pendingWindowStates_.cbegin(); it != pendingWindowStates_.cend(); ++it) {
        if (!states.contains(it.key()))
            states.insert(it.key(), EditorDomain::toJson(persistableWindowState(it.value())));
    }
    return states;
}

// Replaces every workbench by restored states. The order matters: the old workbenches leave the
// map and are closed, the pending states are filled, and only then are views told, since a view
// that answers by calling `workbench` consumes its pending state.
void KavrelloEditorStore::resetWorkbenches(const EditorWindowStates& states, const std::optional<QUuid>& activeAreaID)
{
    // The old workbenches live in this local until the function returns, so they outlast the
    // signals below and views can let go of them while they still exist.
    auto closing = std::move(workbenches_);
    workbenches_.clear();
    activeAdapter_.reset();
    for (auto& [area, workbench] : closing)
        workbench->closeWorkbench();
    pendingWindowStates_.clear();
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        auto decoded = EditorDomain::EditorWindowState::fromJson(it.value(), {});
        if (!decoded) {
            qCWarning(editorStoreLog) << "editor window state of area" << it.key() << "is unreadable; the area starts with no tabs";
            continue;
        }
        // A state from disk may break the layout's rules: repaired before any workbench takes it.
        pendingWindowStates_.insert(it.key(), EditorDomain::EditorLayoutService::repaired(*decoded));
    }
    // The map is still empty at this point, so no workbench is active until a listener or the last
    // lines here make one.
    setActiveAreaID(activeAreaID);
    // Views of the areas follow their new workbenches (made from the pending states).
    for (const auto& [area, workbench] : closing)
        Q_EMIT workbenchChanged(area);
    // Makes the active area's workbench even when no view asked for it. If a listener already did,
    // this only finds it.
    if (activeAreaID)
        workbench(*activeAreaID);
}

// Closes the workbenches but leaves them in the map, so their areas can still be looked up
// afterwards.
void KavrelloEditorStore::closeAllWorkbenches()
{
    for (const auto& [area, workbench] : workbenches_)
        workbench->closeWorkbench();
}

void KavrelloEditorStore::waitForWrites()
{
    saver_.waitForIdle();
}

void KavrelloEditorStore::openFilesWithKeptAsideText(const QUuid& areaID)
{
    QStringList opened;
    for (const EditorWorkbench::EditorKeptAsideCopies::Copy& copy : EditorWorkbench::EditorKeptAsideCopies::all()) {
        // The file shows the copy's banner; a file gone since shows the copy itself, which is then
        // offered no more.
        const bool fileIsThere = QFileInfo(copy.file).isFile();
        // The file holds the copy's text (its last save landed): nothing is left to offer.
        if (fileIsThere && EditorWorkbench::EditorKeptAsideCopies::dropIfOnDisk(copy.file, copy.copy))
            continue;
        // Two copies of the same existing file lead to one path, which is opened once by the check
        // below.
        const QString shown = fileIsThere ? copy.file : copy.copy;
        if (!fileIsThere)
            EditorWorkbench::EditorKeptAsideCopies::forget(copy.copy);
        if (opened.contains(shown))
            continue;
        opened.append(shown);
        // Reached only when there is something to show, so an area with no copies to offer keeps
        // its editor as it was.
        if (hooks().editorVisibilitySetter)
            hooks().editorVisibilitySetter(areaID, true);
        workbench(areaID).openFile(QUrl::fromLocalFile(shown), std::nullopt, false);
    }
    if (!opened.isEmpty() && hooks().scheduleSessionSave)
        hooks().scheduleSessionSave();
}

std::vector<EditorWorkbenchStore*> KavrelloEditorStore::workbenchesOf(const std::optional<QUuid>& areaID) const
{
    std::vector<EditorWorkbenchStore*> found;
    for (const auto& [area, workbench] : workbenches_) {
        if (!areaID || area == *areaID)
            found.push_back(workbench.get());
    }
    return found;
}

// A file open in several areas is listed once by its URL, so the user is asked about it a single
// time. The answer still reaches each copy, because `prepareToClose` resolves the URLs in all the
// workbenches concerned.
QList<EditorWorkbench::EditorUnsavedFile> KavrelloEditorStore::unsavedFilesNeedingAnswer(const std::optional<QUuid>& areaID) const
{
    QList<EditorWorkbench::EditorUnsavedFile> files;
    for (const EditorWorkbenchStore* workbench : workbenchesOf(areaID)) {
        for (const EditorWorkbench::EditorUnsavedFile& file : workbench->unsavedFilesNeedingAnswer()) {
            const bool listed = std::any_of(files.cbegin(), files.cend(), [&file](const auto& each) { return each.url == file.url; });
            if (!listed)
                files.append(file);
        }
    }
    return files;
}

// Reports true to `done` only once no file needs an answer after everything was saved. Otherwise
// it asks, applies the answer and starts over. Example: no file needs an answer at first, but the
// write of one fails; the second look finds it, the user is asked, and the next round decides
// again.
void KavrelloEditorStore::prepareToClose(const std::optional<QUuid>& areaID, UnsavedEditsAsker ask, std::function<void(bool)> done)
{
    QList<EditorWorkbench::EditorUnsavedFile> files = unsavedFilesNeedingAnswer(areaID);
    if (files.isEmpty()) {
        // Written now, and waited for: a write that fails is asked about while the user is here.
        for (EditorWorkbenchStore* workbench : workbenchesOf(areaID))
            workbench->saveAllAndWait();
        files = unsavedFilesNeedingAnswer(areaID);
        if (files.isEmpty()) {
            done(true);
            return;
        }
    }
    // With nobody to ask, the close is refused rather than the text dropped.
    if (!ask) {
        done(false);
        return;
    }
    const QPointer<KavrelloEditorStore> self(this);
    // The answer may come later, so everything is captured by value and the store through a
    // guarded pointer. If the store is gone by then, the result is false, as for a cancel.
    ask(files, [self, areaID, ask, done, files](EditorWorkbench::EditorCloseAnswer answer) {
        if (!self || answer == EditorWorkbench::EditorCloseAnswer::cancel) {
            done(false);
            return;
        }
        QList<QUrl> urls;
        for (const auto& file : files)
            urls.append(file.url);
        // The workbenches are gathered afresh, since some may have been made or removed while the
        // question was open.
        for (EditorWorkbenchStore* workbench : self->workbenchesOf(areaID))
            workbench->resolveUnsavedFiles(urls, answer);
        // Starting over covers files that were edited, or whose saving failed, since the list was
        // made.
        self->prepareToClose(areaID, ask, done);
    });
}

// Does nothing without an active area. The workbench is made here if the area has none, and the
// keyboard is handed over after the operation, when the tab it opened or split is in place.
template <typename Operation>
void KavrelloEditorStore::withActiveWorkbench(Operation operation, bool takesKeyboard)
{
    const auto area = activeAreaID();
    if (!area)
        return;
    if (hooks().editorVisibilitySetter)
        hooks().editorVisibilitySetter(*area, true);
    operation(workbench(*area));
    if (takesKeyboard && hooks().focusActivator)
        hooks().focusActivator();
    if (hooks().scheduleSessionSave)
        hooks().scheduleSessionSave();
}

void KavrelloEditorStore::openFileInActiveArea(const QUrl& file, const std::optional<KavrelloOrderedTextRange>& selection, bool userInitiated)
{
    std::optional<EditorDomain::EditorRange> range;
    if (selection)
        range = EditorDomain::EditorRange(selection->startLine, selection->startColumn, selection->endLine, selection->endColumn);
    withActiveWorkbench([&](EditorWorkbenchStore& workbench) { workbench.openFile(file, range, userInitiated); });
}

// Handles virtual document targets only; a location of another kind is ignored. The keyboard moves
// to the editor only when the document could be opened.
void KavrelloEditorStore::open(const NavigationHistoryDomain::NavigationLocation& location)
{
    const auto* target = location.target.as<NavigationHistoryDomain::NavigationTarget::VirtualDocument>();
    const auto area = activeAreaID();
    if (!target || !area)
        return;
    if (hooks().editorVisibilitySetter)
        hooks().editorVisibilitySetter(*area, true);
    // A place reopened from the history: cached, not recorded again.
    if (workbench(*area).open(target->uri, false) && hooks().focusActivator)
        hooks().focusActivator();
}

bool KavrelloEditorStore::openComparison(const EditorDomain::EditorComparisonDocument& document, bool takesKeyboard)
{
    withActiveWorkbench([&](EditorWorkbenchStore& workbench) { workbench.openComparison(document, true); }, takesKeyboard);
    return true;
}

bool KavrelloEditorStore::openComparisonBundle(const EditorDomain::EditorComparisonBundle& bundle, bool takesKeyboard)
{
    withActiveWorkbench([&](EditorWorkbenchStore& workbench) { workbench.openComparisonBundle(bundle, true); }, takesKeyboard);
    return true;
}

bool KavrelloEditorStore::refreshComparison(const EditorDomain::EditorComparisonDocument& document)
{
    bool kept = false;
    // The call stands before `|| kept` so that it runs for every workbench. The other way round,
    // the first success would skip the rest and leave their tabs stale.
    for (const auto& [area, workbench] : workbenches_)
        kept = workbench->refreshComparison(document) || kept;
    return kept;
}

bool KavrelloEditorStore::refreshComparisonBundle(const EditorDomain::EditorComparisonBundle& bundle)
{
    bool kept = false;
    // As for a single comparison, the call comes first so that no workbench is skipped.
    for (const auto& [area, workbench] : workbenches_)
        kept = workbench->refreshComparisonBundle(bundle) || kept;
    return kept;
}

void KavrelloEditorStore::setComparisonBundleReloader(const QString& bundleID, std::function<void()> reload)
{
    // A second registration under the same id replaces the first, so Reload runs the latest one.
    bundleReloaders_.insert(bundleID, std::move(reload));
}

std::optional<WorkspaceIndexingDomain::WorkspaceIndexCollectionSnapshot> KavrelloEditorStore::indexSnapshot() const
{
    // An index without snapshots is reported as none, so callers need not tell an empty collection
    // from a missing one.
    if (indexing_->state().snapshot.snapshots.isEmpty())
        return std::nullopt;
    return indexing_->state().snapshot;
}

EditorWorkbench::EditorWorkbenchDiagnosticSnapshot KavrelloEditorStore::diagnosticSnapshot() const
{
    const auto area = activeAreaID();
    const EditorWorkbenchStore* current = area ? existingWorkbench(*area) : nullptr;
    return current ? current->diagnosticSnapshot() : EditorWorkbench::EditorWorkbenchDiagnosticSnapshot::empty();
}

// The first observer switches the watching on, and is called at once because `followActiveEditor`
// ends by emitting the signal just connected. Later observers hear from the next change on.
void KavrelloEditorStore::observeChanges(QObject* context, std::function<void()> changed)
{
    QObject::connect(this, &KavrelloEditorStore::editorStateChanged, context, std::move(changed));
    if (!observed_) {
        observed_ = true;
        followActiveEditor();
    }
}

void KavrelloEditorStore::setActiveAreaID(const std::optional<QUuid>& id)
{
    // The base class takes the id first, because `followActiveEditor` reads it back through
    // `activeAreaID`.
    KavrelloEditorStoreInterface::setActiveAreaID(id);
    followActiveEditor();
}

// Both the slot for the workbench's signals and the way to re-aim the watch: it reconnects only
// where the workbench or the editor differs from the one watched, but emits on every call, since
// the signal that led here is itself a change.
void KavrelloEditorStore::followActiveEditor()
{
    // Only interface-test launches observe: an ordinary launch pays nothing per keystroke.
    if (!observed_)
        return;
    const auto area = activeAreaID();
    EditorWorkbenchStore* workbench = area ? existingWorkbench(*area) : nullptr;
    // A workbench that went away reads null here, so one made at its address is watched anew.
    if (workbench != watchedWorkbench_.data()) {
        for (const QMetaObject::Connection& connection : std::as_const(workbenchConnections_))
            QObject::disconnect(connection);
        workbenchConnections_.clear();
        watchedWorkbench_ = workbench;
        if (workbench) {
            // Each signal runs the whole function again, because a tab switch or a newly created
            // editor can change which editor has to be watched.
            const auto follow = [this] { followActiveEditor(); };
            workbenchConnections_ = {
                QObject::connect(workbench, &EditorWorkbenchStore::windowStateChanged, this, follow),
                QObject::connect(workbench, &EditorWorkbenchStore::documentStateChanged, this, follow),
                QObject::connect(workbench, &EditorWorkbenchStore::comparisonBundlesChanged, this, follow),
                QObject::connect(workbench, &EditorWorkbenchStore::appearanceChanged, this, follow),
                QObject::connect(workbench, &EditorWorkbenchStore::editorCreated, this, follow),
            };
        }
    }
    const auto tab = workbench ? workbench->activeTab() : std::nullopt;
    // Only an editor that already exists is watched, so observing does not create one. When it is
    // created later, `editorCreated` leads back here.
    EditorUI::EditorCoordinator* editor = tab ? workbench->existingCoordinator(tab->bufferID) : nullptr;
    if (editor != watchedEditor_.data()) {
        QObject::disconnect(editorConnection_);
        watchedEditor_ = editor;
        // Text, completion, references and definitions all change through the editor alone.
        if (editor)
            editorConnection_ = QObject::connect(editor, &EditorUI::EditorCoordinator::changed, this, &KavrelloEditorStore::editorStateChanged);
    }
    Q_EMIT editorStateChanged();
}

void KavrelloEditorStore::splitEditorRight()
{
    withActiveWorkbench([](EditorWorkbenchStore& workbench) { workbench.splitRight(); });
}

void KavrelloEditorStore::splitEditorDown()
{
    withActiveWorkbench([](EditorWorkbenchStore& workbench) { workbench.splitDown(); });
}

// Uses the existing workbench only; without one, or without an active tab, nothing is recorded.
void KavrelloEditorStore::recordActiveEditorLocation()
{
    const auto area = activeAreaID();
    EditorWorkbenchStore* current = area ? existingWorkbench(*area) : nullptr;
    const auto tab = current ? current->activeTab() : std::nullopt;
    if (!tab)
        return;
    current->coordinator(*tab);
    if (hooks().navigationRecorder)
        hooks().navigationRecorder(current->navigationLocation(*tab), *area);
}

// The settings observer and direct callers both come through here. The field is changed before the
// setting is written, so the observer's repeated call sees an equal value and stops.
void KavrelloEditorStore::setEditorThemeSelection(const QString& rawValue)
{
    if (rawValue == themeSelectionRaw_)
        return;
    themeSelectionRaw_ = rawValue;
    const auto selection = EditorEngine::EditorThemeSelection::fromRawValue(rawValue);
    if (const auto* mode = std::get_if<EditorEngine::EditorThemeMode>(&selection.value))
        themeMode_ = *mode;
    (void)settings().setString(QString::fromLatin1(Settings::SettingsKeys::editorTheme.name), rawValue);
    for (const auto& [area, workbench] : workbenches_)
        workbench->setEditorThemeSelection(rawValue);
}

// Guarded in the same way as the theme: the new mode is stored before the write, so the observer's
// call back ends at the comparison.
void KavrelloEditorStore::setEditorLineLayoutMode(EditorEngine::EditorLineLayoutMode mode)
{
    if (mode == lineLayoutMode_)
        return;
    lineLayoutMode_ = mode;
    (void)settings().setString(QString::fromLatin1(Settings::SettingsKeys::editorLineLayoutMode.name), DomainCoding::rawValue(mode));
    for (const auto& [area, workbench] : workbenches_)
        workbench->setEditorLineLayoutMode(mode);
}

} // namespace Kavrello
