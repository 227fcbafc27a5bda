/*
 * Ties one window's stores together: it builds the workspace, terminal and focus stores and links
 * them with the editor store, the agents navigator and the palette through callbacks and a shared
 * event bus. Terminal reports come back as commands through perform, while bus events go through
 * handleEvent, which keeps workbenches, indexing and focus in step with the workspaces. The last
 * state reported for each pane's agent is kept here, and the sets of working and waiting areas are
 * derived from it. Construction order matters, because callbacks and events rely on stores made
 * before them, and the destructor cuts the links that could still reach a dying store.
 */
#include "Kavrello/Store/KavrelloStore.h"

#include "EditorUI/Themes/EditorFontSettings.h"
#include "Settings/SettingsStore.h"
#include "Settings/Telemetry.h"
#include "TerminalDomain/StandardizedUrl.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>

namespace Kavrello {

namespace {

using namespace TerminalDomain;
using C = KavrelloCommand;
using E = KavrelloInternalEvent;
using AgentLifecycleDomain::AgentRunState;

// Seconds since the first call, not since a fixed date, so only differences between two readings
// mean something. The clock starts once, in the static's initialiser, and is not moved by changes
// to the system time.
double monotonicSeconds()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return double(clock.nsecsElapsed()) / 1e9;
}

// The layout tree gives the panes in its own order; without a tree the keys of the pane collection
// stand in, so panes are still reported.
QList<TerminalPaneID> paneOrder(const TerminalLayoutState& layout)
{
    return layout.root ? layout.root->paneIDs() : layout.panes.keys();
}

// QString::number ignores the user's locale, so 0.5 with three decimals is "0.500" everywhere and
// never has a decimal comma.
QString ratioText(double ratio, int decimals)
{
    return QString::number(ratio, 'f', decimals);
}

} // namespace

namespace {

// What the key bindings read and do through the store; nothing once the store is gone.
class KeyBindingStore final : public KavrelloStoreInterface, public TerminalProcessesInterface {
public:
    explicit KeyBindingStore(KavrelloStore& store)
        : store_(&store)
    {
    }

    KavrelloWorkspaceStoreInterface* workspaceStore() override { return store_ ? &store_->workspaceStore() : nullptr; }
    // Returns this object and not the store's registry, so the bindings' special keys pass through
    // handleSpecialKey below, which tests that the store is still there.
    TerminalProcessesInterface* terminalProcesses() override { return store_ ? this : nullptr; }
    bool handleSpecialKey(const QKeyEvent& event, const TerminalDomain::TerminalPaneID& pane) override
    {
        return store_ && store_->terminalProcesses().handleSpecialKey(event, pane);
    }
    bool isShortcutsCheatSheetPresented() const override { return store_ && store_->isShortcutsCheatSheetPresented(); }
    bool isFocusTargetAvailable(const KavrelloFocusTarget& target) const override
    {
        return store_ && store_->isFocusTargetAvailable(target);
    }
    void activateWorkspaceArea(const QUuid& areaID) override
    {
        if (store_)
            store_->activateWorkspaceArea(areaID);
    }
    std::optional<KavrelloWorkspacePreferredFocus> restorableFocus(const QUuid& areaID) const override
    {
        return store_ ? store_->preferredFocus(areaID) : std::nullopt;
    }
    void reconcileFocus(const QString& callsite) override
    {
        if (store_)
            store_->reconcileFocus(callsite);
    }

private:
    QPointer<KavrelloStore> store_;
};

} // namespace

