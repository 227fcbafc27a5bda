/*
 * Decides which surface of the window has the keyboard and keeps the layout in step with it. The
 * focus coordinator holds the wanted target and an optional overlay, the workspace store holds
 * each area's focused pane and preferred focus, and the methods here carry changes between the
 * two. Recorded focus is saved as the active area's preference, and reconcileFocus reads that
 * preference back when an area is entered. Moves and layout changes rebuild the navigation map
 * from the current layout, since directions are looked up in it. Clicks arrive through the event
 * filter and are adopted without consuming the event.
 */
#include "Kavrello/Store/KavrelloStore.h"

#include "TerminalDomain/StandardizedUrl.h"
#include "TerminalProcessDomain/TerminalProcess.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace Kavrello {

namespace {

using namespace TerminalDomain;
using E = KavrelloInternalEvent;
using Kind = KavrelloFocusTarget::Kind;
using ShellDomain::ShellLayoutCommand;

} // namespace

std::optional<KavrelloFocusTarget> KavrelloStore::effectiveFocusTarget() const
{
    // An overlay wins over the wanted target beneath it. While one is set, a terminal pane below
    // does not count as focused, which also affects the click and alert checks that use this
    // method.
    return focusCoordinator_->overlay() ? focusCoordinator_->overlay() : focusCoordinator_->desiredFocus();
}

// MARK: terminal focus and reconciliation

void KavrelloStore::requestTerminalFocus(const TerminalPaneID& pane)
{
    // The layout is told first, then the coordinator, then the listeners, so whoever reacts to the
    // event finds both already naming this pane. The event is published here because the request
    // goes to the coordinator directly and not through the focus store.
    focusStore_->callbacks().terminalFocusLayoutApply(pane);
    focusCoordinator_->requestFocus(KavrelloFocusTarget::terminalPane(pane));
    internalEventBus_->publish(E::FocusTargetChanged {});
    record(KavrelloDiagEvent::FocusRequest { QStringLiteral("terminalPane:") + pane.rawValue.left(8), QStringLiteral("requestTerminalFocus"), true });
}

// Picks one surface for the active area in a fixed order: its saved preference, the visible
// editor, the layout's focused pane, the right panel, the left panel. If none applies, focus stays
// as it is and the diagnostic record ends without a resolved name.
void KavrelloStore::reconcileFocus(const QString& callsite)
{
    ++diagReconcileCounter_;
    const std::optional<QUuid> workspace = workspaceStore_->activeWorkspaceAreaID();
    record(KavrelloDiagEvent::ReconcileBegan { workspace, callsite });
    const double start = uptime();

    std::optional<QString> resolved;
    const KavrelloWorkspaceArea* area = workspaceStore_->activeWorkspaceArea();
    const ShellDomain::ShellLayoutState& shell = workspaceStore_->shellLayout();
    // This call changes the layout only on paths that return true. When it returns false, area and
    // shell still describe the current state and the branches below can rely on them.
    if (applyPreferredFocus()) {
        resolved = QStringLiteral("preferred");
    } else if (area && area->isEditorAreaVisible) {
        focusStore_->requestFocus(KavrelloFocusTarget::editorPanel());
        resolved = QStringLiteral("editor");
    } else if (area && area->terminalLayout.focusedPaneID) {
        const TerminalPaneID pane = *area->terminalLayout.focusedPaneID;
        requestTerminalFocus(pane);
        resolved = QStringLiteral("terminal:") + pane.rawValue.left(8);
    } else if (shell.rightPanel.isVisible) {
        focusStore_->requestFocus(KavrelloFocusTarget::rightPanel());
        resolved = QStringLiteral("rightPanel");
    } else if (shell.leftPanel.isVisible) {
        focusStore_->requestFocus(KavrelloFocusTarget::leftPanel());
        resolved = QStringLiteral("leftPanel");
    }
    // Comes after the choice, because applying a preference can open the right panel and the map
    // must include it.
    rebuildFocusNavigationMap();
    const double end = uptime();
    // The difference in uptime is multiplied by 1000, so a start of 2.0 and an end of 2.003 are
    // recorded as about 3.
    record(KavrelloDiagEvent::ReconcileEnded { workspace, end * 1000 - start * 1000, resolved });
}

