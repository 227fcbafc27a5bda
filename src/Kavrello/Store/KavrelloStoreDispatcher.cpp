/*
 * Turns a command value into calls on the workspace, editor, focus and terminal stores, and holds
 * the longer handlers that need more than a line or two. A command enters through perform, which
 * picks one branch by its type at compile time and reports whether it counts as handled. Branches
 * that change the layout change it first and then repair or request focus, because the focus code
 * reads the layout as it stands. Comparison bundles keep a note in loadingBundleKeyboards_ between
 * the loading placeholder and the filled bundle, so the second arrival knows whether it may still
 * take the keyboard.
 */
#include "Kavrello/Store/KavrelloStore.h"

#include "Kavrello/Panes/TitleActivity.h"

#include "EditorUI/Themes/EditorFontSettings.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"
#include "Settings/Telemetry.h"
#include "Terminal/TerminalFindController.h"
#include "Terminal/TerminalFontSettings.h"

#include <QRegularExpression>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace Kavrello {

namespace {

using namespace TerminalDomain;
using C = KavrelloCommand;
using E = KavrelloInternalEvent;
using AppMessagingDomain::AppCommandHandlingResult;
using NavigationHistoryDomain::NavigationHistoryCommand;
using Kind = KavrelloFocusTarget::Kind;

} // namespace