// Makes the workspace store first, since restoring the session decides which areas exist, then the
// focus store, and connects the editor hooks and terminal callbacks after that. Events published
// on the way wait in the subscription until consume near the end, when the stores that handleEvent
// uses are in place.
KavrelloStore::KavrelloStore(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , internalEventBus_(KavrelloInternalEventBus::create())
    , commandPaletteStore_(std::move(dependencies.commandPaletteStore))
    , cwdURL_(dependencies.cwdURL)
    , terminalProcesses_(std::make_unique<Terminal::TerminalProcesses>(std::move(dependencies.shell)))
    // Subscribed before the stores that publish while they are made exist, so nothing is lost.
    , subscription_(internalEventBus_->subscribe())
    , timers_(dependencies.timers ? dependencies.timers : AppMessaging::KavrelloTimerSource::eventLoop())
    , editorStore_(dependencies.editorStore ? std::move(dependencies.editorStore) : std::make_shared<KavrelloEditorStoreInterface>())
    , navigator_(std::move(dependencies.navigator))
    , navigatorFactory_(std::move(dependencies.navigatorFactory))
    , pluginInstaller_(dependencies.pluginInstaller ? std::move(dependencies.pluginInstaller)
                                                    : std::make_shared<ClaudePluginInstallerInterface>())
    , diagnostics_(std::move(dependencies.diagnostics))
    , toasts_(std::move(dependencies.toasts))
    , settings_(dependencies.settings)
    , editorFontSettings_(dependencies.editorFontSettings)
    , homeDirectory_(dependencies.homeDirectory.isEmpty() ? QDir::homePath() : dependencies.homeDirectory)
    , uptime_(dependencies.uptime ? std::move(dependencies.uptime) : std::function<double()>(monotonicSeconds))
    , focusCoordinator_(std::move(dependencies.focusCoordinator))
{
    // Done before the session is restored and focus is requested, so the terminal registry has its
    // settings by then.
    if (settings_)
        terminalProcesses_->setSettings(*settings_);
    flashClearTimer_ = timers_->makeTimer();
    indexingRetryTimer_ = timers_->makeTimer();
    caretRetryTimer_ = timers_->makeTimer();

    // The editor store and the focus coordinator are shared and may outlive this store, so the
    // callbacks they hold reach it through a QPointer and test it on each call.
    const QPointer<KavrelloStore> self(this);
    // Held weakly, so the workspace store's callbacks do not keep the editor store alive. Without
    // an editor store the window states read as empty, and applying them does nothing.
    const std::weak_ptr<KavrelloEditorStoreInterface> editor = editorStore_;

    KavrelloWorkspaceStore::Dependencies workspace;
    workspace.cwdURL = dependencies.cwdURL;
    workspace.eventBus = internalEventBus_;
    workspace.sessionID = dependencies.sessionID;
    workspace.editorWindowStateProvider = [editor] {
        const auto store = editor.lock();
        return store ? store->editorWindowStates() : KavrelloWorkspaceStore::EditorWindowStates {};
    };
    workspace.editorWindowStateApplier = [editor](const KavrelloWorkspaceStore::EditorWindowStates& states) {
        if (const auto store = editor.lock())
            store->resetWorkbenches(states, std::nullopt);
    };
    // Holds the registry, the bus and the log, not the store: a pane closed for good ends its shell.
    workspace.terminalReleaseCloser = [processes = QPointer<Terminal::TerminalProcesses>(terminalProcesses_.get()),
                                          bus = std::weak_ptr<KavrelloInternalEventBus>(internalEventBus_),
                                          diagnostics = diagnostics_](const TerminalPaneID& pane) {
        // Queued, so the shell is ended from the event loop and not in the middle of the workspace
        // store's own call. The registry may be gone by then, hence the test inside.
        QMetaObject::invokeMethod(
            processes.data(),
            [processes, bus, diagnostics, pane] {
                if (!processes)
                    return;
                const QList<TerminalPaneID> live = processes->paneIDs();
                // pruneTerminals is told what to keep, so closing one pane means naming all the
                // others: with a, b and c live, closing b keeps a and c. The live panes are read
                // when the job runs, so panes opened after the request are kept too.
                QSet<TerminalPaneID> keeping(live.cbegin(), live.cend());
                keeping.remove(pane);
                processes->pruneTerminals(keeping);
                if (diagnostics)
                    diagnostics->record(KavrelloDiagEvent::PtyRelease { pane, QStringLiteral("paneClosed"), processes->viewCount() });
                if (const auto events = bus.lock())
                    events->publish(E::SessionPersistenceTickleRequested {});
            },
            Qt::QueuedConnection);
    };
    workspace.timers = timers_;
    workspace.persistence = std::move(dependencies.persistence);
    workspace.isControlHeld = std::move(dependencies.isControlHeld);
    workspace.replacesLastWorkspace = dependencies.replacesLastWorkspace;
    // The workspace store is the store's own: it never outlives `this`.
    workspace.telemetry = [this](const QString& event, const QVariantMap& properties) {
        Settings::captureTelemetryEvent(event, properties, settings());
    };
    workspaceStore_ = std::make_unique<KavrelloWorkspaceStore>(std::move(workspace));
    const std::optional<KavrelloSessionSnapshot> restored = dependencies.restoresSession ? workspaceStore_->restoreSession() : std::nullopt;
    // Without a restored session the window starts with one new area.
    if (!restored)
        workspaceStore_->createWorkspaceArea();
    for (const KavrelloWorkspaceArea& area : restored ? restored->workspaceAreas : QList<KavrelloWorkspaceArea> {}) {
        // Remembered so that workspaceNavigator can hand over the titles of these areas when the
        // navigator is made later.
        restoredAreas_.insert(area.id);
        for (const TerminalDomain::TerminalPane& pane : area.terminalLayout.panes) {
            // The agent kind is read without a test of its own, so restoredPaneSession must give a
            // session only for a pane that has a kind.
            if (const auto session = restoredPaneSession(pane))
                resumedSessions_.insert(pane.id, { agentKindFromProcessName(*pane.agentKind), *session });
        }
    }
    // Titles the user typed are kept with the session; until the navigator exists, those restored.
    workspaceStore_->setManualTitleProvider([self] {
        QSet<QUuid> manual;
        if (!self)
            return manual;
        // Looks at the member and does not call workspaceNavigator(), which would create the
        // navigator just to answer this. Once it exists, its own list replaces the flags kept on
        // the areas.
        if (self->navigator_)
            return self->navigator_->manualTitleAreaIDs();
        for (const KavrelloWorkspaceArea& area : self->workspaceStore_->workspaceAreas()) {
            if (area.isTitleManual)
                manual.insert(area.id);
        }
        return manual;
    });

    KavrelloEditorStoreInterface::Hooks hooks;
    hooks.searchRootsForActiveArea = [self]() -> QList<QUrl> {
        if (!self || !self->workspaceStore_->activeWorkspaceArea())
            return {};
        return KavrelloWorkspaceStore::roots(*self->workspaceStore_->activeWorkspaceArea());
    };
    hooks.workspaceRoots = [self](const QUuid& areaID) -> QList<QUrl> { return self ? self->workspaceStore_->roots(areaID) : QList<QUrl>(); };
    hooks.editorVisibilitySetter = [self](const QUuid&, bool visible) {
        if (self)
            self->editorVisibilityChanged(visible);
    };
    hooks.scheduleSessionSave = [self] {
        if (!self)
            return;
        self->workspaceStore_->scheduleSessionSave();
        self->internalEventBus_->publish(E::SessionPersistenceTickleRequested {});
    };
    hooks.navigationRecorder = [self](const NavigationHistoryDomain::NavigationLocation& location, const QUuid& area) {
        if (self)
            self->workspaceStore_->recordNavigationVisit(location, area);
    };
    hooks.focusActivator = [self] {
        // The hooks are put together before the focus store is made, so its pointer is tested here
        // as well.
        if (self && self->focusStore_)
            self->focusStore_->requestFocus(KavrelloFocusTarget::editorPanel());
    };
    hooks.textFocusAdoptedHandler = [self] {
        if (self && self->focusStore_)
            self->focusStore_->adoptExternalEditorFocus();
    };

    // Called directly, because bus events are not handled before consume below: the editor store
    // gets its active area and workbench now.
    editorSync();

    KavrelloFocusStore::Callbacks focus;
    focus.terminalActivate = [self](const TerminalPaneID& pane, bool) {
        if (self)
            self->terminalProcesses_->focusTerminal(pane);
    };
    focus.terminalCancelActivation = [](const TerminalPaneID&) { };
    focus.editorCaretActivate = [self] {
        if (self)
            self->activateEditorCaret(false);
    };
    focus.terminalFocusLayoutApply = [self](const TerminalPaneID& pane) {
        if (self)
            self->workspaceStore_->applyTerminalLayoutCommand(TerminalLayoutCommand::FocusPane { pane });
    };
    focus.commandPaletteFieldClaim = [self] {
        if (!self || !self->commandPaletteStore_)
            return;
        // The claim is dropped and raised again on a later turn of the event loop, so that a flag
        // that was already true still goes from false to true. Both steps test the palette store,
        // which may disappear in between.
        self->commandPaletteStore_->setShouldClaimFieldFocus(false);
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self && self->commandPaletteStore_)
                    self->commandPaletteStore_->setShouldClaimFieldFocus(true);
            },
            Qt::QueuedConnection);
    };
    focusStore_ = std::make_unique<KavrelloFocusStore>(focusCoordinator_, std::move(dependencies.focusRegistry), internalEventBus_,
        diagnostics_, std::move(focus));
    // The coordinator calls these effects for as long as it lives, which can be longer than this
    // store; the destructor replaces them with empty ones.
    focusCoordinator_->setEffects(focusStore_->makeCoordinatorEffects([self](const KavrelloFocusTarget& target) {
        if (self)
            self->onFocusRecorded(target);
    }));
    focusStore_->startBusSubscription();
    editorStore_->connect(std::move(hooks));

    // Terminal reports become window commands, as the window sends them.
    terminalProcesses_->callbacks.titleChanged = [this](const TerminalPaneID& pane, const QString& title) {
        perform(C::TerminalTitleChanged { pane, title });
    };
    terminalProcesses_->callbacks.workingDirectoryChanged = [this](const TerminalPaneID& pane, const QUrl& folder) {
        perform(C::TerminalWorkingDirectoryChanged { pane, folder });
    };
    // The exit code is dropped: the command carries only the pane.
    terminalProcesses_->callbacks.exited = [this](const TerminalPaneID& pane, std::optional<int>) { perform(C::TerminalExited { pane }); };

    // The focused pane's caret draws as focused; memory pressure spares that pane.
    const auto followCaretFocus = [this] {
        const auto& target = focusCoordinator_->focusedTarget();
        const TerminalPaneID* pane = target ? target->paneID() : nullptr;
        terminalProcesses_->setCaretFocusedPane(pane ? std::optional(*pane) : std::nullopt);
    };
    connect(focusCoordinator_.get(), &KavrelloFocusCoordinator::focusedTargetChanged, this, followCaretFocus);
    // The signal reports only later changes, so the present focus is applied once by hand. A
    // target that is not a pane clears the caret's pane.
    followCaretFocus();

    if (const auto pane = focusedPane())
        requestTerminalFocus(*pane);
    rebuildFocusNavigationMap();
    subscription_.consume(this, [this](const KavrelloInternalEvent& event) { handleEvent(event); });

    keyBindingStore_ = std::make_shared<KeyBindingStore>(*this);
    makeClaudePluginOffer();

    // The filter sees the events of the whole application. The flag records that it was installed,
    // so the destructor removes only a filter that this store put there.
    if (dependencies.installsClickMonitor && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        clickMonitorInstalled_ = true;
    }
}