void KavrelloStore::rebuildFocusNavigationMap()
{
    const KavrelloWorkspaceArea* area = workspaceStore_->activeWorkspaceArea();
    KavrelloFocusNavigationMap map;
    // Without an active area the pages are built from the side panels alone, with no terminal root
    // and no editor. The map is replaced as a whole, so nothing from an earlier layout stays
    // reachable.
    map.pages = KavrelloFocusNavigationMap::buildPages(area ? area->terminalLayout.root : std::nullopt, workspaceStore_->shellLayout(),
        area && area->isEditorAreaVisible);
    focusCoordinator_->setNavigationMap(std::move(map));
}

void KavrelloStore::revealTerminalPane(const TerminalPaneID& pane)
{
    const KavrelloWorkspaceArea* active = workspaceStore_->activeWorkspaceArea();
    // The other areas are searched only if the active one does not hold the pane. The owning area
    // is activated before focus is requested, because the availability checks look only at the
    // active area's panes.
    if (!active || !active->terminalLayout.panes.contains(pane)) {
        for (const KavrelloWorkspaceArea& area : workspaceStore_->workspaceAreas()) {
            if (area.terminalLayout.panes.contains(pane)) {
                activateWorkspaceArea(area.id);
                break;
            }
        }
    }
    requestTerminalFocus(pane);
}

void KavrelloStore::focusTerminalPaneFromClick(const TerminalPaneID& pane)
{
    const KavrelloFocusTarget target = KavrelloFocusTarget::terminalPane(pane);
    // If the pane already has effective focus the layout command is skipped, so repeated clicks in
    // one terminal do not touch the layout. The click is still reported to the focus store.
    if (effectiveFocusTarget() != target)
        workspaceStore_->applyTerminalLayoutCommand(TerminalLayoutCommand::FocusPane { pane });
    focusStore_->adoptExternalFocus(target);
}

void KavrelloStore::openTerminal(const QUrl& folder)
{
    // Runs before the terminal is added: it is meant for an empty workspace, and the next command
    // puts a pane into it.
    workspaceStore_->adoptRootIfActiveWorkspaceEmpty(folder);
    workspaceStore_->applyTerminalLayoutCommand(TerminalLayoutCommand::OpenTerminal { standardizedUrl(folder) });
    if (const auto pane = focusedPane())
        requestTerminalFocus(*pane);
    rebuildFocusNavigationMap();
}

// Finds the area that owns the pane and tells whether the user is looking at it. The result is
// empty if no area contains the pane.
std::optional<KavrelloStore::PaneAlertContext> KavrelloStore::paneAlertContext(const TerminalPaneID& pane) const
{
    for (const KavrelloWorkspaceArea& area : workspaceStore_->workspaceAreas()) {
        if (!area.terminalLayout.panes.contains(pane))
            continue;
        // In view takes three things at once: the area is active, its layout focuses this pane,
        // and the effective target is this pane. With the editor focused or an overlay set, the
        // last one fails even though the pane may be on screen.
        const bool inView = workspaceStore_->activeWorkspaceAreaID() == area.id && area.terminalLayout.focusedPaneID == pane
            && effectiveFocusTarget() == KavrelloFocusTarget::terminalPane(pane);
        return PaneAlertContext { shownWorkspaceName(area), inView };
    }
    return std::nullopt;
}

QString KavrelloStore::shownWorkspaceName(const KavrelloWorkspaceArea& area)
{
    // A root folder ending in projects/api is shown as "api" whatever the area's title is. The
    // title is used only when the root gives no last component.
    const QString folder = TerminalProcessDomain::lastPathComponent(area.rootURL);
    return folder.isEmpty() ? area.title : folder;
}

void KavrelloStore::activateEditorCaret(bool isRetry)
{
    KavrelloEditorWorkbenchInterface* workbench = editorStore_->activeWorkbench();
    if (!workbench)
        return;
    // The group is focused first, so the editor area has the keyboard even if no tab is open yet.
    // The caret can only go to an editor once there is an active tab.
    workbench->focusFocusedGroup();
    if (workbench->hasActiveTab()) {
        workbench->focusActiveEditor();
        return;
    }
    // Stops after one repeat. Without this test an editor area that stays empty would start the
    // timer again and again.
    if (isRetry)
        return;
    const QPointer<KavrelloStore> self(this);
    // The DeferredFocus is created now, when the wait starts, and asked when the timer fires. That
    // lets the retry give way if the keyboard may no longer be taken by then.
    caretRetryTimer_->start(caretRetryMilliseconds, [self, keyboard = Shell::DeferredFocus()] {
        if (self && keyboard.allowsGrab())
            self->activateEditorCaret(true);
    });
}