// The visitor is instantiated once for each alternative of command.value, so the chain of type
// tests is settled at compile time and only the matching branch is built for a given command. A
// new command type needs its own branch here, or the static_assert at the end of the chain stops
// the build.
AppCommandHandlingResult KavrelloStore::perform(const KavrelloCommand& command)
{
    KavrelloWorkspaceStore& workspaces = *workspaceStore_;
    // A lambda and not a stored pointer, because a branch may create the workbench or switch the
    // active area before asking for it. It can return null, so callers test the result.
    const auto workbench = [this]() { return editorStore_->activeWorkbench(); };
    return std::visit(
        [&](const auto& each) {
            using T = std::decay_t<decltype(each)>;
            if constexpr (std::is_same_v<T, C::WorkspacePanel>) {
                return AppCommandHandlingResult::unhandled;
            } else if constexpr (std::is_same_v<T, C::SelectRightWorkspacePanelTab>) {
                // The command toggles, so it is sent only while the panel is hidden; sent to an
                // open panel it would close the one about to receive focus.
                if (!workspaces.shellLayout().rightPanel.isVisible)
                    workspaces.applyShellLayoutCommand(ShellDomain::ShellLayoutCommand::ToggleRightPanel {});
                focusStore_->requestFocus(KavrelloFocusTarget::rightPanel());
                // The panel has been shown and focused by now, yet the answer is still unhandled,
                // so a caller must not read that answer as proof that nothing changed.
                return AppCommandHandlingResult::unhandled;
            } else {
                if constexpr (std::is_same_v<T, C::Shell>) {
                    // Has to be asked before the command is applied: the answer depends on the
                    // focused panel still being visible, and after the toggle that panel is
                    // already hidden.
                    const bool moveFocus = shouldMoveFocusAfterShellCommand(each.command);
                    applyShellCommand(each.command);
                    if (moveFocus)
                        focusFallBack();
                } else if constexpr (std::is_same_v<T, C::FocusWorkspaceArea>) {
                    activateWorkspaceArea(each.id);
                    reconcileFocus(QStringLiteral("focusWorkspaceArea"));
                } else if constexpr (std::is_same_v<T, C::FocusWorkspaceAreaAtIndex>) {
                    // With three areas the indexes 0 to 2 are accepted; 3 or -1 changes nothing
                    // and the command still counts as handled.
                    if (each.index >= 0 && each.index < workspaces.workspaceAreas().size()) {
                        activateWorkspaceArea(workspaces.workspaceAreas()[each.index].id);
                        reconcileFocus(QStringLiteral("focusWorkspaceArea"));
                    }
                } else if constexpr (std::is_same_v<T, C::RenameWorkspaceArea>) {
                    workspaces.renameWorkspaceArea(each.id, each.title);
                } else if constexpr (std::is_same_v<T, C::CloseWorkspaceArea>) {
                    closeWorkspaceArea(each.id);
                } else if constexpr (std::is_same_v<T, C::MoveWorkspaceArea>) {
                    workspaces.moveWorkspaceArea(each.id, each.beforeID);
                } else if constexpr (std::is_same_v<T, C::OpenWorkspacePath>) {
                    openWorkspacePath(each.url);
                } else if constexpr (std::is_same_v<T, C::OpenWorkspaceLocation>) {
                    openWorkspaceLocation(each.url, each.line, each.column);
                } else if constexpr (std::is_same_v<T, C::OpenTerminalAt>) {
                    openTerminal(each.url);
                } else if constexpr (std::is_same_v<T, C::SplitTerminal>) {
                    splitFocusedTerminal(each.axis);
                    // The focused pane is read after the split and not before, so the keyboard
                    // goes to the pane that the new layout names. With no focused pane there is
                    // nothing to ask for.
                    if (const auto pane = focusedPane())
                        requestTerminalFocus(*pane);
                } else if constexpr (std::is_same_v<T, C::MoveTerminal>) {
                    workspaces.moveTerminal(each.direction);
                    if (const auto pane = focusedPane())
                        requestTerminalFocus(*pane);
                } else if constexpr (std::is_same_v<T, C::MoveTerminalToNewTab>) {
                    performPaneAction({ TerminalChromeAction::Relocate { TerminalChromeAction::Relocation::newTab } }, each.paneID);
                } else if constexpr (std::is_same_v<T, C::MoveTerminalToNewWindow>) {
                    paneRelocator().relocate(each.paneID, TerminalRelocation::newWindow);
                    focusFallBack();
                } else if constexpr (std::is_same_v<T, C::OpenComparison>) {
                    // A false result means the editor did not show the comparison, and the changed
                    // file itself is opened instead.
                    if (!editorStore_->openComparison(each.document, each.takesKeyboard))
                        openComparisonFile(each.document);
                } else if constexpr (std::is_same_v<T, C::OpenComparisonBundle>) {
                    // The reloader is optional and is registered before the bundle is refreshed or
                    // opened, so it is already in place when the editor receives the bundle.
                    if (each.reload)
                        editorStore_->setComparisonBundleReloader(each.bundle.id, *each.reload);
                    // A refresh goes straight to the editor store and skips openComparisonBundle,
                    // so it neither uses up nor renews the keyboard note kept for a loading
                    // bundle.
                    if (each.refreshes)
                        editorStore_->refreshComparisonBundle(each.bundle);
                    else
                        openComparisonBundle(each.bundle);
                } else if constexpr (std::is_same_v<T, C::RevealComparisonSection>) {
                    if (editorStore_->activeAreaID()) {
                        // The workbench is ensured before it is looked up, so a section can be
                        // revealed in an area that had none until now. Without an active area
                        // there is no id to ensure one for, and the request is dropped.
                        editorStore_->ensureWorkbench(*editorStore_->activeAreaID());
                        if (KavrelloEditorWorkbenchInterface* bench = workbench())
                            bench->requestSectionReveal(each.path);
                    }
                } else if constexpr (std::is_same_v<T, C::TerminalWorkingDirectoryChanged>) {
                    // The new folder is written both to the pane's layout entry here and to the
                    // process store below; both must get the same URL or the two would disagree
                    // about where the shell is. In between, indexing is cancelled and the
                    // navigator forgets the kind it held for the pane.
                    workspaces.applyTerminalLayoutCommand(TerminalLayoutCommand::UpdatePaneWorkingDirectory { each.paneID, each.url });
                    editorStore_->cancelIndexing(QStringLiteral("cwd-changed"));
                    workspaceNavigator().forgetKind(each.paneID);
                    terminalProcessStore().updateWorkingDirectory(each.paneID, each.url);
                } else if constexpr (std::is_same_v<T, C::TerminalExited>) {
                    // Once quitting, a shell ending closes nothing: the session keeps its panes.
                    if (!isQuitting_) {
                        // A question about this pane has nothing left to ask.
                        if (pendingTerminalClose_ && pendingTerminalClose_->paneID == each.paneID)
                            setPendingTerminalClose(std::nullopt);
                        // The pane leaves the layout before focus is repaired, so the repair works
                        // from a layout that no longer contains it. The navigator refresh is
                        // scheduled last for the same reason.
                        workspaces.closeTerminalPane(each.paneID);
                        applyFocusAfterLayoutChange();
                        workspaceNavigator().scheduleRefresh();
                    }
                } else if constexpr (std::is_same_v<T, C::Focus>) {
                    moveFocus(each.direction);
                } else if constexpr (std::is_same_v<T, C::FocusHighLevelHorizontal>) {
                    moveFocusHighLevelHorizontal(each.direction);
                } else if constexpr (std::is_same_v<T, C::NavigateToHistory>) {
                    navigate(NavigationHistoryCommand::JumpTo { { each.locationID } });
                } else if constexpr (std::is_same_v<T, C::NavigateBack>) {
                    navigate(NavigationHistoryCommand::GoBack {});
                } else if constexpr (std::is_same_v<T, C::NavigateForward>) {
                    navigate(NavigationHistoryCommand::GoForward {});
                } else if constexpr (std::is_same_v<T, C::OpenCommandPalette>) {
                    openCommandPalette(each.mode);
                } else if constexpr (std::is_same_v<T, C::ToggleSessionHistory>) {
                    openCommandPalette(CommandPaletteDomain::CommandPaletteMode::history);
                } else if constexpr (std::is_same_v<T, C::CommandPaletteAction>) {
                    // The focus store is told that the palette has closed before the action runs,
                    // so focus requested by the action comes after that step and is not undone by
                    // it.
                    focusStore_->paletteDidClose();
                    performPaletteAction(each.action);
                } else if constexpr (std::is_same_v<T, C::FocusTarget>) {
                    // Only a target that names a pane has a layout to update, and the layout is
                    // told before focus is requested so that the two agree on the pane.
                    if (const TerminalPaneID* pane = each.target.paneID())
                        focusStore_->callbacks().terminalFocusLayoutApply(*pane);
                    focusStore_->requestFocus(each.target);
                } else if constexpr (std::is_same_v<T, C::ResizeFocusedSurface>) {
                    resizeFocusedSurface(each.direction);
                } else if constexpr (std::is_same_v<T, C::AdvanceWorkspaceSwitcher>) {
                    workspaces.advanceWorkspaceSwitcher(each.reverse);
                } else if constexpr (std::is_same_v<T, C::CycleEditorTab>) {
                    if (KavrelloEditorWorkbenchInterface* bench = workbench())
                        bench->selectAdjacentTab(each.reverse);
                } else if constexpr (std::is_same_v<T, C::AdjustEditorFontSize>) {
                    editorFontSettings().adjustSize(double(each.step));
                } else if constexpr (std::is_same_v<T, C::AdjustTerminalFontSize>) {
                    Terminal::TerminalFontSettings::adjustFontSize(settings(), each.step);
                } else if constexpr (std::is_same_v<T, C::TerminalTitleChanged>) {
                    terminalTitleChanged(each.paneID, each.title);
                } else if constexpr (std::is_same_v<T, C::TerminalPromptJump>) {
                    if (const auto pane = focusedPane())
                        terminalProcesses_->jumpToPromptMark(*pane, each.previous);
                } else if constexpr (std::is_same_v<T, C::OpenTerminal>) {
                    openTerminalInActiveWorkspace();
                } else if constexpr (std::is_same_v<T, C::CreateWorkspaceArea>) {
                    createWorkspaceArea();
                } else if constexpr (std::is_same_v<T, C::OpenActivePaneMenu>) {
                    openActivePaneMenu();
                } else if constexpr (std::is_same_v<T, C::SplitEditorRight>) {
                    editorStore_->splitEditorRight();
                    rebuildFocusNavigationMap();
                } else if constexpr (std::is_same_v<T, C::SplitEditorDown>) {
                    editorStore_->splitEditorDown();
                    rebuildFocusNavigationMap();
                } else if constexpr (std::is_same_v<T, C::CloseActiveSurface>) {
                    closeActiveSurface();
                } else if constexpr (std::is_same_v<T, C::FocusReturnHome>) {
                    // The predicate limits the return to surfaces that can take focus now, such as
                    // a pane still in the active area or a panel that is visible. The coordinator
                    // changes focus without going through the focus store, so the event is
                    // published here.
                    focusCoordinator_->returnToPrimary([this](const KavrelloFocusTarget& target) { return isFocusTargetAvailable(target); });
                    internalEventBus_->publish(E::FocusTargetChanged {});
                    rebuildFocusNavigationMap();
                } else if constexpr (std::is_same_v<T, C::CommitWorkspaceSwitcher>) {
                    commitWorkspaceSwitcher();
                } else if constexpr (std::is_same_v<T, C::CancelWorkspaceSwitcher>) {
                    cancelWorkspaceSwitcher();
                } else if constexpr (std::is_same_v<T, C::SaveActiveDocument>) {
                    if (KavrelloEditorWorkbenchInterface* bench = workbench())
                        bench->saveActiveDocument();
                } else if constexpr (std::is_same_v<T, C::OpenFind>) {
                    if (KavrelloEditorWorkbenchInterface* bench = workbench())
                        bench->openFind();
                } else if constexpr (std::is_same_v<T, C::CloseFind>) {
                    if (KavrelloEditorWorkbenchInterface* bench = workbench())
                        bench->closeFind();
                } else if constexpr (std::is_same_v<T, C::OpenGoToLine>) {
                    if (KavrelloEditorWorkbenchInterface* bench = workbench())
                        bench->openGoToLine();
                } else if constexpr (std::is_same_v<T, C::ResetEditorFontSize>) {
                    editorFontSettings().resetSize();
                } else if constexpr (std::is_same_v<T, C::ResetTerminalFontSize>) {
                    Terminal::TerminalFontSettings::resetFontSize(settings());
                } else if constexpr (std::is_same_v<T, C::OpenTerminalFind>) {
                    openTerminalFind();
                } else if constexpr (std::is_same_v<T, C::CopyLastCommandOutput>) {
                    if (const auto pane = focusedPane())
                        terminalProcesses_->copyLastCommandOutput(*pane);
                } else if constexpr (std::is_same_v<T, C::ToggleShortcutsCheatSheet>) {
                    setShortcutsCheatSheetPresented(!isShortcutsCheatSheetPresented_);
                } else if constexpr (std::is_same_v<T, C::RestoreFocusAfterModalDismiss>) {
                    const QPointer<KavrelloStore> self(this);
                    // The call is posted to the event loop, so focus is restored only after the
                    // current handler has returned. The QPointer is tested when the call runs, as
                    // the store may be gone by then.
                    QMetaObject::invokeMethod(
                        this,
                        [self] {
                            if (self)
                                self->restoreFocusAfterModal();
                        },
                        Qt::QueuedConnection);
                } else {
                    // AdjustTerminalFontSize has its own branch above, so no type that gets this
                    // far can satisfy the test. The condition depends on T and is checked only if
                    // a command falls through, which turns a forgotten branch into a compile
                    // error.
                    static_assert(std::is_same_v<T, C::AdjustTerminalFontSize>, "every command has its row");
                }
                // Reached by the branches above even when their guard found nothing to do, such as
                // a missing workbench or no focused pane. Handled means the command was recognised
                // here, not that something changed.
                return AppCommandHandlingResult::handled;
            }
        },
        command.value);
}