// Makes the navigator on first use, even for const callers: the factory is asked first, and if
// there is none or it gives nothing, the base that knows no agents is used, so the reference is
// always valid. A navigator passed in with the dependencies skips this block, including the
// handing over of titles.
KavrelloAgentsNavigatorInterface& KavrelloStore::workspaceNavigator() const
{
    if (!navigator_) {
        if (navigatorFactory_)
            navigator_ = navigatorFactory_(const_cast<KavrelloStore&>(*this));
        if (!navigator_)
            navigator_ = std::make_shared<KavrelloAgentsNavigatorInterface>();
        if (workspaceStore_) {
            for (const KavrelloWorkspaceArea& area : workspaceStore_->workspaceAreas()) {
                // Areas from the session are passed on with their flag, so a restored automatic
                // title arrives as false and a typed one as true. A new area with an automatic
                // title is left out.
                if (restoredAreas_.contains(area.id) || area.isTitleManual)
                    navigator_->restoreTitle(area.id, area.isTitleManual);
            }
        }
    }
    return *navigator_;
}

KavrelloStore::~KavrelloStore()
{
    if (clickMonitorInstalled_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    // The views report to a store that is going away: cut them off first.
    terminalProcesses_->callbacks = {};
    // The coordinator outlives the store in the root context: its effects must not reach it.
    focusCoordinator_->setEffects({});
}


Settings::SettingsStore& KavrelloStore::settings() const
{
    // Settings given with the dependencies win over the shared ones, which lets a window run on
    // settings of its own. The font settings below follow the same rule.
    return settings_ ? *settings_ : Settings::SettingsStore::standard();
}

EditorUI::EditorFontSettings& KavrelloStore::editorFontSettings() const
{
    return editorFontSettings_ ? *editorFontSettings_ : EditorUI::EditorFontSettings::shared();
}

void KavrelloStore::record(const KavrelloDiagEvent& event) const
{
    if (diagnostics_)
        diagnostics_->record(event);
}

double KavrelloStore::uptime() const
{
    return uptime_();
}

// Like the three setters below, it returns early when the value is the same, so the signal stands
// for a real change. The value is stored before the signal, and listeners therefore read the new
// one.
void KavrelloStore::setShortcutsCheatSheetPresented(bool presented)
{
    if (isShortcutsCheatSheetPresented_ == presented)
        return;
    isShortcutsCheatSheetPresented_ = presented;
    Q_EMIT shortcutsCheatSheetPresentedChanged();
}

void KavrelloStore::setPendingTerminalClose(const std::optional<PendingTerminalClose>& pending)
{
    if (pendingTerminalClose_ == pending)
        return;
    pendingTerminalClose_ = pending;
    Q_EMIT pendingTerminalCloseChanged();
}

void KavrelloStore::setFlashingTerminalPaneID(const std::optional<TerminalPaneID>& pane)
{
    if (flashingTerminalPaneID_ == pane)
        return;
    flashingTerminalPaneID_ = pane;
    Q_EMIT flashingTerminalPaneIDChanged();
}

void KavrelloStore::setClaudePluginInstall(const std::optional<ClaudePluginInstallState>& state)
{
    if (claudePluginInstall_ == state)
        return;
    claudePluginInstall_ = state;
    Q_EMIT claudePluginInstallChanged();
}

// Empty in two cases: no area is active, or the active area's layout has no focused pane.
std::optional<TerminalPaneID> KavrelloStore::focusedPane() const
{
    const KavrelloWorkspaceArea* area = workspaceStore_->activeWorkspaceArea();
    return area ? area->terminalLayout.focusedPaneID : std::nullopt;
}

// Passes on an empty active area too, which clears the editor's. With an area, its workbench is
// made sure of afterwards, so that later calls such as opening a file find one.
void KavrelloStore::editorSync()
{
    const std::optional<QUuid> active = workspaceStore_->activeWorkspaceAreaID();
    editorStore_->setActiveAreaID(active);
    if (active)
        editorStore_->ensureWorkbench(*active);
}

// An overlay decides alone: while another overlay is up the answer is false, even if the desired
// focus is the palette. The desired focus counts only without an overlay.
bool KavrelloStore::paletteHoldsFocus() const
{
    const auto& overlay = focusCoordinator_->overlay();
    if (overlay)
        return overlay->kind() == KavrelloFocusTarget::Kind::commandPalette;
    const auto& desired = focusCoordinator_->desiredFocus();
    return desired && desired->kind() == KavrelloFocusTarget::Kind::commandPalette;
}

// Cancels on a later turn of the event loop, and only while userDrivenIndexingPulse_ is zero. The
// counter is read twice, because it may change between this call and the queued step, and indexing
// must then go on.
void KavrelloStore::cancelIndexingAfterYield(const QString& reason)
{
    if (userDrivenIndexingPulse_ != 0)
        return;
    const QPointer<KavrelloStore> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, reason] {
            if (self && self->userDrivenIndexingPulse_ == 0)
                self->editorStore_->cancelIndexing(reason);
        },
        Qt::QueuedConnection);
}

