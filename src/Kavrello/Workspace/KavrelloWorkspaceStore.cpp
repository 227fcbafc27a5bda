/*
 * Holds the workspaces of one window with their terminal layouts, navigation histories, split
 * ratios and panel layout, and is where they are changed. Most edits copy the workspace list,
 * change the copy and hand it to a setter that signals only on a real difference; a session save
 * is then scheduled and events go out on the bus. A lifecycle machine is told of creation,
 * switching, closing and restoring alongside. Histories live twice, in the workspace and in a
 * cache that may be newer, so reads go through navigationSnapshot. The last part builds fixed
 * window states for interface tests.
 */
#include "Kavrello/Workspace/KavrelloWorkspaceStore.h"
#include "Kavrello/Workspace/WorkspaceDropTarget.h"

#include "TerminalDomain/StandardizedUrl.h"
#include "TerminalDomain/TerminalGrid.h"
#include "TerminalDomain/UUIDTerminalPaneIDGenerator.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTimeZone>

#include <cmath>

namespace Kavrello {

namespace {

using namespace TerminalDomain;
using NavigationHistoryDomain::NavigationHistoryCommand;
using NavigationHistoryDomain::NavigationHistoryEvent;
using NavigationHistoryDomain::NavigationHistorySnapshot;
using NavigationHistoryDomain::NavigationLocation;
using E = KavrelloInternalEvent;
using L = WorkspaceLifecycleEvent;

// The key a folder is compared by: its standardized path with one trailing "/".
QString folderKey(const QUrl& url)
{
    // The trailing "/" makes a prefix test respect folder borders: "/w/app/" is not a prefix of
    // "/w/apple/", while "/w/app" would be one of "/w/apple".
    QString path = standardizedUrl(url).path();
    if (!path.endsWith(u'/'))
        path.append(u'/');
    return path;
}

// Lists panes in the order of the layout tree. A layout without a tree falls back to the key order
// of its pane map.
QList<TerminalPaneID> paneOrder(const TerminalLayoutState& layout)
{
    if (layout.root)
        return layout.root->paneIDs();
    return layout.panes.keys();
}

// The panels start hidden but already carry a size, so showing one needs no further set-up.
ShellDomain::ShellLayoutState initialShellLayout()
{
    ShellDomain::ShellLayoutState layout;
    layout.leftPanel = { false, 260, QStringLiteral("terminal-tabs") };
    layout.rightPanel = { false, 300, QStringLiteral("workspace") };
    layout.bottomPanel = { false, 220 };
    layout.isStatusBarVisible = false;
    return layout;
}

} // namespace

const QStringList KavrelloWorkspaceStore::workspaceTitles { QStringLiteral("Neon Deck"), QStringLiteral("Moon Base"),
    QStringLiteral("Turbo Lab"), QStringLiteral("Orbit Room"), QStringLiteral("Pixel Cave"), QStringLiteral("Quantum Bay"),
    QStringLiteral("Velvet Shell"), QStringLiteral("Cosmic Desk") };

KavrelloWorkspaceStore::KavrelloWorkspaceStore(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , cwdURL_(std::move(dependencies.cwdURL))
    , eventBus_(std::move(dependencies.eventBus))
    , sessionID_(dependencies.sessionID)
    , editorWindowStateProvider_(std::move(dependencies.editorWindowStateProvider))
    , editorWindowStateApplier_(std::move(dependencies.editorWindowStateApplier))
    , terminalReleaseCloser_(std::move(dependencies.terminalReleaseCloser))
    , isControlHeld_(std::move(dependencies.isControlHeld))
    , now_(dependencies.now ? std::move(dependencies.now) : [] { return QDateTime::currentDateTimeUtc(); })
    , telemetry_(std::move(dependencies.telemetry))
    , replacesLastWorkspace_(dependencies.replacesLastWorkspace)
    , shellLayout_(initialShellLayout())
    , terminalLayoutService_(dependencies.paneIDGenerator ? dependencies.paneIDGenerator : std::make_shared<UUIDTerminalPaneIDGenerator>(),
          TerminalLayoutService::currentUserHomeDirectory())
    , navigationService_(NavigationHistoryApplication::NavigationHistoryPolicy(100, 3))
{
    // One timer source serves the session persistence and both timers of the store, unless the
    // persistence was given its own. It has to be filled in before the persistence settings are
    // moved away below.
    const std::shared_ptr<AppMessaging::KavrelloTimerSource> timers = dependencies.timers ? dependencies.timers : AppMessaging::KavrelloTimerSource::eventLoop();
    if (!dependencies.persistence.timers)
        dependencies.persistence.timers = timers;
    sessionPersistence_ = std::make_unique<KavrelloSessionPersistence>(sessionID_, std::move(dependencies.persistence));
    // The callback captures this store, so the destructor has to take it back before the store's
    // members go.
    sessionPersistence_->setCurrentSnapshotProvider([this] { return makeSessionSnapshot(); });
    pendingSessionSave_ = timers->makeTimer();
    switcherFallback_ = timers->makeTimer();
}

KavrelloWorkspaceStore::~KavrelloWorkspaceStore()
{
    // The persistence outlives nothing of ours: it must not ask a dead store for its state.
    sessionPersistence_->setCurrentSnapshotProvider({});
}

// MARK: observable setters

void KavrelloWorkspaceStore::setShellLayout(const ShellDomain::ShellLayoutState& layout)
{
    // Setting an equal value is a no-op without a signal. The other setters that compare work the
    // same way, so callers may set freely, and an observer that writes the same value back does
    // not cause a loop.
    if (shellLayout_ == layout)
        return;
    shellLayout_ = layout;
    Q_EMIT shellLayoutChanged();
}

void KavrelloWorkspaceStore::setThemeMode(ShellDomain::ShellThemeMode mode)
{
    if (themeMode_ == mode)
        return;
    themeMode_ = mode;
    Q_EMIT themeModeChanged();
}

void KavrelloWorkspaceStore::setWindowCloseRequestID(const std::optional<QUuid>& id)
{
    if (windowCloseRequestID_ == id)
        return;
    windowCloseRequestID_ = id;
    Q_EMIT windowCloseRequestIDChanged();
}

// Signals on every call, since two std::function values cannot be compared.
void KavrelloWorkspaceStore::setAgentInfoProvider(AgentInfoProvider provider)
{
    agentInfoProvider_ = std::move(provider);
    Q_EMIT agentInfoProviderChanged();
}

// Compares the whole list, so the caller has to edit a copy: changing workspaceAreas_ in place and
// passing it here would find no difference and send no signal. Replacing the list also ends the
// life of pointers handed out by workspaceArea and activeWorkspaceArea.
void KavrelloWorkspaceStore::setWorkspaceAreas(QList<KavrelloWorkspaceArea> areas)
{
    if (workspaceAreas_ == areas)
        return;
    workspaceAreas_ = std::move(areas);
    Q_EMIT workspaceAreasChanged();
}

void KavrelloWorkspaceStore::setActiveWorkspaceAreaID(const std::optional<QUuid>& id)
{
    if (activeWorkspaceAreaID_ == id)
        return;
    activeWorkspaceAreaID_ = id;
    Q_EMIT activeWorkspaceAreaIDChanged();
}

void KavrelloWorkspaceStore::setWorkspaceSwitcher(const std::optional<WorkspaceSwitcherState>& state)
{
    if (workspaceSwitcher_ == state)
        return;
    workspaceSwitcher_ = state;
    Q_EMIT workspaceSwitcherChanged();
}

// The counter goes up even when the layout came out equal, so observers of the revision also hear
// of commands that setWorkspaceAreas passes over in silence.
void KavrelloWorkspaceStore::raiseTerminalLayoutRevision()
{
    ++terminalLayoutRevision_;
    Q_EMIT terminalLayoutRevisionChanged();
}

// Without a bus the event is dropped, and the store works on without listeners.
void KavrelloWorkspaceStore::publish(const KavrelloInternalEvent& event)
{
    if (eventBus_)
        eventBus_->publish(event);
}

void KavrelloWorkspaceStore::sendLifecycle(const WorkspaceLifecycleEvent& event)
{
    lifecycleMachine_.handle(event);
}

// Gives -1 for an unknown id; callers test for that before indexing.
qsizetype KavrelloWorkspaceStore::indexOfArea(const QUuid& id) const
{
    for (qsizetype i = 0; i < workspaceAreas_.size(); ++i) {
        if (workspaceAreas_[i].id == id)
            return i;
    }
    return -1;
}

// Searches the pane maps, not the layout trees, across all workspaces and not just the active one.
// Gives -1 if no workspace holds the pane.
qsizetype KavrelloWorkspaceStore::indexOfAreaHolding(const TerminalPaneID& pane) const
{
    for (qsizetype i = 0; i < workspaceAreas_.size(); ++i) {
        if (workspaceAreas_[i].terminalLayout.panes.contains(pane))
            return i;
    }
    return -1;
}

// The pointer leads into workspaceAreas_ and holds only until that list is next changed. Copy the
// id or any other field needed after a setter has run.
const KavrelloWorkspaceArea* KavrelloWorkspaceStore::workspaceArea(const QUuid& id) const
{
    const qsizetype index = indexOfArea(id);
    return index < 0 ? nullptr : &workspaceAreas_[index];
}

// Null both when no workspace is active and when the active id is not in the list.
const KavrelloWorkspaceArea* KavrelloWorkspaceStore::activeWorkspaceArea() const
{
    return activeWorkspaceAreaID_ ? workspaceArea(*activeWorkspaceAreaID_) : nullptr;
}

// MARK: workspaces

void KavrelloWorkspaceStore::createWorkspaceArea(const std::optional<QUrl>& rootURL)
{
    // Without a folder of its own the workspace starts in the window's working folder.
    const QUrl root = standardizedUrl(rootURL.value_or(cwdURL_));
    sendLifecycle(L::Create {});
    if (telemetry_)
        telemetry_(QStringLiteral("workspace_opened"), { { QStringLiteral("has_root"), rootURL.has_value() } });
    KavrelloWorkspaceArea area;
    area.id = QUuid::createUuid();
    // The name follows from the number of workspaces before this one is added: with none it is the
    // first title, and with eight it is 8 % 8 = 0, the first title again. Titles can therefore
    // repeat and do not identify a workspace; the id does.
    area.title = workspaceTitles[workspaceAreas_.size() % workspaceTitles.size()];
    area.rootURL = root;
    // The first terminal is opened while the workspace is still a local value, so observers see it
    // appear with its pane and focus in place, in a single list change.
    terminalLayoutService_.apply(TerminalLayoutCommand::OpenTerminal { root }, area.terminalLayout);
    if (area.terminalLayout.focusedPaneID)
        area.preferredFocus = KavrelloWorkspacePreferredFocus::terminalPane(*area.terminalLayout.focusedPaneID);
    // Taken before the move below, after which the local value must not be read.
    const QUuid id = area.id;
    workspaceAreas_.append(std::move(area));
    Q_EMIT workspaceAreasChanged();
    sendLifecycle(L::Created { id });
    publish(E::WorkspaceCreated { id });
    // Activation comes after the workspace is in the list, because an unknown id is ignored there.
    // It also schedules the session save for the new workspace.
    activateWorkspaceArea(id);
}

// The id is taken by value because callers pass one that lives in workspaceAreas_, which observers
// of the signals sent from here may change.
void KavrelloWorkspaceStore::activateWorkspaceArea(QUuid id)
{
    if (indexOfArea(id) < 0)
        return;
    const std::optional<QUuid> previous = activeWorkspaceAreaID_;
    // Activating the workspace that is already active sends no events and schedules no save.
    if (previous == id)
        return;
    const auto& state = lifecycleMachine_.currentState.value;
    // A switch from one workspace to another is reported as a start and an end, back to back,
    // since nothing here waits in between. From other states, such as after a close or at the
    // start, a single activation is sent.
    if (std::holds_alternative<WorkspaceLifecycleState::Active>(state) || std::holds_alternative<WorkspaceLifecycleState::Switching>(state)) {
        sendLifecycle(L::SwitchTo { id });
        sendLifecycle(L::SwitchCompleted {});
    } else {
        sendLifecycle(L::Activate { id });
    }
    setActiveWorkspaceAreaID(id);
    // The snapshot is taken inside this call, so the new active id has to be set first.
    scheduleSessionSave();
    publish(E::WorkspaceActivated { id, previous });
    // Listeners are told the folders of the workspace that is now active, since a switch changes
    // them as well.
    publish(E::WorkspaceRootsChanged { id, activeWorkspaceArea() ? roots(*activeWorkspaceArea()) : QList<QUrl> {} });
    publish(E::SessionPersistenceTickleRequested {});
}

void KavrelloWorkspaceStore::renameWorkspaceArea(QUuid id, const QString& title)
{
    const QString trimmed = title.trimmed();
    // A title of nothing but spaces is ignored and the old one stays; "  Api " is stored as "Api".
    if (trimmed.isEmpty())
        return;
    const qsizetype index = indexOfArea(id);
    if (index < 0)
        return;
    QList<KavrelloWorkspaceArea> areas = workspaceAreas_;
    areas[index].title = trimmed;
    setWorkspaceAreas(std::move(areas));
    scheduleSessionSave();
}

void KavrelloWorkspaceStore::moveWorkspaceArea(QUuid id, std::optional<QUuid> beforeID)
{
    // No value means there is nothing to reorder, and the list stays as it is.
    const std::optional<QList<QUuid>> order = reorderedWorkspaceIDs(workspaceAreaIDs(), id, beforeID);
    if (!order)
        return;
    QList<KavrelloWorkspaceArea> areas;
    areas.reserve(order->size());
    // Rebuilds the list by looking up each id, so whole workspaces move with their layouts and
    // histories. An id without a workspace is left out.
    for (const QUuid& each : *order) {
        if (const KavrelloWorkspaceArea* area = workspaceArea(each))
            areas.append(*area);
    }
    setWorkspaceAreas(std::move(areas));
    scheduleSessionSave();
}

// Takes the id by value, since the caller's copy may sit in the list entry that is removed below.
void KavrelloWorkspaceStore::closeWorkspaceArea(QUuid id)
{
    const qsizetype index = indexOfArea(id);
    if (index < 0)
        return;
    sendLifecycle(L::Close { id });
    // The terminals are released while the entry still exists, because its layout is what names
    // them.
    releaseTerminals(workspaceAreas_[index]);
    navigationSnapshotCache_.remove(id);
    workspaceAreas_.removeAt(index);
    Q_EMIT workspaceAreasChanged();
    // The editor states are read, stripped of this workspace and handed back as a whole map. That
    // needs both callbacks; with one missing, the editor side is left alone.
    if (editorWindowStateProvider_ && editorWindowStateApplier_) {
        EditorWindowStates states = editorWindowStateProvider_();
        states.remove(id);
        editorWindowStateApplier_(states);
    }
    if (activeWorkspaceAreaID_ == id) {
        // The active id is cleared and the close reported as completed before the neighbour is
        // activated. The activation then starts from no active workspace: its event names no
        // previous one, and the lifecycle machine is past the close.
        setActiveWorkspaceAreaID(std::nullopt);
        sendLifecycle(L::CloseCompleted {});
        // Picks the workspace that moved into the gap, or the new last one. Of three, closing
        // index 1 gives min(1, 1) = 1, the former third; closing index 2 gives min(1, 2) = 1, the
        // former second; closing a sole workspace gives min(-1, 0) = -1, so none.
        const qsizetype next = std::min(workspaceAreas_.size() - 1, index);
        if (next >= 0)
            activateWorkspaceArea(workspaceAreas_[next].id);
    } else {
        sendLifecycle(L::CloseCompleted {});
    }
    // Sent after the neighbour is active, with the ids that remain, so a listener that looks at
    // the store finds it settled.
    publish(E::WorkspaceClosed { id, workspaceAreaIDs() });
    publish(E::SessionPersistenceTickleRequested {});
    // The replacement comes last, so its created event follows the closed event of the old
    // workspace. Without this setting the window may stay without a workspace.
    if (workspaceAreas_.isEmpty() && replacesLastWorkspace_)
        createWorkspaceArea();
}

// No value clears the stored focus. An unknown workspace is ignored.
void KavrelloWorkspaceStore::setPreferredFocus(const std::optional<KavrelloWorkspacePreferredFocus>& focus, const QUuid& areaID)
{
    const qsizetype index = indexOfArea(areaID);
    if (index < 0)
        return;
    QList<KavrelloWorkspaceArea> areas = workspaceAreas_;
    areas[index].preferredFocus = focus;
    setWorkspaceAreas(std::move(areas));
    scheduleSessionSave();
}

void KavrelloWorkspaceStore::setPreferredFocus(const KavrelloWorkspacePreferredFocus& focus, const QUuid& areaID)
{
    // The explicit optional selects the other overload; passing the plain focus would call this
    // method again without end.
    setPreferredFocus(std::optional<KavrelloWorkspacePreferredFocus>(focus), areaID);
}

void KavrelloWorkspaceStore::setActivePreferredFocus(const std::optional<KavrelloWorkspacePreferredFocus>& focus)
{
    if (activeWorkspaceArea())
        setPreferredFocus(focus, *activeWorkspaceAreaID_);
}

QList<QUuid> KavrelloWorkspaceStore::workspaceAreaIDs() const
{
    QList<QUuid> ids;
    ids.reserve(workspaceAreas_.size());
    for (const KavrelloWorkspaceArea& area : workspaceAreas_)
        ids.append(area.id);
    return ids;
}

// Returns a copy, which stays valid when the workspace list changes.
std::optional<TerminalLayoutState> KavrelloWorkspaceStore::activeWorkspaceAreaTerminalLayout() const
{
    if (const KavrelloWorkspaceArea* area = activeWorkspaceArea())
        return area->terminalLayout;
    return std::nullopt;
}

// MARK: panes and layout

void KavrelloWorkspaceStore::applyTerminalLayoutCommand(const TerminalLayoutCommand& command)
{
    // Without an active workspace the command is not run, yet the revision still goes up below and
    // a save is scheduled.
    updateActiveWorkspaceArea([&](KavrelloWorkspaceArea& area) { terminalLayoutService_.apply(command, area.terminalLayout); });
    raiseTerminalLayoutRevision();
    scheduleSessionSave();
    // Sent after the list holds the new layout, since the folders are read back from it: opening
    // or closing a pane can add or drop a root.
    if (activeWorkspaceAreaID_) {
        publish(E::WorkspaceTerminalLayoutChanged { *activeWorkspaceAreaID_ });
        publish(E::WorkspaceRootsChanged { *activeWorkspaceAreaID_, roots(*activeWorkspaceAreaID_) });
    }
    publish(E::SessionPersistenceTickleRequested {});
}

void KavrelloWorkspaceStore::splitTerminal(TerminalSplitAxis axis)
{
    const KavrelloWorkspaceArea* area = activeWorkspaceArea();
    // A split needs a focused pane to divide. Without one the request opens a terminal in the
    // workspace's folder instead, and no pane_created telemetry is sent.
    if (area && area->terminalLayout.focusedPaneID) {
        applyTerminalLayoutCommand(TerminalLayoutCommand::SplitFocusedPane { axis });
        if (telemetry_) {
            telemetry_(QStringLiteral("pane_created"),
                { { QStringLiteral("axis"), axis == TerminalSplitAxis::vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal") } });
        }
    } else {
        openTerminalInActiveWorkspace();
    }
}

void KavrelloWorkspaceStore::moveTerminal(TerminalMoveDirection direction)
{
    const KavrelloWorkspaceArea* area = activeWorkspaceArea();
    if (area && area->terminalLayout.focusedPaneID)
        applyTerminalLayoutCommand(TerminalLayoutCommand::MoveFocusedPane { direction });
}

std::set<TerminalMoveDirection> KavrelloWorkspaceStore::availableMoveDirections(const TerminalPaneID& pane) const
{
    // The pane may be in any workspace. A pane that is not found, or a layout without a tree, has
    // no moves.
    const qsizetype index = indexOfAreaHolding(pane);
    if (index < 0 || !workspaceAreas_[index].terminalLayout.root)
        return {};
    return TerminalGrid::availableMoves(pane, TerminalGrid::columns(*workspaceAreas_[index].terminalLayout.root));
}

void KavrelloWorkspaceStore::closeFocusedTerminalPane()
{
    const KavrelloWorkspaceArea* area = activeWorkspaceArea();
    if (!area || !area->terminalLayout.focusedPaneID)
        return;
    closeTerminalPane(*area->terminalLayout.focusedPaneID, indexOfArea(area->id));
}

void KavrelloWorkspaceStore::closeTerminalPane(const TerminalPaneID& pane)
{
    const qsizetype index = indexOfAreaHolding(pane);
    // A pane that belongs to no workspace still has its terminal closed, but no layout changes and
    // no event is sent.
    if (index < 0) {
        if (terminalReleaseCloser_)
            terminalReleaseCloser_(pane);
        return;
    }
    closeTerminalPane(pane, index);
}

void KavrelloWorkspaceStore::setEditorAreaVisible(bool visible)
{
    const KavrelloWorkspaceArea* area = activeWorkspaceArea();
    if (!area || area->isEditorAreaVisible == visible)
        return;
    // Copied now, because the workspace pointer no longer holds once the list is replaced, and
    // both the event and the index need the id.
    const QUuid id = area->id;
    QList<KavrelloWorkspaceArea> areas = workspaceAreas_;
    areas[indexOfArea(id)].isEditorAreaVisible = visible;
    setWorkspaceAreas(std::move(areas));
    scheduleSessionSave();
    publish(E::WorkspaceEditorVisibilityChanged { id, visible });
    publish(E::SessionPersistenceTickleRequested {});
}

// An absent or unknown workspace gives an even split, 0.5.
double KavrelloWorkspaceStore::editorTerminalSplitRatio(const std::optional<QUuid>& areaID) const
{
    const KavrelloWorkspaceArea* area = areaID ? workspaceArea(*areaID) : nullptr;
    return area ? area->mainEditorTerminalSplitRatio : 0.5;
}

void KavrelloWorkspaceStore::setEditorTerminalSplitRatio(const std::optional<QUuid>& areaID, double ratio)
{
    if (!areaID)
        return;
    const double clamped = clampedSplitRatio(ratio);
    const qsizetype index = indexOfArea(*areaID);
    // Compared after clamping, so dragging past the limit causes no further changes: 0.95 becomes
    // 0.85 and equals a stored 0.85. Steps up to 0.001 are dropped as well; from 0.5 a request for
    // 0.5008 changes nothing and saves nothing.
    if (index < 0 || std::abs(workspaceAreas_[index].mainEditorTerminalSplitRatio - clamped) <= 0.001)
        return;
    QList<KavrelloWorkspaceArea> areas = workspaceAreas_;
    areas[index].mainEditorTerminalSplitRatio = clamped;
    setWorkspaceAreas(std::move(areas));
    scheduleSessionSave();
}

void KavrelloWorkspaceStore::setTerminalSplitRatio(const QString& key, double ratio)
{
    const double clamped = clampedSplitRatio(ratio);
    // A key that was not stored counts as 0.5, so setting a new split to 0.5 adds no entry, while
    // 0.6 does.
    if (std::abs(terminalSplitRatios_.value(key, 0.5) - clamped) <= 0.001)
        return;
    terminalSplitRatios_.insert(key, clamped);
    Q_EMIT terminalSplitRatiosChanged();
    scheduleSessionSave();
    publish(E::SessionPersistenceTickleRequested {});
}

void KavrelloWorkspaceStore::applyShellLayoutCommand(const ShellDomain::ShellLayoutCommand& command)
{
    // The command works on the stored layout in place, so there is no older value to compare with
    // and the signal is sent whatever the command did.
    shellLayoutService_.apply(command, shellLayout_);
    Q_EMIT shellLayoutChanged();
    scheduleSessionSave();
}

// MARK: navigation history

NavigationHistorySnapshot KavrelloWorkspaceStore::navigationSnapshot(const QUuid& areaID, const NavigationHistorySnapshot& fallback) const
{
    // The cache wins because recordNavigationVisit may update it without touching the workspace.
    // Reading the workspace's own field directly can give an older history; the fallback serves a
    // workspace that has no cache entry yet.
    const auto cached = navigationSnapshotCache_.constFind(areaID);
    return cached != navigationSnapshotCache_.cend() ? *cached : fallback;
}

namespace {

// Titles, subtitles, selections and metadata do not change a history's shape.
bool sameShape(const NavigationHistorySnapshot& a, const NavigationHistorySnapshot& b)
{
    const auto ids = [](const QList<NavigationLocation>& locations) {
        QList<QString> result;
        for (const NavigationLocation& location : locations)
            result.append(location.id.rawValue);
        return result;
    };
    // Settles the case where one side has no current location, so that the next test may read both
    // after checking only the first.
    if (a.current.has_value() != b.current.has_value())
        return false;
    if (a.current && (a.current->target != b.current->target || a.current->kind != b.current->kind))
        return false;
    // The stacks are compared by id and in order: the same locations in another order count as a
    // different shape.
    return a.canGoBack() == b.canGoBack() && a.canGoForward() == b.canGoForward() && ids(a.backStack) == ids(b.backStack)
        && ids(a.forwardStack) == ids(b.forwardStack);
}

} // namespace

// Visits come often, so the result goes to the cache at once but into the workspace list only when
// the shape differs from what the list holds. A visit that merely gives the current location a new
// title updates the cache, with no list signal and no save.
void KavrelloWorkspaceStore::recordNavigationVisit(const NavigationLocation& location, const QUuid& areaID)
{
    const qsizetype index = indexOfArea(areaID);
    if (index < 0)
        return;
    const NavigationHistorySnapshot old = workspaceAreas_[index].navigationSnapshot;
    NavigationHistorySnapshot working = navigationSnapshot(areaID, old);
    navigationService_.apply(NavigationHistoryCommand::Visit { location }, working);
    navigationSnapshotCache_.insert(areaID, working);
    // Compared with the list's copy and not the cached one, since the list is what observers were
    // last told about.
    if (sameShape(working, old))
        return;
    QList<KavrelloWorkspaceArea> areas = workspaceAreas_;
    areas[index].navigationSnapshot = working;
    setWorkspaceAreas(std::move(areas));
    scheduleSessionSave();
}

NavigationLocation KavrelloWorkspaceStore::terminalLocation(const TerminalPane& pane)
{
    NavigationLocation location;
    // The prefix belongs to the location id only. The target below carries the bare pane id, and
    // that is what pruneNavigation compares when a pane closes.
    location.id = { QStringLiteral("terminal:") + pane.id.rawValue };
    location.kind = NavigationHistoryDomain::NavigationLocationKind::terminalSession;
    const QString name = pane.cwdURL.fileName();
    // The title is the last part of the path: "/w/app" gives "app". A path that ends in "/", such
    // as the root folder, has no file name and shows as "Terminal".
    location.title = name.isEmpty() ? QStringLiteral("Terminal") : name;
    location.subtitle = pane.cwdURL.path();
    location.target = NavigationHistoryDomain::NavigationTarget::TerminalSession { pane.id.rawValue };
    return location;
}

void KavrelloWorkspaceStore::recordTerminalVisit(const TerminalPaneID& pane)
{
    const KavrelloWorkspaceArea* area = activeWorkspaceArea();
    if (!area)
        return;
    const auto found = area->terminalLayout.panes.constFind(pane);
    // A pane outside the active workspace is not recorded.
    if (found == area->terminalLayout.panes.cend())
        return;
    recordNavigationVisit(terminalLocation(*found), area->id);
}

// Reads through the cache, so recent titles are included; without an active workspace the history
// is empty.
NavigationHistorySnapshot KavrelloWorkspaceStore::activeNavigationSnapshot() const
{
    const KavrelloWorkspaceArea* area = activeWorkspaceArea();
    return area ? navigationSnapshot(area->id, area->navigationSnapshot) : NavigationHistorySnapshot {};
}

void KavrelloWorkspaceStore::retainNavigationLocations(const std::function<bool(const NavigationLocation&)>& keep)
{
    const KavrelloWorkspaceArea* area = activeWorkspaceArea();
    if (!area)
        return;
    const QUuid id = area->id;
    NavigationHistorySnapshot working = navigationSnapshot(id, area->navigationSnapshot);
    // When the service reports that nothing was dropped, neither the cache nor the list is written
    // and no save is scheduled.
    if (!navigationService_.retainLocations(keep, working))
        return;
    // Cache and workspace are both written. Updating just the workspace would leave the removed
    // locations visible, because the cache is read first.
    navigationSnapshotCache_.insert(id, working);
    QList<KavrelloWorkspaceArea> areas = workspaceAreas_;
    areas[indexOfArea(id)].navigationSnapshot = working;
    setWorkspaceAreas(std::move(areas));
    scheduleSessionSave();
}

// No value means either that there is no active workspace or that the service gave no event for
// the command, such as when there is nowhere to go; the stored history is then unchanged.
std::optional<NavigationHistoryEvent> KavrelloWorkspaceStore::applyNavigationCommand(const NavigationHistoryCommand& command)
{
    const KavrelloWorkspaceArea* area = activeWorkspaceArea();
    if (!area)
        return std::nullopt;
    const QUuid id = area->id;
    NavigationHistorySnapshot working = navigationSnapshot(id, area->navigationSnapshot);
    std::optional<NavigationHistoryEvent> event = navigationService_.apply(command, working);
    if (!event)
        return std::nullopt;
    navigationSnapshotCache_.insert(id, working);
    QList<KavrelloWorkspaceArea> areas = workspaceAreas_;
    areas[indexOfArea(id)].navigationSnapshot = working;
    setWorkspaceAreas(std::move(areas));
    scheduleSessionSave();
    return event;
}

// MARK: roots and active-workspace edits

QList<QUrl> KavrelloWorkspaceStore::roots(const KavrelloWorkspaceArea& area)
{
    // The roots are the folders of the panes in layout order, without repeats and without folders
    // inside another one. Panes in "/w/app", "/w/app/src", "/w/lib" and "/w/app" give "/w/app" and
    // "/w/lib".
    QList<QUrl> folders;
    for (const TerminalPaneID& id : paneOrder(area.terminalLayout)) {
        const auto pane = area.terminalLayout.panes.constFind(id);
        if (pane != area.terminalLayout.panes.cend())
            folders.append(standardizedUrl(pane->cwdURL));
    }
    // The workspace's own root counts only when there is no pane to take a folder from.
    if (folders.isEmpty())
        folders.append(standardizedUrl(area.rootURL));
    QList<QUrl> unique;
    QSet<QString> seen;
    for (const QUrl& folder : folders) {
        // Repeats have to go here, with the first one kept: the nesting step below treats folders
        // with equal keys as not nested and would keep both.
        if (!seen.contains(folder.path())) {
            seen.insert(folder.path());
            unique.append(folder);
        }
    }
    return removingNestedRoots(unique);
}

QList<QUrl> KavrelloWorkspaceStore::roots(const QUuid& areaID) const
{
    const KavrelloWorkspaceArea* area = workspaceArea(areaID);
    return area ? roots(*area) : QList<QUrl> {};
}

// Keeps a folder unless another one contains it. Order is preserved, and equal folders do not
// remove each other, otherwise both would vanish.
QList<QUrl> KavrelloWorkspaceStore::removingNestedRoots(const QList<QUrl>& folders)
{
    QList<QString> keys;
    keys.reserve(folders.size());
    for (const QUrl& folder : folders)
        keys.append(folderKey(folder));
    QList<QUrl> kept;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        bool nested = false;
        // Each folder is tested against the others by key prefix: "/w/app/src/" starts with
        // "/w/app/" and is dropped, "/w/apple/" does not and stays.
        for (qsizetype j = 0; j < folders.size() && !nested; ++j)
            nested = j != i && keys[i] != keys[j] && keys[i].startsWith(keys[j]);
        if (!nested)
            kept.append(folders[i]);
    }
    return kept;
}

// Does nothing when no workspace is active or its id is not in the list.
void KavrelloWorkspaceStore::updateActiveWorkspaceArea(const std::function<void(KavrelloWorkspaceArea&)>& transform)
{
    if (!activeWorkspaceAreaID_)
        return;
    const qsizetype index = indexOfArea(*activeWorkspaceAreaID_);
    if (index >= 0)
        updateWorkspaceArea(index, transform);
}

// The index has to be valid; the caller checks it. The change runs on a copy, so the setter can
// still tell old from new, and observers are not signalled before the whole change is done.
void KavrelloWorkspaceStore::updateWorkspaceArea(qsizetype index, const std::function<void(KavrelloWorkspaceArea&)>& transform)
{
    QList<KavrelloWorkspaceArea> areas = workspaceAreas_;
    transform(areas[index]);
    setWorkspaceAreas(std::move(areas));
    scheduleSessionSave();
}

void KavrelloWorkspaceStore::openTerminalInActiveWorkspace()
{
    const KavrelloWorkspaceArea* area = activeWorkspaceArea();
    const QUrl folder = area ? area->rootURL : cwdURL_;
    // Has to come before the terminal is opened, because it acts only on a workspace without
    // panes.
    adoptRootIfActiveWorkspaceEmpty(folder);
    applyTerminalLayoutCommand(TerminalLayoutCommand::OpenTerminal { folder });
}

void KavrelloWorkspaceStore::adoptRootIfActiveWorkspaceEmpty(const QUrl& folder)
{
    const KavrelloWorkspaceArea* area = activeWorkspaceArea();
    // A workspace that already has panes keeps its root; an empty one takes the folder of the
    // terminal it is about to get.
    if (!area || !area->terminalLayout.panes.isEmpty())
        return;
    QList<KavrelloWorkspaceArea> areas = workspaceAreas_;
    areas[indexOfArea(area->id)].rootURL = standardizedUrl(folder);
    setWorkspaceAreas(std::move(areas));
    scheduleSessionSave();
}

// MARK: session snapshot

KavrelloSessionSnapshot KavrelloWorkspaceStore::makeSessionSnapshot() const
{
    KavrelloSessionSnapshot snapshot;
    if (editorWindowStateProvider_)
        snapshot.editorWindowStates = editorWindowStateProvider_();
    // This is a copy, so the titles and agent details filled in below reach the saved snapshot and
    // not the live workspaces.
    snapshot.workspaceAreas = workspaceAreas_;
    // With a provider, its answer replaces the flag for every workspace, also turning it off for
    // those it does not list. Without one, the flags keep the value they had, for example from a
    // restored session.
    if (manualTitleProvider_) {
        const QSet<QUuid> manual = manualTitleProvider_();
        for (KavrelloWorkspaceArea& area : snapshot.workspaceAreas)
            area.isTitleManual = manual.contains(area.id);
    }
    if (agentInfoProvider_) {
        for (KavrelloWorkspaceArea& area : snapshot.workspaceAreas) {
            // The agent fields are overwritten for each pane, and a pane without agent details has
            // them cleared, so details from an earlier session are not carried on.
            for (auto pane = area.terminalLayout.panes.begin(); pane != area.terminalLayout.panes.end(); ++pane) {
                const std::optional<AgentInfo> info = agentInfoProvider_(pane.key());
                pane->agentSessionId = info ? info->sessionId : std::nullopt;
                pane->agentKind = info ? info->kind : std::nullopt;
                pane->agentSessionForked = info && info->forked;
            }
        }
    }
    snapshot.shellLayout = shellLayout_;
    snapshot.activeWorkspaceAreaID = activeWorkspaceAreaID_;
    const KavrelloWorkspaceArea* active = activeWorkspaceArea();
    // The window-wide ratio repeats that of the active workspace, and applySessionSnapshot gives
    // it back to the active one. Without an active workspace it is 0.5.
    snapshot.mainEditorTerminalSplitRatio = clampedSplitRatio(active ? active->mainEditorTerminalSplitRatio : 0.5);
    for (auto it = terminalSplitRatios_.cbegin(); it != terminalSplitRatios_.cend(); ++it)
        snapshot.terminalSplitRatios.insert(it.key(), clampedSplitRatio(it.value()));
    // Stored with whole seconds.
    const QDateTime now = now_().toUTC();
    snapshot.timestamp = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), Qt::UTC);
    snapshot.version = 1;
    return snapshot;
}

std::optional<KavrelloSessionSnapshot> KavrelloWorkspaceStore::restoreSession()
{
    // Loads from the folder the persistence writes to, so a custom location holds for reading too.
    std::optional<KavrelloSessionSnapshot> snapshot = KavrelloSessionPersistence::load(sessionID_,
        QFileInfo(sessionPersistence_->filePath()).absolutePath());
    // Without a saved session the store is left as it was, and the caller decides what to open.
    if (!snapshot)
        return std::nullopt;
    // The state is set directly instead of through an event, so the machine is already restoring
    // while the snapshot is applied. The completion is sent once the workspaces are in place.
    lifecycleMachine_.currentState = WorkspaceLifecycleState::Restoring { { int(snapshot->workspaceAreas.size()), snapshot->activeWorkspaceAreaID } };
    applySessionSnapshot(*snapshot);
    sendLifecycle(L::RestoreCompleted {});
    // Reports the workspace that really became active, which may differ from the saved id in the
    // returned snapshot.
    publish(E::SessionRestoreCompleted { activeWorkspaceAreaID_ });
    return snapshot;
}

void KavrelloWorkspaceStore::applySessionSnapshot(const KavrelloSessionSnapshot& snapshot)
{
    setShellLayout(snapshot.shellLayout);
    // The list has to be in place before the active id is chosen, as the lookup below searches it.
    setWorkspaceAreas(snapshot.workspaceAreas);
    std::optional<QUuid> active;
    // A saved active id that matches no workspace falls back to the first one; with an empty list
    // nothing is active.
    if (snapshot.activeWorkspaceAreaID && indexOfArea(*snapshot.activeWorkspaceAreaID) >= 0)
        active = snapshot.activeWorkspaceAreaID;
    else if (!workspaceAreas_.isEmpty())
        active = workspaceAreas_.front().id;
    setActiveWorkspaceAreaID(active);
    // The window-wide ratio takes precedence over the one stored in the active workspace. The
    // other workspaces keep their own.
    if (snapshot.mainEditorTerminalSplitRatio && active) {
        workspaceAreas_[indexOfArea(*active)].mainEditorTerminalSplitRatio = *snapshot.mainEditorTerminalSplitRatio;
        Q_EMIT workspaceAreasChanged();
    }
    if (terminalSplitRatios_ != snapshot.terminalSplitRatios) {
        terminalSplitRatios_ = snapshot.terminalSplitRatios;
        Q_EMIT terminalSplitRatiosChanged();
    }
    // Cached histories are read before those of the workspaces, so leftovers would hide the
    // restored state of a workspace with the same id.
    navigationSnapshotCache_.clear();
    for (KavrelloWorkspaceArea& area : workspaceAreas_) {
        const auto state = snapshot.editorWindowStates.constFind(area.id);
        // Visibility follows from the editor state and not from the saved flag: a workspace whose
        // editor has no tab, or no state at all, comes back with the editor area hidden.
        area.isEditorAreaVisible = state != snapshot.editorWindowStates.cend() && KavrelloSessionSnapshot::editorStateHasTabs(*state);
        Q_EMIT workspaceAreasChanged();
    }
    // The editor states go out last, when the workspaces they are keyed by exist. This happens
    // even if the map is empty, so older states are replaced.
    if (editorWindowStateApplier_)
        editorWindowStateApplier_(snapshot.editorWindowStates);
}

void KavrelloWorkspaceStore::scheduleSessionSave()
{
    // The snapshot is taken now and not when the timer fires. Each call replaces the one waiting,
    // so of several quick edits the latest state is saved; callers therefore make their change
    // before calling this.
    pendingSnapshot_ = makeSessionSnapshot();
    pendingSessionSave_->start(sessionSaveDelayMilliseconds, [this] {
        if (pendingSnapshot_)
            sessionPersistence_->save(std::move(*pendingSnapshot_));
        // Moving out of an optional leaves it holding a value, so it has to be emptied explicitly,
        // or the next check would take the moved-from snapshot for a waiting one.
        pendingSnapshot_.reset();
    });
    publish(E::SessionPersistenceTickleRequested {});
}

bool KavrelloWorkspaceStore::hasPendingSessionSave() const
{
    return pendingSessionSave_->isActive();
}

void KavrelloWorkspaceStore::cancelPendingSessionSave()
{
    // Timer and snapshot go together: stopping the timer alone would leave an outdated snapshot
    // behind.
    pendingSessionSave_->stop();
    pendingSnapshot_.reset();
}

void KavrelloWorkspaceStore::flushSessionSave()
{
    // The waiting save is dropped first, since it could otherwise run later and put an older state
    // over the one written here.
    cancelPendingSessionSave();
    sessionPersistence_->writeNow(makeSessionSnapshot());
}

// MARK: switcher

void KavrelloWorkspaceStore::advanceWorkspaceSwitcher(bool reverse)
{
    if (workspaceAreas_.isEmpty())
        return;
    // Steps on from the current selection while the switcher is open; the first step starts from
    // the active workspace, or from the first if none is active.
    const QUuid start = workspaceSwitcher_ ? workspaceSwitcher_->selectedAreaID
                                           : activeWorkspaceAreaID_.value_or(workspaceAreas_.front().id);
    // A selection whose workspace has been closed in the meantime counts as position 0.
    qsizetype index = std::max<qsizetype>(indexOfArea(start), 0);
    const qsizetype count = workspaceAreas_.size();
    // Adding the count before the remainder keeps the value from going negative. With three
    // workspaces, back from 0 gives (-1 + 3) % 3 = 2, and forward from 2 gives (3 + 3) % 3 = 0.
    index = ((reverse ? index - 1 : index + 1) + count) % count;
    setWorkspaceSwitcher(WorkspaceSwitcherState { workspaceAreas_[index].id });
    // Every step starts the fallback again from its first delay.
    scheduleSwitcherCommitFallback();
}

void KavrelloWorkspaceStore::commitWorkspaceSwitcher()
{
    if (!workspaceSwitcher_)
        return;
    // Copied before the switcher state is cleared, which would destroy it. If the workspace has
    // gone since it was selected, the activation below ignores the id.
    const QUuid id = workspaceSwitcher_->selectedAreaID;
    switcherFallback_->stop();
    setWorkspaceSwitcher(std::nullopt);
    activateWorkspaceArea(id);
}

// Nothing has to be undone: advancing moves the selection and leaves the active workspace alone
// until a commit.
void KavrelloWorkspaceStore::cancelWorkspaceSwitcher()
{
    switcherFallback_->stop();
    setWorkspaceSwitcher(std::nullopt);
}

const KavrelloWorkspaceArea* KavrelloWorkspaceStore::workspaceSwitcherSelectedArea() const
{
    return workspaceSwitcher_ ? workspaceArea(workspaceSwitcher_->selectedAreaID) : nullptr;
}

// Commits the selection if no commit or cancel arrives, for instance because the key release was
// not seen.
void KavrelloWorkspaceStore::scheduleSwitcherCommitFallback()
{
    switcherFallback_->start(switcherFallbackDelays[0], [this] { switcherFallbackLook(0); });
}

void KavrelloWorkspaceStore::switcherFallbackLook(int attempt)
{
    if (!workspaceSwitcher_)
        return;
    // While Control is held the user may still be choosing, so the decision is put off. Without a
    // way to ask, the first look commits.
    if (isControlHeld_ && isControlHeld_()) {
        // Attempts run from 0 to 3, one for each of the four delays used. If Control is still held
        // at the fourth look, the checks end and the switcher stays open until it is advanced,
        // committed or cancelled.
        if (attempt == 3)
            return;
        switcherFallback_->start(switcherFallbackDelays[attempt + 1], [this, attempt] { switcherFallbackLook(attempt + 1); });
        return;
    }
    commitWorkspaceSwitcher();
}

// MARK: pane close, detach, hand-off and retitling

void KavrelloWorkspaceStore::pruneNavigation(KavrelloWorkspaceArea& area, const TerminalPaneID& pane)
{
    // Starts from the cached history where there is one, so that visits not yet copied to the
    // workspace survive the pruning. The workspace passed in is the caller's working copy; storing
    // it in the list is left to the caller.
    NavigationHistorySnapshot history = navigationSnapshot(area.id, area.navigationSnapshot);
    navigationService_.retainLocations(
        [&](const NavigationLocation& location) {
            const auto* session = location.target.as<NavigationHistoryDomain::NavigationTarget::TerminalSession>();
            // Locations that are not terminal sessions stay, as do the sessions of other panes.
            return !session || session->id != pane.rawValue;
        },
        history);
    area.navigationSnapshot = history;
    navigationSnapshotCache_.insert(area.id, history);
}

// The index has to be that of the workspace holding the pane. With other panes left the workspace
// lives on; closing its last pane closes the workspace too.
void KavrelloWorkspaceStore::closeTerminalPane(const TerminalPaneID& requested, qsizetype areaIndex)
{
    // The id may live in the list replaced below (the focused pane's, for one).
    const TerminalPaneID pane = requested;
    KavrelloWorkspaceArea area = workspaceAreas_[areaIndex];
    const QUuid id = area.id;
    terminalLayoutService_.apply(TerminalLayoutCommand::ClosePane { pane }, area.terminalLayout);
    if (!area.terminalLayout.panes.isEmpty()) {
        pruneNavigation(area, pane);
        QList<KavrelloWorkspaceArea> areas = workspaceAreas_;
        areas[areaIndex] = std::move(area);
        setWorkspaceAreas(std::move(areas));
        scheduleSessionSave();
        raiseTerminalLayoutRevision();
        // The terminal is released after the list has dropped the pane, so code that runs during
        // the release no longer finds it in a workspace.
        if (terminalReleaseCloser_)
            terminalReleaseCloser_(pane);
        publish(E::TerminalPaneClosed { pane, id });
        publish(E::WorkspaceTerminalLayoutChanged { id });
        publish(E::WorkspaceRootsChanged { id, roots(id) });
        publish(E::SessionPersistenceTickleRequested {});
        return;
    }
    navigationSnapshotCache_.remove(id);
    area.navigationSnapshot = {};
    QList<KavrelloWorkspaceArea> areas = workspaceAreas_;
    areas[areaIndex] = std::move(area);
    // The emptied layout is stored before the workspace is closed, because closeWorkspaceArea
    // releases the terminals it finds in the list. This pane is released separately below and
    // should not be released a second time.
    setWorkspaceAreas(std::move(areas));
    if (terminalReleaseCloser_)
        terminalReleaseCloser_(pane);
    publish(E::TerminalPaneClosed { pane, id });
    closeWorkspaceArea(id);
}

// Takes a pane out of its workspace without ending its terminal: unlike closeTerminalPane it
// neither calls the release callback nor sends TerminalPaneClosed, so the returned pane can be
// placed elsewhere.
std::optional<TerminalPane> KavrelloWorkspaceStore::detachTerminalPane(const TerminalPaneID& paneID)
{
    const qsizetype index = indexOfAreaHolding(paneID);
    if (index < 0)
        return std::nullopt;
    KavrelloWorkspaceArea area = workspaceAreas_[index];
    const QUuid id = area.id;
    // Copied before the close command removes it from the layout.
    const TerminalPane pane = area.terminalLayout.panes.value(paneID);
    terminalLayoutService_.apply(TerminalLayoutCommand::ClosePane { paneID }, area.terminalLayout);
    if (!area.terminalLayout.panes.isEmpty()) {
        pruneNavigation(area, paneID);
        QList<KavrelloWorkspaceArea> areas = workspaceAreas_;
        areas[index] = std::move(area);
        setWorkspaceAreas(std::move(areas));
        scheduleSessionSave();
        raiseTerminalLayoutRevision();
        publish(E::WorkspaceTerminalLayoutChanged { id });
        publish(E::WorkspaceRootsChanged { id, roots(id) });
        publish(E::SessionPersistenceTickleRequested {});
        return pane;
    }
    navigationSnapshotCache_.remove(id);
    area.navigationSnapshot = {};
    QList<KavrelloWorkspaceArea> areas = workspaceAreas_;
    areas[index] = std::move(area);
    // Storing the workspace without the pane keeps the close below from releasing the terminal
    // that is being handed over.
    setWorkspaceAreas(std::move(areas));
    closeWorkspaceArea(id);
    return pane;
}

std::optional<QUuid> KavrelloWorkspaceStore::moveTerminalPaneToNewWorkspace(const TerminalPaneID& paneID)
{
    // The sole pane of a sole workspace is already alone, so the move is refused. Past this check,
    // detaching a workspace's last pane leaves another workspace in the list, so
    // closeWorkspaceArea does not add a replacement.
    if (workspaceAreas_.size() == 1 && workspaceAreas_.front().terminalLayout.panes.size() == 1)
        return std::nullopt;
    const std::optional<TerminalPane> pane = detachTerminalPane(paneID);
    if (!pane)
        return std::nullopt;
    return createWorkspace(*pane);
}

// Builds a workspace around an existing pane. The layout is put together by hand because opening a
// terminal through the service would make a new pane, while here the id has to stay the one the
// running terminal is known by.
QUuid KavrelloWorkspaceStore::createWorkspace(const TerminalPane& adopting)
{
    sendLifecycle(L::Create {});
    KavrelloWorkspaceArea area;
    area.id = QUuid::createUuid();
    area.title = workspaceTitles[workspaceAreas_.size() % workspaceTitles.size()];
    area.rootURL = standardizedUrl(adopting.cwdURL);
    // Tree, pane map and focus have to name the same pane: the tree gives the order, the map is
    // what lookups by pane search, and splitting or moving needs the focus.
    area.terminalLayout.root = TerminalLayoutNode::pane(adopting.id);
    area.terminalLayout.panes.insert(adopting.id, adopting);
    area.terminalLayout.focusedPaneID = adopting.id;
    area.preferredFocus = KavrelloWorkspacePreferredFocus::terminalPane(adopting.id);
    const QUuid id = area.id;
    workspaceAreas_.append(std::move(area));
    Q_EMIT workspaceAreasChanged();
    sendLifecycle(L::Created { id });
    publish(E::WorkspaceCreated { id });
    activateWorkspaceArea(id);
    return id;
}

// Empties the window and starts again with one adopted pane. The old workspaces are dropped
// without closeWorkspaceArea, so their terminals are not released and no closed events are sent.
// With the active id cleared, the activation names no previous workspace.
QUuid KavrelloWorkspaceStore::replaceWorkspacesAdopting(const TerminalPane& pane)
{
    navigationSnapshotCache_.clear();
    setWorkspaceAreas({});
    setActiveWorkspaceAreaID(std::nullopt);
    return createWorkspace(pane);
}

void KavrelloWorkspaceStore::releaseTerminals(const KavrelloWorkspaceArea& area)
{
    if (!terminalReleaseCloser_)
        return;
    // Goes in layout order. The layout itself is not changed; the caller removes the workspace
    // afterwards.
    for (const TerminalPaneID& id : paneOrder(area.terminalLayout))
        terminalReleaseCloser_(id);
}

void KavrelloWorkspaceStore::updateTerminalPaneTitle(const TerminalPaneID& pane, const QString& title)
{
    const KavrelloWorkspaceArea* area = activeWorkspaceArea();
    if (!area)
        return;
    // The title is set on a copy and compared, so a repeated title causes neither a list signal
    // nor a save. Just the active workspace's layout is updated.
    TerminalLayoutState layout = area->terminalLayout;
    terminalLayoutService_.apply(TerminalLayoutCommand::UpdatePaneTitle { pane, title }, layout);
    if (layout == area->terminalLayout)
        return;
    QList<KavrelloWorkspaceArea> areas = workspaceAreas_;
    areas[indexOfArea(area->id)].terminalLayout = std::move(layout);
    setWorkspaceAreas(std::move(areas));
    scheduleSessionSave();
}

} // namespace Kavrello

// MARK: interface-test set-ups

namespace Kavrello {

// Clears the workspaces for a test set-up without closing them one by one: no terminals are
// released and no closed events sent. Panel layout, theme and split ratios stay.
void KavrelloWorkspaceStore::resetToEmpty()
{
    setWorkspaceAreas({});
    setActiveWorkspaceAreaID(std::nullopt);
    setWorkspaceSwitcher(std::nullopt);
    navigationSnapshotCache_.clear();
    if (editorWindowStateApplier_)
        editorWindowStateApplier_({});
    // Assigned directly, as there is no running workspace whose close could be reported; the next
    // creation starts from the initial state.
    lifecycleMachine_.currentState = WorkspaceLifecycleState {};
}

void KavrelloWorkspaceStore::setUpFixture(const FixturePanels& panels, const std::optional<ShellDomain::ShellThemeMode>& theme,
    const QList<QUrl>& roots)
{
    resetToEmpty();
    // Starts from the current layout, so a size that is not given keeps its present value, as do
    // settings the fixture does not cover.
    ShellDomain::ShellLayoutState layout = shellLayout_;
    layout.leftPanel.isVisible = panels.left;
    layout.rightPanel.isVisible = panels.right;
    layout.bottomPanel.isVisible = panels.bottom;
    if (panels.leftWidth)
        layout.leftPanel.width = *panels.leftWidth;
    if (panels.rightWidth)
        layout.rightPanel.width = *panels.rightWidth;
    if (panels.bottomHeight)
        layout.bottomPanel.height = *panels.bottomHeight;
    setShellLayout(layout);
    if (theme)
        setThemeMode(*theme);
    for (const QUrl& root : roots)
        createWorkspaceArea(root);
    // Each creation activates its workspace, which leaves the last one active, so the first is
    // selected here. This sets the id alone and sends no activation or roots event;
    // publishActiveRoots is there for set-ups that need the latter.
    if (!workspaceAreas_.isEmpty())
        setActiveWorkspaceAreaID(workspaceAreas_.first().id);
}

void KavrelloWorkspaceStore::publishActiveRoots()
{
    if (activeWorkspaceAreaID_)
        publish(E::WorkspaceRootsChanged { *activeWorkspaceAreaID_, roots(*activeWorkspaceAreaID_) });
}

void KavrelloWorkspaceStore::prepareKeyboardNavigationFixture(const QUrl& folder)
{
    const QString path = standardizedUrl(folder).toLocalFile();
    QList<QUrl> roots;
    // Takes those of the three folders that exist, in this order, giving one workspace for each.
    // If none exists, the given folder becomes the single workspace.
    for (const char* name : { "Workspace-A", "Workspace-B", "Workspace-C" }) {
        const QString workspace = QDir(path).filePath(QString::fromLatin1(name));
        if (QFileInfo(workspace).isDir())
            roots.append(standardizedUrl(QUrl::fromLocalFile(workspace)));
    }
    if (roots.isEmpty())
        roots.append(standardizedUrl(folder));
    setUpFixture({ true, true, false, 260, 320, std::nullopt }, std::nullopt, roots);
    const KavrelloWorkspaceArea* active = activeWorkspaceArea();
    // Splits the first workspace's single pane, so that there are two panes to move between.
    if (active && active->terminalLayout.panes.size() == 1)
        splitTerminal(TerminalSplitAxis::vertical);
}

void KavrelloWorkspaceStore::prepareGitDiffFixture(const QUrl& folder)
{
    const QUrl root = standardizedUrl(folder);
    setUpFixture({ true, true, false, 260, 340, std::nullopt }, std::nullopt, { root });
    setEditorAreaVisible(false);
    // Sends the roots once more after the set-up has finished, for listeners that follow the
    // active folders.
    publishActiveRoots();
}

void KavrelloWorkspaceStore::prepareTerminalBlocksFixture(const QUrl& folder)
{
    const QUrl root = standardizedUrl(folder);
    setUpFixture({}, std::nullopt, { root });
    // Keeps the editor area hidden, so the terminal has the workspace to itself.
    setEditorAreaVisible(false);
}

void KavrelloWorkspaceStore::prepareRealProject(const QUrl& folder, ShellDomain::ShellThemeMode themeMode)
{
    // The sizes are given for all three panels, including the hidden bottom one, so the result
    // does not depend on the layout before.
    setUpFixture({ true, true, false, 280, 380, 220 }, themeMode, { standardizedUrl(folder) });
    setEditorAreaVisible(false);
    publishActiveRoots();
}

void KavrelloWorkspaceStore::prepareEditorPerformanceWorkspace(const QUrl& folder, ShellDomain::ShellThemeMode themeMode)
{
    setUpFixture({ false, false, false, 260, 320, 220 }, themeMode, { standardizedUrl(folder) });
    // Has to follow the fixture, since it acts on the active workspace and does nothing without
    // one.
    setEditorAreaVisible(true);
}

} // namespace Kavrello