// Saves the target as the active area's preferred focus, which applyPreferredFocus reads when the
// area is entered again. Terminal and editor targets are also recorded as visited places.
void KavrelloStore::onFocusRecorded(const KavrelloFocusTarget& target)
{
    switch (target.kind()) {
    case Kind::terminalPane:
        workspaceStore_->setActivePreferredFocus(KavrelloWorkspacePreferredFocus::terminalPane(*target.paneID()));
        workspaceStore_->recordTerminalVisit(*target.paneID());
        break;
    case Kind::editorPanel:
        workspaceStore_->setActivePreferredFocus(KavrelloWorkspacePreferredFocus::editorPanel());
        editorStore_->recordActiveEditorLocation();
        break;
    case Kind::rightPanel:
        workspaceStore_->setActivePreferredFocus(KavrelloWorkspacePreferredFocus::rightPanel());
        break;
    // These two leave the saved preference alone, so after a visit to the left panel or the
    // palette the area still remembers its last pane, editor or right panel.
    case Kind::leftPanel:
    case Kind::commandPalette:
        break;
    }
}

void KavrelloStore::editorVisibilityChanged(bool visible)
{
    const KavrelloWorkspaceArea* area = workspaceStore_->activeWorkspaceArea();
    // Read before the store is changed. Only a real change from visible to hidden goes on to
    // restore focus; hiding an editor that was already hidden must not pull focus away from where
    // it is.
    const bool wasVisible = area && area->isEditorAreaVisible;
    workspaceStore_->setEditorAreaVisible(visible);
    if (visible || !wasVisible)
        return;
    const QPointer<KavrelloStore> self(this);
    const auto restore = [self] {
        if (!self)
            return;
        // While the editor is hidden, only what is on screen can take the focus back.
        self->focusCoordinator_->restorePreviousFocus([self](const KavrelloFocusTarget& target) {
            if (!self)
                return false;
            const KavrelloWorkspaceArea* active = self->workspaceStore_->activeWorkspaceArea();
            switch (target.kind()) {
            case Kind::leftPanel:
                return self->workspaceStore_->shellLayout().leftPanel.isVisible;
            case Kind::rightPanel:
                return self->workspaceStore_->shellLayout().rightPanel.isVisible;
            case Kind::editorPanel: {
                KavrelloEditorWorkbenchInterface* workbench = self->editorStore_->activeWorkbench();
                return active && active->isEditorAreaVisible && workbench && workbench->hasOpenTabs();
            }
            case Kind::terminalPane:
                return active && active->terminalLayout.panes.contains(*target.paneID());
            case Kind::commandPalette:
                return false;
            }
            return false;
        });
        // The layout is brought into line before the event goes out, so listeners do not see the
        // keyboard in one pane and the layout naming another.
        self->layoutFollowsFocusedPane();
        self->internalEventBus_->publish(E::FocusTargetChanged {});
    };
    // Runs at once and again from the event loop. The second pass covers focus changes that arrive
    // while the hiding is still being processed, and it checks that the store still exists.
    restore();
    QMetaObject::invokeMethod(this, restore, Qt::QueuedConnection);
}

void KavrelloStore::layoutFollowsFocusedPane()
{
    // A restored pane is asked for without its layout: a closed pane's layout picks its first pane,
    // while the keyboard goes to the pane it was in before.
    const std::optional<KavrelloFocusTarget>& desired = focusCoordinator_->desiredFocus();
    const TerminalPaneID* pane = desired ? desired->paneID() : nullptr;
    const KavrelloWorkspaceArea* area = workspaceStore_->activeWorkspaceArea();
    // If the layout names pane A while pane B is wanted, FocusPane is sent for B. Nothing is sent
    // when they already agree, when the target is not a terminal, or when the pane is not in the
    // active area.
    if (pane && area && area->terminalLayout.panes.contains(*pane) && area->terminalLayout.focusedPaneID != *pane)
        workspaceStore_->applyTerminalLayoutCommand(TerminalLayoutCommand::FocusPane { *pane });
}

// MARK: availability and preference