void KavrelloStore::handleEvent(const KavrelloInternalEvent& event)
{
    ++handledEventCount_;
    // Read once before the event is handled, so what a branch does cannot change the decision
    // halfway. While the palette holds the focus, the editor's upkeep still runs but focus is not
    // moved away from the palette.
    const bool palette = paletteHoldsFocus();
    // Event types without a branch fall through and are only counted.
    std::visit(
        [&](const auto& each) {
            using T = std::decay_t<decltype(each)>;
            if constexpr (std::is_same_v<T, E::WorkspaceActivated>) {
                cancelIndexingAfterYield(QStringLiteral("workspace-activated"));
                if (!palette)
                    reconcileFocus(QStringLiteral("handleBusEvent.workspaceActivated"));
            } else if constexpr (std::is_same_v<T, E::WorkspaceClosed>) {
                // Cancelled at once, not through cancelIndexingAfterYield, so a non-zero pulse
                // does not spare it. Closing an area in the background leaves the editor's active
                // area as it is.
                editorStore_->cancelIndexing(QStringLiteral("workspace-closed"));
                editorStore_->removeWorkbench(each.id);
                if (editorStore_->activeAreaID() == std::optional(each.id))
                    editorStore_->setActiveAreaID(std::nullopt);
                if (!palette)
                    focusFallBack();
            } else if constexpr (std::is_same_v<T, E::WorkspaceTerminalLayoutChanged>) {
                if (!palette)
                    rebuildFocusNavigationMap();
            } else if constexpr (std::is_same_v<T, E::WorkspaceEditorVisibilityChanged>) {
                if (!each.visible && !palette)
                    focusFallBack();
            } else if constexpr (std::is_same_v<T, E::WorkspaceRootsChanged>) {
                // The shown workspace's folders are indexed once a burst of changes settles.
                if (editorStore_->activeAreaID() == std::optional(each.id))
                    editorStore_->updateIndexing({ KavrelloIndexingIntent::Kind::search, {}, each.roots }, true);
                cancelIndexingAfterYield(QStringLiteral("roots-changed-auto-cancel"));
            } else if constexpr (std::is_same_v<T, E::TerminalPaneClosed>) {
                editorStore_->cancelIndexing(QStringLiteral("terminal-closed"));
                if (!palette)
                    focusFallBack();
            } else if constexpr (std::is_same_v<T, E::SessionRestoreCompleted>) {
                // Also applied when no workspace is active, which clears the editor's active area.
                editorStore_->setActiveAreaID(each.activeWorkspaceID);
                if (each.activeWorkspaceID)
                    editorStore_->ensureWorkbench(*each.activeWorkspaceID);
            }
        },
        event.value);
}