// Runs once for the loading placeholder and again when the documents arrive. The placeholder takes
// the keyboard and leaves a note under the bundle's id; the filled bundle takes the note out and
// grabs the keyboard only if the note still allows it. Since the note is removed on use, opening
// the same bundle a third time finds none and takes the keyboard like a fresh request.
void KavrelloStore::openComparisonBundle(const EditorDomain::EditorComparisonBundle& bundle)
{
    // A bundle still loading comes as the user asks for it, and takes the keyboard.
    const std::optional<Shell::DeferredFocus> opened
        = loadingBundleKeyboards_.contains(bundle.id) ? std::optional(loadingBundleKeyboards_.take(bundle.id)) : std::nullopt;
    // Only a filled bundle that follows its own placeholder can be refused the keyboard. A loading
    // bundle passes the first test, and one opened with its documents already present has no note
    // and passes the second.
    const bool takesKeyboard = bundle.isLoading() || !opened || opened->allowsGrab();
    // The placeholder of a bundle still loading has nothing to show yet.
    if (!editorStore_->openComparisonBundle(bundle, takesKeyboard) && !bundle.documents.empty())
        openComparisonFile(bundle.documents.front());
    // Noted once the placeholder has the keyboard: a click elsewhere since is the user's.
    if (bundle.isLoading())
        loadingBundleKeyboards_.insert(bundle.id, Shell::DeferredFocus());
}