bool KavrelloStore::isFocusTargetAvailable(const KavrelloFocusTarget& target) const
{
    // Availability is judged against the active area only, so a pane that lives in another area
    // counts as unavailable.
    const KavrelloWorkspaceArea* area = workspaceStore_->activeWorkspaceArea();
    switch (target.kind()) {
    case Kind::terminalPane:
        return area && area->terminalLayout.panes.contains(*target.paneID());
    case Kind::leftPanel:
        return workspaceStore_->shellLayout().leftPanel.isVisible;
    case Kind::rightPanel:
        return workspaceStore_->shellLayout().rightPanel.isVisible;
    case Kind::editorPanel: {
        KavrelloEditorWorkbenchInterface* workbench = editorStore_->activeWorkbench();
        // A visible editor area is not enough: without an open tab there is no editor to type in,
        // so it is passed over.
        return area && area->isEditorAreaVisible && workbench && workbench->hasOpenTabs();
    }
    case Kind::commandPalette:
        return false;
    }
    return false;
}

// Works out a preference from the area's layout and does not read its saved preferredFocus. A
// focused pane comes before the editor here, while reconcileFocus tries the visible editor first.
std::optional<KavrelloWorkspacePreferredFocus> KavrelloStore::preferredFocus(const QUuid& areaID) const
{
    const KavrelloWorkspaceArea* area = workspaceStore_->workspaceArea(areaID);
    if (!area)
        return std::nullopt;
    if (area->terminalLayout.focusedPaneID)
        return KavrelloWorkspacePreferredFocus::terminalPane(*area->terminalLayout.focusedPaneID);
    if (area->isEditorAreaVisible)
        return KavrelloWorkspacePreferredFocus::editorPanel();
    return std::nullopt;
}

// Returns true only when focus has been requested. False tells reconcileFocus to go on with its
// own order, as when the saved pane has been closed since or the editor is hidden.
bool KavrelloStore::applyPreferredFocus()
{
    const KavrelloWorkspaceArea* area = workspaceStore_->activeWorkspaceArea();
    if (!area || !area->preferredFocus)
        return false;
    // A copy, because the layout commands and focus requests below can change the area that holds
    // the original.
    const KavrelloWorkspacePreferredFocus preferred = *area->preferredFocus;
    switch (preferred.kind()) {
    case KavrelloWorkspacePreferredFocus::Kind::editorPanel:
        if (!area->isEditorAreaVisible)
            return false;
        focusStore_->requestFocus(KavrelloFocusTarget::editorPanel());
        return true;
    case KavrelloWorkspacePreferredFocus::Kind::rightPanel:
        // The right panel is opened again if it was the preference, unlike the editor, which is
        // skipped while hidden. The panel belongs to the window's shell layout and may have been
        // closed from another area.
        if (!workspaceStore_->shellLayout().rightPanel.isVisible)
            workspaceStore_->applyShellLayoutCommand(ShellLayoutCommand::SetRightPanelVisible { true });
        focusStore_->requestFocus(KavrelloFocusTarget::rightPanel());
        return true;
    case KavrelloWorkspacePreferredFocus::Kind::terminalPane:
        if (!area->terminalLayout.panes.contains(*preferred.paneID()))
            return false;
        requestTerminalFocus(*preferred.paneID());
        return true;
    case KavrelloWorkspacePreferredFocus::Kind::leftPanel:
        return false;
    }
    return false;
}

// MARK: moves

void KavrelloStore::moveFocus(KavrelloFocusDirection direction)
{
    // The map is rebuilt before the move, so the lookup cannot lead to a pane or panel that has
    // left the layout.
    rebuildFocusNavigationMap();
    const auto target = focusCoordinator_->moveFocus(direction);
    if (!target)
        return;
    internalEventBus_->publish(E::FocusTargetChanged {});
    // The coordinator has already moved, so the layout only has to follow, and only for a terminal
    // target.
    if (const TerminalPaneID* pane = target->paneID())
        workspaceStore_->applyTerminalLayoutCommand(TerminalLayoutCommand::FocusPane { *pane });
}