// Focus goes back to an earlier target that is still available, and the layout then follows it.
// The event and the rebuilt navigation map come last, so both reflect the new focus. handleEvent
// has no branch for FocusTargetChanged, so publishing it does not lead back here.
void KavrelloStore::focusFallBack()
{
    focusCoordinator_->restorePreviousFocus([this](const KavrelloFocusTarget& target) { return isFocusTargetAvailable(target); });
    layoutFollowsFocusedPane();
    internalEventBus_->publish(E::FocusTargetChanged {});
    rebuildFocusNavigationMap();
}

// MARK: agent state

void KavrelloStore::agentLifecycleChanged(const TerminalPaneID& pane, const AgentRunState& state)
{
    // Read before the map is updated, since the comparison below needs the old state. Idle is
    // stored by removing the entry, so the map does not grow with panes whose agent has nothing to
    // report.
    const AgentRunState previous = lastLifecycleState_.value(pane, AgentRunState {});
    if (state.is<AgentRunState::Idle>())
        lastLifecycleState_.remove(pane);
    else
        lastLifecycleState_.insert(pane, state);
    // Only the step from busy to ended calls the hook: Working followed by Done calls it, and a
    // later Idle finds Done as the previous state and stays quiet.
    const bool wasBusy = previous.isNeedsYou() || previous.isWorking();
    const bool ended = state.is<AgentRunState::Done>() || state.is<AgentRunState::Idle>();
    if (wasBusy && ended && onPaneAgentFinished)
        onPaneAgentFinished(pane);
    workspaceNavigator().scheduleRefresh();
    Q_EMIT agentStatesChanged();
}

