/*
 * Carries out the user-level operations on workspaces, terminal panes, agent sessions, files and
 * navigation history by sequencing calls to the stores that hold the state. Switching, creating or
 * closing a workspace changes workspaceStore_ first, then syncs the editor, then settles focus.
 * Work that may finish later, such as a close waiting on unsaved text or a timer firing, holds a
 * QPointer to the store and checks the state again when it runs. Resuming a session either reveals
 * the pane already running it or prepares a pane and types a command there, so focus must have
 * moved before text goes to the focused pane.
 */
#include "Kavrello/Store/KavrelloStore.h"

#include "Common/Overloaded.h"
#include "Kavrello/Agents/ClaudeSessionLookup.h"
#include "Marrowick/View/LocalProcessTerminalView.h"
#include "Shell/SplitTree/BinarySplitLayout.h"
#include "Shell/SplitTreeView/SplitTreeView.h"
#include "TerminalDomain/StandardizedUrl.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <limits>

namespace Kavrello {

namespace {

using namespace TerminalDomain;
using NavigationHistoryDomain::NavigationLocation;
using NavigationHistoryDomain::NavigationTarget;

} // namespace

// A refusal is reported and returns before the layout is touched, which lets resumeSession stop
// instead of typing its command into the pane that was already there. True means the split was
// passed on to workspaceStore_.
bool KavrelloStore::splitFocusedTerminal(TerminalSplitAxis axis)
{
    if (const auto refusal = splitRefusal(axis)) {
        if (toasts_)
            toasts_->notifyFailed(QStringLiteral("No room to split this pane"), *refusal);
        return false;
    }
    workspaceStore_->splitTerminal(axis);
    return true;
}

// Gives the message for a split that would leave some terminal pane under the minimum grid. An
// empty result means the split may go ahead, and that includes the cases where nothing can be
// measured: no focused pane, a hidden view, no enclosing split view or a leaf without size.
std::optional<QString> KavrelloStore::splitRefusal(TerminalSplitAxis axis) const
{
    const auto pane = focusedPane();
    const Terminal::PasteTerminalView* view = pane ? terminalProcesses_->view(*pane) : nullptr;
    if (view == nullptr || !view->isVisible())
        return std::nullopt;
    // Walks up to the nearest enclosing split view, stopping at the first match. A class template
    // cannot carry Q_OBJECT, so dynamic_cast does the test here rather than qobject_cast.
    const SplitTreeView<>* splitView = nullptr;
    for (const QWidget* up = view->parentWidget(); up != nullptr && splitView == nullptr; up = up->parentWidget())
        splitView = dynamic_cast<const SplitTreeView<>*>(up);
    const LayoutLeaf focused = LayoutLeaf::terminal(*pane);
    const QWidget* leaf = splitView != nullptr ? splitView->leafView(focused) : nullptr;
    if (leaf == nullptr || !splitView->tree() || leaf->size().isEmpty())
        return std::nullopt;
    // The whole layout after the split, laid out as the window would: a split can squeeze panes
    // beside the one split, not only halve it. Each keeps the header, status bar and margins
    // around its terminal that the focused one has.
    const LayoutLeaf added = LayoutLeaf::terminal(TerminalPaneID(QStringLiteral("\x01split")));
    // A trial tree only: the added leaf has a made-up pane id, starting with a control character
    // to keep it apart from real ones, and is used just to compute rectangles.
    const LayoutTree after = splitView->tree()->replacing(focused,
        LayoutTree::split(splitAxis(axis), LayoutTree::leaf(focused), LayoutTree::leaf(added)));
    // What surrounds the terminal inside its leaf. A leaf of 800x600 with a view of 780x550 gives
    // 20x50, so a pane placed at 400x600 has 380x550 left for its grid.
    const QSize chrome = leaf->size() - view->size();
    std::optional<QSize> smallest;
    const QHash<LayoutLeaf, QRect> placement = splitView->placement(after);
    for (auto placed = placement.cbegin(); placed != placement.cend(); ++placed) {
        // Editor leaves have no columns or rows to hold to the minimum.
        if (placed.key().isEditor())
            continue;
        // The focused view converts pixels to cells for every pane, so they are all measured by
        // its metrics. A null grid abandons the whole check rather than refusing the split.
        const QSize grid = view->gridSizeFor(placed.value().size() - chrome);
        if (grid.isNull())
            return std::nullopt;
        // Width and height are reduced separately, so the result may combine two panes: 80x10 and
        // 20x40 give 20x10. Since both minimums must hold for each pane, testing this one size
        // equals testing them all. The first pane is bounded by itself.
        smallest = grid.boundedTo(smallest.value_or(grid));
    }
    if (!smallest || (smallest->width() >= minimumSplitColumns && smallest->height() >= minimumSplitRows))
        return std::nullopt;
    // One line in the toast.
    return QStringLiteral("Each pane needs %1 columns and %2 rows.").arg(minimumSplitColumns).arg(minimumSplitRows);
}

void KavrelloStore::activateWorkspaceArea(const QUuid& requested)
{
    // Callers pass ids from the workspace list this changes: a reference would dangle.
    const QUuid areaID = requested;
    // Read before the activation replaces it, so the record can name the workspace being left.
    const std::optional<QUuid> previous = workspaceStore_->activeWorkspaceAreaID();
    // Zeroed before the switch starts, so the count in the closing record belongs to this switch
    // alone.
    diagReconcileCounter_ = 0;
    const double start = uptime();
    record(KavrelloDiagEvent::WorkspaceSwitchBegan { previous, areaID, QStringLiteral("activateWorkspaceArea") });
    workspaceStore_->activateWorkspaceArea(areaID);
    editorSync();
    reconcileFocus(QStringLiteral("activateWorkspaceArea"));
    // The difference in uptime is scaled by a thousand: 0.025 is recorded as 25.
    record(KavrelloDiagEvent::WorkspaceSwitchEnded { areaID, (uptime() - start) * 1000, diagReconcileCounter_ });
}

void KavrelloStore::createWorkspaceArea(const std::optional<QUrl>& rootURL)
{
    workspaceStore_->createWorkspaceArea(rootURL);
    editorSync();
    reconcileFocus(QStringLiteral("createWorkspaceArea"));
}

void KavrelloStore::closeWorkspaceArea(const QUuid& areaID)
{
    const QPointer<KavrelloStore> self(this);
    // The area's unsaved editor text is on disk before it goes; what cannot simply be written
    // is asked about, and a cancelled question keeps the workspace.
    editorStore_->prepareToClose(areaID, unsavedEditsPresenter, [self, areaID](bool ready) {
        // The answer may come after the store is gone or the area has been closed another way. The
        // pointer is tested first because the last test goes through it.
        if (!self || !ready || !self->workspaceStore_->workspaceArea(areaID))
            return;
        self->workspaceStore_->closeWorkspaceArea(areaID);
        self->editorSync();
        self->focusFallBack();
        self->workspaceNavigator().rebuildAgents();
    });
}

void KavrelloStore::commitWorkspaceSwitcher()
{
    // With no switcher open there is nothing to commit, and the focus pass is skipped too.
    if (!workspaceStore_->workspaceSwitcher())
        return;
    workspaceStore_->commitWorkspaceSwitcher();
    editorSync();
    reconcileFocus(QStringLiteral("commitWorkspaceSwitcher"));
}

void KavrelloStore::cancelWorkspaceSwitcher()
{
    workspaceStore_->cancelWorkspaceSwitcher();
}

void KavrelloStore::openTerminalInActiveWorkspace()
{
    // The new terminal starts in the active workspace's root, or in cwdURL_ when no workspace is
    // active.
    const KavrelloWorkspaceArea* area = workspaceStore_->activeWorkspaceArea();
    openTerminal(area ? area->rootURL : cwdURL_);
}

void KavrelloStore::openActivePaneMenu()
{
    const KavrelloWorkspaceArea* area = workspaceStore_->activeWorkspaceArea();
    const auto pane = focusedPane();
    if (!area || !pane)
        return;
    QWidget* view = terminalProcesses_->view(*pane);
    if (!view)
        return;
    // Counts the panes of the active workspace: one pane gives false, two or more give true.
    const bool canMoveToNewTab = area->terminalLayout.panes.size() > 1;
    if (paneMenuPresenter)
        paneMenuPresenter(*pane, view, canMoveToNewTab);
}

void KavrelloStore::performPaneAction(const TerminalChromeAction& action, const TerminalPaneID& pane)
{
    // The pane is revealed first because splitting and moving take no pane argument and act on
    // whichever one is focused.
    revealTerminalPane(pane);
    std::visit(Common::Overloaded {
                   [&](const TerminalChromeAction::Split& split) {
                       splitFocusedTerminal(split.axis);
                       // Focus is read again because the split may have changed it. This also runs
                       // after a refused split, giving the keyboard back to the pane.
                       if (const auto focused = focusedPane())
                           requestTerminalFocus(*focused);
                   },
                   [&](const TerminalChromeAction::Move& move) {
                       workspaceStore_->moveTerminal(move.direction);
                       if (const auto focused = focusedPane())
                           requestTerminalFocus(*focused);
                   },
                   [&](const TerminalChromeAction::Relocate& relocate) {
                       paneRelocator().relocate(pane, relocate.target);
                       // A pane sent to a new tab gets the keyboard only if it is the focused one
                       // by now. One sent to a new window leaves focus here to fall back to
                       // another pane. Other targets request nothing.
                       if (relocate.target == TerminalRelocation::newTab && focusedPane() == pane)
                           requestTerminalFocus(pane);
                       else if (relocate.target == TerminalRelocation::newWindow)
                           focusFallBack();
                   },
                   [&](TerminalChromeAction::Plain plain) {
                       if (plain == TerminalChromeAction::Plain::newTerminal)
                           openTerminalInActiveWorkspace();
                   },
               },
        action.value);
}

void KavrelloStore::closeFocusedTerminal()
{
    if (const auto pane = focusedPane())
        closeTerminal(*pane);
}

// Closes at once when the pane has no foreground job. Otherwise it only stores the question, and
// the pane stays until confirmPendingTerminalClose is called.
void KavrelloStore::closeTerminal(const TerminalPaneID& pane)
{
    if (terminalProcesses_->hasForegroundJob(pane)) {
        setPendingTerminalClose(PendingTerminalClose { terminalProcesses_->foregroundShownName(pane).value_or(QStringLiteral("A process")), pane });
        return;
    }
    closePaneWhenItsWorkspaceMayGo(pane);
}

void KavrelloStore::confirmPendingTerminalClose()
{
    if (!pendingTerminalClose_)
        return;
    // Keys typed while the question was up, or a shell that ended behind it, may have moved
    // focus: only the pane asked about is ended.
    const TerminalPaneID pane = pendingTerminalClose_->paneID;
    // Cleared even if the pane turns out to be gone, so no stale question remains. The id was
    // copied beforehand because this empties the optional that held it.
    setPendingTerminalClose(std::nullopt);
    if (!containsTerminalPane(pane))
        return;
    closePaneWhenItsWorkspaceMayGo(pane);
}

// Shared end of the direct and the confirmed close. A pane with siblings goes immediately; the
// only pane of a workspace waits for the editor to be ready, and stays if the answer is no.
void KavrelloStore::closePaneWhenItsWorkspaceMayGo(const TerminalPaneID& pane)
{
    const QPointer<KavrelloStore> self(this);
    // Captures the id by value and looks the pane up again, since it may run long after this
    // method has returned and the pane may have closed meanwhile.
    const auto close = [self, pane] {
        if (!self || !self->containsTerminalPane(pane))
            return;
        self->workspaceStore_->closeTerminalPane(pane);
        self->applyFocusAfterLayoutChange();
    };
    // The last pane takes its workspace with it: its editor's unsaved text is settled first.
    for (const KavrelloWorkspaceArea& area : workspaceStore_->workspaceAreas()) {
        if (area.terminalLayout.panes.contains(pane) && area.terminalLayout.panes.size() == 1) {
            editorStore_->prepareToClose(area.id, unsavedEditsPresenter, [close](bool ready) {
                if (ready)
                    close();
            });
            // Leaving here matters: if the callback has already run, the area is gone from the
            // list this loop walks.
            return;
        }
    }
    close();
}

void KavrelloStore::cancelPendingTerminalClose()
{
    // Only the question is dropped; the pane and its process are left alone.
    setPendingTerminalClose(std::nullopt);
}

void KavrelloStore::flashTerminalPane(const TerminalPaneID& pane)
{
    setFlashingTerminalPaneID(pane);
    const QPointer<KavrelloStore> self(this);
    // Restarting the one timer: a newer flash is never cut short by an older one.
    flashClearTimer_->start(flashMilliseconds, [self, pane] {
        // Clears the mark only while it still names this pane, so a flash since set on another
        // pane survives.
        if (self && self->flashingTerminalPaneID_ == pane)
            self->setFlashingTerminalPaneID(std::nullopt);
    });
}

void KavrelloStore::typeIntoFocusedPane(const QString& text)
{
    // The carriage return is what the Enter key sends, so the text is submitted at once. Without a
    // focused pane it is dropped.
    if (const auto pane = focusedPane())
        terminalProcesses_->sendInput(*pane, text + u'\r');
}

// Placement 0 uses the focused pane if its shell is free and a new terminal otherwise, 1 splits
// the focused pane, and any other value opens a new terminal. A fork skips both checks for a pane
// already running the session.
void KavrelloStore::resumeSession(const QString& entryID, quint8 placement, bool fork)
{
    const QList<KavrelloAgentsNavigatorInterface::SessionHistoryEntry> entries = workspaceNavigator().sessionHistoryEntries();
    const auto entry = std::find_if(entries.cbegin(), entries.cend(), [&](const auto& each) { return each.id == entryID; });
    if (entry == entries.cend())
        return;
    // A shortcut for placement 0 only. For the other placements the paneRunningSession check
    // further down still finds a live session.
    if (!fork && placement == 0 && entry->livePane) {
        revealTerminalPane(*entry->livePane);
        return;
    }
    const auto command = workspaceNavigator().resumeCommand(*entry, fork);
    if (!command)
        return;
    // A session that still runs is shown: a second process on it would write over the first.
    if (!fork) {
        if (const auto live = paneRunningSession(command->sessionId)) {
            revealTerminalPane(*live);
            return;
        }
    }
    // A session stored without a folder starts in the active workspace's root.
    QUrl folder = command->folder;
    // toLocalFile is also empty for a URL that is not a local file, so such a folder takes the
    // fallback too: the first root of the active workspace, else cwdURL_.
    if (folder.toLocalFile().isEmpty()) {
        const KavrelloWorkspaceArea* active = workspaceStore_->activeWorkspaceArea();
        const QList<QUrl> roots = active ? KavrelloWorkspaceStore::roots(*active) : QList<QUrl> {};
        folder = roots.isEmpty() ? cwdURL_ : roots.first();
    }
    // Combines folder and command for a shell that is already running or comes from a split. A
    // terminal opened in the folder is given the bare command line instead.
    const auto text = resumeText(folder.toLocalFile(), command->commandLine);
    if (!text)
        return;
    if (placement == 0) {
        // Typed only where the shell itself reads it: an agent, editor or REPL in the foreground
        // would take the line as its own input.
        const auto pane = focusedPane();
        if (pane && !paneRunsAgent(*pane) && !terminalProcesses_->hasForegroundJob(*pane)) {
            terminalProcesses_->sendInput(*pane, *text + u'\r');
            requestTerminalFocus(*pane);
        } else {
            // Typing goes to the focused pane, so this order relies on openTerminal leaving the
            // new terminal focused.
            openTerminal(folder);
            typeIntoFocusedPane(command->commandLine);
        }
    } else if (placement == 1) {
        // After a refused split the old pane still has focus, and going on would type the command
        // into it.
        if (!splitFocusedTerminal(TerminalSplitAxis::vertical))
            return;
        if (const auto pane = focusedPane())
            requestTerminalFocus(*pane);
        typeIntoFocusedPane(*text);
    } else {
        openTerminal(folder);
        typeIntoFocusedPane(command->commandLine);
    }
}

// Resumes an agent in a new terminal, unless its session is still running in some pane, which is
// then revealed. Nothing happens without a local folder and a command line.
void KavrelloStore::resumeAgent(const AgentSession& session)
{
    const auto command = workspaceNavigator().agentResumeCommand(session);
    if (!command || command->folder.toLocalFile().isEmpty() || command->commandLine.isEmpty())
        return;
    if (const auto live = paneRunningSession(command->sessionId)) {
        revealTerminalPane(*live);
        return;
    }
    // Resumed where the session belongs, not in the workspace that happens to be on screen.
    const QList<KavrelloWorkspaceArea>& areas = workspaceStore_->workspaceAreas();
    const bool known = std::any_of(areas.cbegin(), areas.cend(), [&](const KavrelloWorkspaceArea& area) { return area.id == session.workspaceAreaID; });
    // Switches only when the session's workspace still exists and is not already active. If it has
    // been closed, the terminal opens from the current workspace.
    if (known && workspaceStore_->activeWorkspaceAreaID() != session.workspaceAreaID)
        activateWorkspaceArea(session.workspaceAreaID);
    openTerminal(command->folder);
    typeIntoFocusedPane(command->commandLine);
}

// Looks for the session among the known agent panes in two ways: by the id the navigator holds for
// the pane, then, for Claude agents, by a lookup starting from the pane's shell process.
std::optional<TerminalPaneID> KavrelloStore::paneRunningSession(const QString& sessionId) const
{
    // An empty id could otherwise match a pane whose own session id is empty.
    if (sessionId.isEmpty())
        return std::nullopt;
    std::optional<ClaudeSessionLookup> claudeSessions;
    for (const AgentSession& agent : workspaceNavigator().codingAgents()) {
        if (workspaceNavigator().paneSessionId(agent.paneID) == sessionId)
            return agent.paneID;
        if (agent.kind != AgentKind::claude)
            continue;
        const auto shell = terminalProcesses_->processID(agent.paneID);
        if (!shell)
            continue;
        // Built when the first Claude pane with a shell process needs it, then reused for the
        // remaining panes of this call.
        if (!claudeSessions)
            claudeSessions.emplace(homeDirectory_);
        if (claudeSessions->claudeSessionId(*shell) == sessionId)
            return agent.paneID;
    }
    return std::nullopt;
}

bool KavrelloStore::paneRunsAgent(const TerminalPaneID& pane) const
{
    return workspaceNavigator().paneRunsAgent(pane);
}

void KavrelloStore::openFileFromUser(const QUrl& url, const std::optional<KavrelloOrderedTextRange>& selection)
{
    ++userDrivenIndexingPulse_;
    // The editor and the indexing intent both get this one standardized form, so they refer to the
    // file by the same URL.
    const QUrl standardized = standardizedUrl(url);
    editorStore_->openFileInActiveArea(standardized, selection, true);
    applyIndexingIntent({ KavrelloIndexingIntent::Kind::fileContext, standardized });
    rebuildFocusNavigationMap();
}

void KavrelloStore::openWorkspaceLocation(const QUrl& url, qint64 line, qint64 column)
{
    // A directory opens as a terminal there, and the line and column are ignored.
    if (isDirectory(url)) {
        openTerminal(url);
        return;
    }
    const int atLine = int(std::clamp<qint64>(line, 1, std::numeric_limits<int>::max()));
    const int atColumn = int(std::clamp<qint64>(column, 1, std::numeric_limits<int>::max()));
    openFileFromUser(url, KavrelloOrderedTextRange { atLine, atColumn, atLine, atColumn });
}

void KavrelloStore::openWorkspacePath(const QUrl& url)
{
    if (isDirectory(url)) {
        openTerminal(url);
        return;
    }
    openFileFromUser(url, std::nullopt);
}

// Applies the intent now and once more after the retry delay. The timer's callback keeps its own
// copy, as the caller's intent may be gone by then.
void KavrelloStore::applyIndexingIntent(const KavrelloIndexingIntent& intent)
{
    editorStore_->updateIndexing(intent, false);
    const QPointer<KavrelloStore> self(this);
    indexingRetryTimer_->start(indexingRetryMilliseconds, [self, intent] {
        if (self)
            self->editorStore_->updateIndexing(intent, false);
    });
}

void KavrelloStore::performPaletteAction(const CommandPaletteDomain::CommandPaletteAction& action)
{
    if (const auto* open = action.asOpenFile())
        openWorkspacePath(QUrl::fromLocalFile(open->path));
    else if (const auto* location = action.asOpenLocation())
        openWorkspaceLocation(QUrl::fromLocalFile(location->path), location->line, location->column);
    else if (const auto* run = action.asRunCommand())
        runPaletteCommand(run->invocation.id.rawValue, run->invocation.payload);
}

// Shows a place taken from the history. Unlike openFileFromUser it neither raises the indexing
// pulse nor applies an indexing intent.
void KavrelloStore::openNavigationLocation(const NavigationLocation& location)
{
    if (const auto* file = location.target.as<NavigationTarget::File>()) {
        const std::optional<KavrelloOrderedTextRange> range = location.selection ? orderedTextRange(*location.selection) : std::nullopt;
        editorStore_->openFileInActiveArea(QUrl::fromLocalFile(file->path), range, false);
    } else if (location.target.as<NavigationTarget::VirtualDocument>()) {
        // The editor area is made visible and the document opened before its panel is asked to
        // take focus.
        workspaceStore_->setEditorAreaVisible(true);
        editorStore_->open(location);
        focusStore_->requestFocus(KavrelloFocusTarget::editorPanel());
    } else if (const auto* session = location.target.as<NavigationTarget::TerminalSession>()) {
        const TerminalPaneID pane(session->id);
        requestTerminalFocus(pane);
        flashTerminalPane(pane);
    }
    rebuildFocusNavigationMap();
}

// A file counts while its path exists on disk and a terminal while some workspace holds its pane.
// Other targets, such as virtual documents, are always kept.
bool KavrelloStore::isNavigationLocationValid(const NavigationLocation& location) const
{
    if (const auto* file = location.target.as<NavigationTarget::File>())
        return QFileInfo::exists(file->path);
    if (const auto* session = location.target.as<NavigationTarget::TerminalSession>())
        return containsTerminalPane(TerminalPaneID(session->id));
    return true;
}

// Searches every workspace, not just the active one, so a pane in the background still counts as
// present.
bool KavrelloStore::containsTerminalPane(const TerminalPaneID& pane) const
{
    for (const KavrelloWorkspaceArea& area : workspaceStore_->workspaceAreas()) {
        if (area.terminalLayout.panes.contains(pane))
            return true;
    }
    return false;
}

void KavrelloStore::navigate(const NavigationHistoryDomain::NavigationHistoryCommand& command)
{
    const QPointer<const KavrelloStore> self(this);
    // Dead entries are dropped before the command is applied, so that going back does not land on
    // a deleted file or a closed pane. If the store is gone, the predicate keeps everything.
    workspaceStore_->retainNavigationLocations([self](const NavigationLocation& location) {
        return !self || self->isNavigationLocationValid(location);
    });
    const auto event = workspaceStore_->applyNavigationCommand(command);
    if (!event)
        return;
    // Only a navigation request opens something; any other event ends here.
    if (const auto* requested = event->as<NavigationHistoryDomain::NavigationHistoryEvent::NavigationRequested>())
        openNavigationLocation(requested->location);
}

} // namespace Kavrello