void KavrelloStore::moveFocusHighLevelHorizontal(KavrelloFocusDirection direction)
{
    rebuildFocusNavigationMap();
    // Up and down are ordinary moves through the coordinator. Only left and right can go past the
    // edge and open a side panel.
    if (direction != KavrelloFocusDirection::left && direction != KavrelloFocusDirection::right) {
        if (focusCoordinator_->moveFocus(direction))
            internalEventBus_->publish(E::FocusTargetChanged {});
        rebuildFocusNavigationMap();
        return;
    }
    std::optional<KavrelloFocusTarget> found;
    // Here the map is only asked for a neighbour and the coordinator does not move yet. An empty
    // map is not asked and counts as no neighbour, which leads to the side panels below.
    if (!focusCoordinator_->navigationMap().pages.empty())
        found = focusCoordinator_->navigationMap().target(focusCoordinator_->focusedTarget(), direction);
    if (found) {
        if (const TerminalPaneID* pane = found->paneID())
            focusStore_->callbacks().terminalFocusLayoutApply(*pane);
        focusStore_->requestFocus(*found);
    } else if (direction == KavrelloFocusDirection::right) {
        // Nothing lies further right, so the right panel becomes the target and is shown first if
        // hidden. With the editor at the right edge and the panel closed, one move opens the panel
        // and focuses it.
        if (!workspaceStore_->shellLayout().rightPanel.isVisible)
            workspaceStore_->applyShellLayoutCommand(ShellLayoutCommand::SetRightPanelVisible { true });
        focusStore_->requestFocus(KavrelloFocusTarget::rightPanel());
    } else {
        if (!workspaceStore_->shellLayout().leftPanel.isVisible)
            workspaceStore_->applyShellLayoutCommand(ShellLayoutCommand::SetLeftPanelVisible { true });
        focusStore_->requestFocus(KavrelloFocusTarget::leftPanel());
    }
    // Needed again at the end, because a panel opened above was not part of the map built at the
    // start.
    rebuildFocusNavigationMap();
}

// True only when a toggle is about to hide the very panel that has focus. It must be called before
// the command is applied. Commands that set visibility outright give false here and are caught by
// the comparison in applyShellCommand.
bool KavrelloStore::shouldMoveFocusAfterShellCommand(const ShellLayoutCommand& command) const
{
    const auto& focused = focusCoordinator_->focusedTarget();
    if (!focused)
        return false;
    const ShellDomain::ShellLayoutState& shell = workspaceStore_->shellLayout();
    if (std::holds_alternative<ShellLayoutCommand::ToggleLeftPanel>(command.value))
        return focused->kind() == Kind::leftPanel && shell.leftPanel.isVisible;
    if (std::holds_alternative<ShellLayoutCommand::ToggleRightPanel>(command.value))
        return focused->kind() == Kind::rightPanel && shell.rightPanel.isVisible;
    return false;
}

void KavrelloStore::applyShellCommand(const ShellLayoutCommand& command)
{
    const bool leftBefore = workspaceStore_->shellLayout().leftPanel.isVisible;
    const bool rightBefore = workspaceStore_->shellLayout().rightPanel.isVisible;
    workspaceStore_->applyShellLayoutCommand(command);
    // Visibility before and after is compared instead of the command's type, so any command that
    // ends up hiding a panel is noticed. Visible before and hidden after gives true; a panel that
    // was hidden all along gives false.
    const bool leftHidden = leftBefore && !workspaceStore_->shellLayout().leftPanel.isVisible;
    const bool rightHidden = rightBefore && !workspaceStore_->shellLayout().rightPanel.isVisible;
    const auto& focused = focusCoordinator_->focusedTarget();
    // Focus moves only if the hidden panel had it. If another surface is focused it keeps the
    // keyboard, and only the navigation map loses the panel.
    if ((leftHidden && focused && focused->kind() == Kind::leftPanel) || (rightHidden && focused && focused->kind() == Kind::rightPanel))
        focusFallBack();
    else if (leftHidden || rightHidden)
        rebuildFocusNavigationMap();
}

// MARK: resizing