void KavrelloStore::forgetLifecycleStates(const QSet<TerminalPaneID>& panes)
{
    bool forgot = false;
    // The removal stands before the ||, because the other way round it would be skipped for the
    // remaining panes as soon as one had been forgotten.
    for (const TerminalPaneID& pane : panes)
        forgot = lastLifecycleState_.remove(pane) || forgot;
    if (forgot)
        Q_EMIT agentStatesChanged();
}

// One working pane is enough for an area to count. An area with several panes can be in this set
// and in awaitingInputAreaIDs at once.
QSet<QUuid> KavrelloStore::aiActiveAreaIDs() const
{
    QSet<QUuid> ids;
    for (const KavrelloWorkspaceArea& area : workspaceStore_->workspaceAreas()) {
        for (const TerminalPaneID& pane : paneOrder(area.terminalLayout)) {
            if (lastLifecycleState_.value(pane).isWorking()) {
                ids.insert(area.id);
                break;
            }
        }
    }
    return ids;
}

QSet<QUuid> KavrelloStore::awaitingInputAreaIDs() const
{
    QSet<QUuid> ids;
    for (const KavrelloWorkspaceArea& area : workspaceStore_->workspaceAreas()) {
        for (const TerminalPaneID& pane : paneOrder(area.terminalLayout)) {
            if (lastLifecycleState_.value(pane).isNeedsYou()) {
                ids.insert(area.id);
                break;
            }
        }
    }
    return ids;
}