void KavrelloStore::openComparisonFile(const EditorDomain::EditorComparisonDocument& document)
{
    // An editor that shows no comparisons opens a working-tree change's file at its first
    // changed line; a side that is not a file on disk (the index, a commit) opens nothing.
    const auto& editable = document.right.editableDocumentID;
    // The order matters: the optional is tested before it is dereferenced, and the absolute path
    // test keeps a relative name from being resolved against the process's current directory.
    if (!editable || !QDir::isAbsolutePath(editable->rawValue) || !QFileInfo(editable->rawValue).isFile())
        return;
    const qint64 line = document.hunks.empty() ? 1 : std::max<qint64>(1, document.hunks.front().newRange.start);
    openWorkspaceLocation(QUrl::fromLocalFile(editable->rawValue), line, 1);
}

void KavrelloStore::openCommandPalette(CommandPaletteDomain::CommandPaletteMode mode)
{
    // Without a palette nothing opens, so focus never waits on one.
    if (!commandPaletteStore_)
        return;
    // The coordinator gets the pane that is focused now, before the palette is presented and its
    // field asks for the keyboard. Asked later, the focused pane could already be a different
    // answer.
    focusCoordinator_->paletteWillOpen(focusedPane());
    internalEventBus_->publish(E::FocusTargetChanged {});
    commandPaletteStore_->present(mode);
    Settings::captureTelemetryEvent(QStringLiteral("command_palette_opened"), {}, settings());
    // The effect is an optional callback, so it is tested first. It runs after present, because
    // the field must belong to a palette that has been told to show.
    if (focusCoordinator_->effects().requestCommandPaletteFieldFocus)
        focusCoordinator_->effects().requestCommandPaletteFieldFocus();
}