void KavrelloStore::resizeFocusedSurface(KavrelloResizeDirection direction)
{
    // Focus, shell and root are taken as copies, because the commands below change the stores
    // while the old widths and the split tree are still being read.
    const std::optional<KavrelloFocusTarget> focused = focusCoordinator_->focusedTarget();
    if (!focused || focused->kind() == Kind::commandPalette)
        return;
    const ShellDomain::ShellLayoutState shell = workspaceStore_->shellLayout();
    const KavrelloWorkspaceArea* area = workspaceStore_->activeWorkspaceArea();
    const bool editorVisible = area && area->isEditorAreaVisible;
    const double mainRatio = area ? area->mainEditorTerminalSplitRatio : 0.5;
    const std::optional<TerminalLayoutNode> root = area ? area->terminalLayout.root : std::nullopt;
    const bool sideways = direction == KavrelloResizeDirection::left || direction == KavrelloResizeDirection::right;
    // Right and down count as +1, left and up as -1. For the main split, a ratio of 0.5 becomes
    // 0.5 plus the step on a move right and 0.5 minus the step on a move left.
    const double sign = (direction == KavrelloResizeDirection::right || direction == KavrelloResizeDirection::down) ? 1 : -1;

    switch (focused->kind()) {
    case Kind::leftPanel:
        if (sideways) {
            if (!shell.leftPanel.isVisible)
                workspaceStore_->applyShellLayoutCommand(ShellLayoutCommand::SetLeftPanelVisible { true });
            workspaceStore_->applyShellLayoutCommand(ShellLayoutCommand::ResizeLeftPanel { shell.leftPanel.width + sign * resizePanelStep });
        }
        break;
    case Kind::rightPanel:
        if (sideways) {
            if (!shell.rightPanel.isVisible)
                workspaceStore_->applyShellLayoutCommand(ShellLayoutCommand::SetRightPanelVisible { true });
            // The right panel grows leftwards.
            workspaceStore_->applyShellLayoutCommand(ShellLayoutCommand::ResizeRightPanel { shell.rightPanel.width - sign * resizePanelStep });
            workspaceStore_->setActivePreferredFocus(KavrelloWorkspacePreferredFocus::rightPanel());
        }
        break;
    case Kind::editorPanel:
    case Kind::terminalPane:
        // With the editor visible, a sideways resize moves the divider between editor and
        // terminals even when a pane is focused. The focused surface is saved as the preference,
        // so resizing does not change where focus returns.
        if (sideways && editorVisible) {
            setActiveMainSplitRatio(mainRatio + sign * resizeRatioStep);
            workspaceStore_->setActivePreferredFocus(focused->paneID() ? KavrelloWorkspacePreferredFocus::terminalPane(*focused->paneID())
                                                                       : KavrelloWorkspacePreferredFocus::editorPanel());
        } else if (const TerminalPaneID* pane = focused->paneID(); pane && root) {
            // Covers up and down, and sideways when the editor is hidden. The key names the split
            // in the tree that this direction adjusts for the pane; if there is none, nothing
            // changes.
            if (const auto key = splitRatioKey(*pane, direction, *root)) {
                workspaceStore_->setTerminalSplitRatio(*key, workspaceStore_->terminalSplitRatio(*key) + sign * resizeRatioStep);
                workspaceStore_->setActivePreferredFocus(KavrelloWorkspacePreferredFocus::terminalPane(*pane));
            }
        }
        break;
    case Kind::commandPalette:
        return;
    }
    rebuildFocusNavigationMap();
}

void KavrelloStore::setActiveMainSplitRatio(double ratio)
{
    workspaceStore_->setEditorTerminalSplitRatio(workspaceStore_->activeWorkspaceAreaID(), ratio);
}

// MARK: repairs

void KavrelloStore::applyFocusAfterLayoutChange()
{
    const std::optional<QUuid> workspace = workspaceStore_->activeWorkspaceAreaID();
    const double start = uptime();
    editorSync();
    focusFallBack();
    workspaceNavigator().rebuildAgents();
    record(KavrelloDiagEvent::FocusApplyAfterLayoutChange { workspace, (uptime() - start) * 1000 });
}

// Asks again for the target that is already recorded, since a modal can take the keyboard without
// changing that record. Only the editor and terminal panes are asked for again; side panels are
// left alone.
void KavrelloStore::restoreFocusAfterModal()
{
    const auto& focused = focusCoordinator_->focusedTarget();
    if (!focused)
        return;
    if (focused->kind() == Kind::editorPanel)
        focusStore_->requestFocus(KavrelloFocusTarget::editorPanel());
    else if (const TerminalPaneID* pane = focused->paneID())
        requestTerminalFocus(*pane);
}

bool KavrelloStore::handleClickFocusEvent(QObject* receiver, QEvent* event)
{
    // The widget type test also makes the static_cast below valid, as an event filter can see
    // objects that are not widgets.
    if (event->type() != QEvent::MouseButtonPress || !receiver || !receiver->isWidgetType())
        return false;
    // Only this window's panes are in its registry, so a click elsewhere finds none.
    if (const auto pane = terminalProcesses_->paneID(static_cast<QWidget*>(receiver)))
        focusTerminalPaneFromClick(*pane);
    // Returns false even when a pane was found, so the press still reaches the terminal and can
    // start a selection or place the cursor there.
    return false;
}

bool KavrelloStore::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        handleClickFocusEvent(watched, event);
    // The result of the click handler is ignored on purpose of this order: the base filter
    // decides, and QObject's own returns false, so watching for clicks blocks no event.
    return QObject::eventFilter(watched, event);
}

} // namespace Kavrello