// MARK: derived state

QList<KavrelloStore::NavigationMenuEntry> KavrelloStore::navigationMenuEntries() const
{
    const NavigationHistoryDomain::NavigationHistorySnapshot snapshot = workspaceStore_->activeNavigationSnapshot();
    QList<NavigationHistoryDomain::NavigationLocation> ordered;
    // The current place comes first, then the back stack from its end, then the forward stack in
    // its own order: back A, B with current C and forward D gives C, B, A, D.
    if (snapshot.current)
        ordered.append(*snapshot.current);
    for (auto it = snapshot.backStack.crbegin(); it != snapshot.backStack.crend(); ++it)
        ordered.append(*it);
    ordered.append(snapshot.forwardStack);
    QList<NavigationMenuEntry> entries;
    QSet<QString> taken;
    for (const auto& location : ordered) {
        // Repeats are skipped without using up a place, so the limit is 12 different locations.
        // The first occurrence is the one kept, and the current place, being first, is not lost to
        // an older visit.
        if (entries.size() == 12)
            break;
        if (taken.contains(location.id.rawValue))
            continue;
        taken.insert(location.id.rawValue);
        entries.append({ location.id.rawValue, location.title, snapshot.current && snapshot.current->id == location.id });
    }
    return entries;
}

QString KavrelloStore::terminalRatiosDescription() const
{
    const QMap<QString, double>& ratios = workspaceStore_->terminalSplitRatios();
    if (ratios.isEmpty())
        return QStringLiteral("none");
    QStringList parts;
    // The map iterates in key order, so the same ratios always give the same text, such as
    // "a=0.500;b=0.250".
    for (auto it = ratios.cbegin(); it != ratios.cend(); ++it)
        parts.append(it.key() + u'=' + ratioText(it.value(), 3));
    return parts.join(u';');
}

// Builds one line of name=value pairs in a fixed order, for example "focus=editorPanel editor=true
// focusedPane=none" in the middle. Interface-test drivers depend on this form, so names, order and
// the number of decimals must stay.
QString KavrelloStore::layoutDiagnosticsDescription() const
{
    const KavrelloWorkspaceArea* area = workspaceStore_->activeWorkspaceArea();
    if (!area)
        return QStringLiteral("none");
    QString focus = QStringLiteral("none");
    if (area->preferredFocus) {
        switch (area->preferredFocus->kind()) {
        case KavrelloWorkspacePreferredFocus::Kind::terminalPane:
            // The form interface-test drivers were written against.
            focus = QStringLiteral("terminalPane(TerminalDomain.TerminalPaneID(rawValue: \"%1\"))").arg(area->preferredFocus->paneID()->rawValue);
            break;
        case KavrelloWorkspacePreferredFocus::Kind::editorPanel:
            focus = QStringLiteral("editorPanel");
            break;
        case KavrelloWorkspacePreferredFocus::Kind::leftPanel:
            focus = QStringLiteral("leftPanel");
            break;
        case KavrelloWorkspacePreferredFocus::Kind::rightPanel:
            focus = QStringLiteral("rightPanel");
            break;
        }
    }
    QString panes = QStringLiteral("none");
    // Unlike paneOrder, this does not fall back to the pane collection: without a layout tree the
    // text is "none".
    if (area->terminalLayout.root) {
        QStringList ids;
        for (const TerminalPaneID& pane : area->terminalLayout.root->paneIDs())
            ids.append(pane.rawValue);
        panes = ids.join(u',');
    }
    const auto& focused = area->terminalLayout.focusedPaneID;
    return QStringList {
        QStringLiteral("workspace=") + area->title,
        QStringLiteral("focus=") + focus,
        QStringLiteral("editor=") + (area->isEditorAreaVisible ? QStringLiteral("true") : QStringLiteral("false")),
        QStringLiteral("focusedPane=") + (focused ? focused->rawValue : QStringLiteral("none")),
        QStringLiteral("panes=") + panes,
        QStringLiteral("main=") + ratioText(area->mainEditorTerminalSplitRatio, 3),
        QStringLiteral("terminalRatios=") + terminalRatiosDescription(),
    }
        .join(u' ');
}