// Closes whatever holds focus, with a meaning that depends on the kind: a side panel is hidden,
// the editor loses its active tab, and a terminal goes through its own closing path. With no
// focus, or with the palette focused, nothing happens.
void KavrelloStore::closeActiveSurface()
{
    // Taken as a copy, so the switch keeps working on the surface that was focused at the start
    // even though the branches move focus.
    const auto focused = focusCoordinator_->focusedTarget();
    if (!focused)
        return;
    switch (focused->kind()) {
    case Kind::leftPanel:
        // Sets visibility outright and does not toggle, so the result is a hidden panel whatever
        // its state was. Focus then has to move, since its surface is gone.
        workspaceStore_->applyShellLayoutCommand(ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { false });
        focusFallBack();
        break;
    case Kind::rightPanel:
        workspaceStore_->applyShellLayoutCommand(ShellDomain::ShellLayoutCommand::SetRightPanelVisible { false });
        focusFallBack();
        break;
    case Kind::editorPanel:
        if (KavrelloEditorWorkbenchInterface* bench = editorStore_->activeWorkbench())
            bench->closeActiveTab();
        break;
    case Kind::terminalPane:
        closeFocusedTerminal();
        break;
    case Kind::commandPalette:
        break;
    }
}

// A title feeds three things in turn: the pane's stored title, the agent's busy or idle state, and
// the agent's goal. The kind remembered by the navigator is dropped on each title, whether or not
// a goal was found.
void KavrelloStore::terminalTitleChanged(const TerminalPaneID& pane, const QString& title)
{
    workspaceStore_->updateTerminalPaneTitle(pane, title);
    const std::optional<QString> program = terminalProcesses_->foregroundProcessName(pane);
    const TitleActivity activity = parseTerminalTitleActivity(title);
    // A title that is not recognised reports nothing, so the last reported activity stays as it
    // was and is not reset to idle.
    if (activity.recognised)
        terminalProcesses_->agents.reportTitleActivity(pane, !activity.isIdle, program);
    // Only an agent's title states a goal: a shell's or an editor's title is no task. The shell's
    // own title for the command line that started the agent ("cd repo && claude") can be read
    // after the agent took the foreground: a title without the agent's mark that names the
    // program as a word is that command line.
    const bool marked = title.contains(QChar(0x2733));
    // For "cd repo && claude" the split gives cd, repo and claude; with claude in the foreground
    // the last word matches and the title is taken as a command line. Whole words are compared, so
    // "claude-notes" does not match. Without a known foreground program the test is false.
    const bool isCommandLine = !marked && program
        && title.split(QRegularExpression(QStringLiteral("[\\s;&|()]+")), Qt::SkipEmptyParts).contains(*program);
    // An unknown program compares unequal to the name, so without one only the mark lets a title
    // through. A marked title is never treated as a command line, even when it contains the
    // program's name.
    if ((program == QStringLiteral("claude") || marked) && !isCommandLine) {
        if (const auto goal = paneTitle(title)) {
            terminalProcessStore().recordAgentGoal(pane, goal);
            workspaceNavigator().setGoal(*goal, pane);
        }
    }
    workspaceNavigator().forgetKind(pane);
}

void KavrelloStore::openTerminalFind()
{
    const auto pane = focusedPane();
    if (!pane)
        return;
    terminalFindPane_ = pane;
    Terminal::TerminalFindController& find = Terminal::TerminalFindController::shared();
    // The use is counted before the controller is given the new pane, because afterwards the ids
    // would be equal. Asking for find again on the pane that already has the bar is not counted.
    if (find.activePaneID() != pane->rawValue)
        Settings::captureTelemetryEvent(QStringLiteral("terminal_find_used"), {}, settings());
    // The pane's view in the workspace area shows the bar while the controller names the pane.
    Terminal::TerminalFindController::shared().setActivePaneID(pane->rawValue);
}

} // namespace Kavrello