// MARK: fixtures

void KavrelloStore::runFixture(const QString& name, const std::function<void()>& setUp, const std::function<void()>& extra, bool focusEditor)
{
    // Indexing is cancelled before the old workbenches go, and again further down, because the
    // set-up or the extra step may have started it anew. Both callbacks run before this method
    // returns, which is why the callers can capture their arguments by reference.
    editorStore_->cancelIndexing(name);
    editorStore_->resetWorkbenches({}, std::nullopt);
    setUp();
    // Has to stand between the set-up and the extra step: the set-up chooses the active area, and
    // opening files in the extra step needs that area's workbench.
    editorSync();
    if (extra)
        extra();
    if (!focusEditor) {
        if (const auto pane = focusedPane())
            requestTerminalFocus(*pane);
    }
    editorStore_->cancelIndexing(name);
    // Editor focus is requested last, after the extra step has opened the files. The terminal's
    // pane is focused only when the editor is not wanted.
    if (focusEditor)
        focusStore_->requestFocus(KavrelloFocusTarget::editorPanel());
    rebuildFocusNavigationMap();
}

void KavrelloStore::resetKeyboardNavigationFixture(const QUrl& root)
{
    runFixture(QStringLiteral("keyboard-fixture-reset"), [&] { workspaceStore_->prepareKeyboardNavigationFixture(root); }, {}, false);
}

void KavrelloStore::resetGitDiffFixture(const QUrl& root)
{
    runFixture(QStringLiteral("git-diff-fixture-reset"), [&] { workspaceStore_->prepareGitDiffFixture(root); }, {}, false);
}

void KavrelloStore::resetTerminalBlocksFixture(const QUrl& root)
{
    runFixture(QStringLiteral("terminal-blocks-fixture-reset"), [&] { workspaceStore_->prepareTerminalBlocksFixture(root); }, {}, false);
}

void KavrelloStore::resetRealProjectFixture(const QUrl& root, ShellDomain::ShellThemeMode theme)
{
    runFixture(
        QStringLiteral("real-project-fixture-reset"), [&] { workspaceStore_->prepareRealProject(root, theme); },
        [&] { editorStore_->setEditorThemeSelection(QStringLiteral("system")); }, false);
}

void KavrelloStore::resetEditorPerformanceFixture(const QUrl& root, const QList<QUrl>& filesToOpen, ShellDomain::ShellThemeMode theme)
{
    runFixture(
        QStringLiteral("editor-performance-fixture"), [&] { workspaceStore_->prepareEditorPerformanceWorkspace(root, theme); },
        [&] {
            editorStore_->setEditorThemeSelection(QStringLiteral("system"));
            // Opening files needs both an active area and its workbench, so without either the
            // fixture is left with no files open.
            if (!editorStore_->activeAreaID() || !editorStore_->activeWorkbench())
                return;
            for (const QUrl& file : filesToOpen) {
                const QUrl standardized = standardizedUrl(file);
                const QFileInfo info(standardized.toLocalFile());
                // Paths that do not exist, and folders, are passed over without an error, so a
                // fixture may list files that a given project lacks.
                if (info.exists() && !info.isDir())
                    editorStore_->openFileInActiveArea(standardized, std::nullopt, true);
            }
        },
        true);
}

void KavrelloStore::prepareForTermination()
{
    // Set first, so that whatever closing the workbenches sets off can already see that the
    // application is quitting.
    isQuitting_ = true;
    // Unsaved editor text goes to disk before the session that no longer holds it is written.
    editorStore_->closeAllWorkbenches();
    // Written now and not scheduled, because no later turn of the event loop can be counted on
    // while quitting.
    workspaceStore_->flushSessionSave();
}

void KavrelloStore::offerKeptAsideText()
{
    // Without an active area there is no place to open the files, and nothing happens.
    if (const auto area = workspaceStore_->activeWorkspaceAreaID())
        editorStore_->openFilesWithKeptAsideText(*area);
}

} // namespace Kavrello
