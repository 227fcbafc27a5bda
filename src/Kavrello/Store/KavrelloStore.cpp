#include "Kavrello/Store/KavrelloStore.h"
#include "Common/Overloaded.h"

#include "DomainCoding/RawValues.h"
#include "TerminalDomain/StandardizedUrl.h"

#include <QFileInfo>
#include <QTextBoundaryFinder>

namespace Kavrello {

namespace {

using namespace TerminalDomain;
using C = KavrelloCommand;
using E = KavrelloInternalEvent;
using AppMessagingDomain::AppCommandHandlingResult;

using Common::Overloaded;

bool isAlphanumeric(char32_t scalar)
{
    switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

bool isDirectory(const QUrl& url)
{
    const QFileInfo info(url.toLocalFile());
    return info.exists() ? info.isDir() : url.path().endsWith(u'/');
}

} // namespace

KavrelloStore::KavrelloStore(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , internalEventBus_(KavrelloInternalEventBus::create())
    , terminalProcesses_(std::make_unique<Terminal::TerminalProcesses>(std::move(dependencies.shell)))
    // Subscribed before the stores that publish while they are made exist, so nothing is lost.
    , subscription_(internalEventBus_->subscribe())
    , focusCoordinator_(std::move(dependencies.focusCoordinator))
{
    KavrelloWorkspaceStore::Dependencies workspace;
    workspace.cwdURL = dependencies.cwdURL;
    workspace.eventBus = internalEventBus_;
    workspace.sessionID = dependencies.sessionID;
    workspace.editorWindowStateProvider = [] { return KavrelloWorkspaceStore::EditorWindowStates {}; };
    workspace.editorWindowStateApplier = [](const KavrelloWorkspaceStore::EditorWindowStates&) { };
    // Holds the registry and the bus, not the store: a pane closed for good ends its shell.
    workspace.terminalReleaseCloser = [processes = QPointer<Terminal::TerminalProcesses>(terminalProcesses_.get()),
                                          bus = std::weak_ptr<KavrelloInternalEventBus>(internalEventBus_)](const TerminalPaneID& pane) {
        QMetaObject::invokeMethod(
            processes.data(),
            [processes, bus, pane] {
                if (!processes)
                    return;
                const QList<TerminalPaneID> live = processes->paneIDs();
                QSet<TerminalPaneID> keeping(live.cbegin(), live.cend());
                keeping.remove(pane);
                processes->pruneTerminals(keeping);
                if (const auto events = bus.lock())
                    events->publish(E::SessionPersistenceTickleRequested {});
            },
            Qt::QueuedConnection);
    };
    workspace.timers = dependencies.timers;
    workspace.persistence = std::move(dependencies.persistence);
    workspace.isControlHeld = std::move(dependencies.isControlHeld);
    workspaceStore_ = std::make_unique<KavrelloWorkspaceStore>(std::move(workspace));
    if (!dependencies.restoresSession || !workspaceStore_->restoreSession())
        workspaceStore_->createWorkspaceArea();

    KavrelloFocusStore::Callbacks focus;
    focus.terminalActivate = [this](const TerminalPaneID& pane, bool) { terminalProcesses_->focusTerminal(pane); };
    focus.terminalCancelActivation = [](const TerminalPaneID&) { };
    focus.editorCaretActivate = [] { };
    focus.terminalFocusLayoutApply = [this](const TerminalPaneID& pane) {
        workspaceStore_->applyTerminalLayoutCommand(TerminalLayoutCommand::FocusPane { pane });
    };
    focus.commandPaletteFieldClaim = [] { };
    focusStore_ = std::make_unique<KavrelloFocusStore>(focusCoordinator_, std::move(dependencies.focusRegistry), internalEventBus_,
        nullptr, std::move(focus));
    focusCoordinator_->setEffects(focusStore_->makeCoordinatorEffects([](const KavrelloFocusTarget&) { }));
    focusStore_->startBusSubscription();

    // Terminal reports become window commands, as the window sends them.
    terminalProcesses_->callbacks.titleChanged = [this](const TerminalPaneID& pane, const QString& title) {
        perform(C::TerminalTitleChanged { pane, title });
    };
    terminalProcesses_->callbacks.workingDirectoryChanged = [this](const TerminalPaneID& pane, const QUrl& folder) {
        perform(C::TerminalWorkingDirectoryChanged { pane, folder });
    };
    terminalProcesses_->callbacks.exited = [this](const TerminalPaneID& pane, std::optional<int>) { perform(C::TerminalExited { pane }); };

    if (const KavrelloWorkspaceArea* area = workspaceStore_->activeWorkspaceArea(); area && area->terminalLayout.focusedPaneID)
        requestTerminalFocus(*area->terminalLayout.focusedPaneID);
    subscription_.consume(this, [this](const KavrelloInternalEvent& event) { handleEvent(event); });
}

KavrelloStore::~KavrelloStore()
{
    // The views report to a store that is going away: cut them off first.
    terminalProcesses_->callbacks = {};
}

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

std::optional<TerminalPaneID> KavrelloStore::focusedPane() const
{
    const KavrelloWorkspaceArea* area = workspaceStore_->activeWorkspaceArea();
    return area ? area->terminalLayout.focusedPaneID : std::nullopt;
}

void KavrelloStore::handleEvent(const KavrelloInternalEvent& event)
{
    ++handledEventCount_;
    const auto& overlay = focusCoordinator_->overlay();
    const bool paletteHoldsFocus = overlay ? overlay->kind() == KavrelloFocusTarget::Kind::commandPalette
                                           : (focusCoordinator_->desiredFocus()
                                                 && focusCoordinator_->desiredFocus()->kind() == KavrelloFocusTarget::Kind::commandPalette);
    if (event.as<E::WorkspaceActivated>() && !paletteHoldsFocus)
        reconcileFocus();
    else if ((event.as<E::WorkspaceClosed>() || event.as<E::TerminalPaneClosed>()) && !paletteHoldsFocus)
        focusFallBack();
    else if (const auto* visibility = event.as<E::WorkspaceEditorVisibilityChanged>(); visibility && !visibility->visible && !paletteHoldsFocus)
        focusFallBack();
}

bool KavrelloStore::isFocusTargetAvailable(const KavrelloFocusTarget& target) const
{
    const KavrelloWorkspaceArea* area = workspaceStore_->activeWorkspaceArea();
    switch (target.kind()) {
    case KavrelloFocusTarget::Kind::terminalPane:
        return area && area->terminalLayout.panes.contains(*target.paneID());
    case KavrelloFocusTarget::Kind::leftPanel:
        return workspaceStore_->shellLayout().leftPanel.isVisible;
    case KavrelloFocusTarget::Kind::rightPanel:
        return workspaceStore_->shellLayout().rightPanel.isVisible;
    case KavrelloFocusTarget::Kind::editorPanel:
        // No editor workbench yet: the editor never takes focus.
        return false;
    case KavrelloFocusTarget::Kind::commandPalette:
        return false;
    }
    return false;
}

void KavrelloStore::focusFallBack()
{
    focusCoordinator_->restorePreviousFocus([this](const KavrelloFocusTarget& target) { return isFocusTargetAvailable(target); });
    internalEventBus_->publish(E::FocusTargetChanged {});
}

void KavrelloStore::reconcileFocus()
{
    const KavrelloWorkspaceArea* area = workspaceStore_->activeWorkspaceArea();
    if (!area)
        return;
    if (area->preferredFocus && area->preferredFocus->paneID() && area->terminalLayout.panes.contains(*area->preferredFocus->paneID())) {
        requestTerminalFocus(*area->preferredFocus->paneID());
        return;
    }
    if (area->terminalLayout.focusedPaneID)
        requestTerminalFocus(*area->terminalLayout.focusedPaneID);
}

void KavrelloStore::applyFocusAfterLayoutChange()
{
    if (const auto pane = focusedPane())
        requestTerminalFocus(*pane);
    else
        focusFallBack();
}

void KavrelloStore::requestTerminalFocus(const TerminalPaneID& pane)
{
    const KavrelloWorkspaceArea* area = workspaceStore_->activeWorkspaceArea();
    if (!area || !area->terminalLayout.panes.contains(pane))
        return;
    if (area->terminalLayout.focusedPaneID != pane)
        workspaceStore_->applyTerminalLayoutCommand(TerminalLayoutCommand::FocusPane { pane });
    workspaceStore_->setActivePreferredFocus(KavrelloWorkspacePreferredFocus::terminalPane(pane));
    workspaceStore_->recordTerminalVisit(pane);
    focusStore_->requestFocus(KavrelloFocusTarget::terminalPane(pane));
}

void KavrelloStore::openTerminal(const QUrl& folder)
{
    workspaceStore_->adoptRootIfActiveWorkspaceEmpty(folder);
    workspaceStore_->applyTerminalLayoutCommand(TerminalLayoutCommand::OpenTerminal { standardizedUrl(folder) });
    if (const auto pane = focusedPane())
        requestTerminalFocus(*pane);
}

void KavrelloStore::closeFocusedTerminal()
{
    const auto pane = focusedPane();
    if (!pane)
        return;
    if (terminalProcesses_->hasForegroundJob(*pane)) {
        setPendingTerminalClose(PendingTerminalClose { terminalProcesses_->foregroundProcessName(*pane).value_or(QStringLiteral("A process")) });
        return;
    }
    workspaceStore_->closeFocusedTerminalPane();
    applyFocusAfterLayoutChange();
}

void KavrelloStore::confirmPendingTerminalClose()
{
    if (!pendingTerminalClose_)
        return;
    setPendingTerminalClose(std::nullopt);
    workspaceStore_->closeFocusedTerminalPane();
    applyFocusAfterLayoutChange();
}

void KavrelloStore::cancelPendingTerminalClose()
{
    setPendingTerminalClose(std::nullopt);
}

void KavrelloStore::prepareForTermination()
{
    isQuitting_ = true;
    workspaceStore_->flushSessionSave();
}

void KavrelloStore::navigate(const NavigationHistoryDomain::NavigationHistoryCommand& command)
{
    workspaceStore_->retainNavigationLocations([this](const NavigationHistoryDomain::NavigationLocation& location) {
        if (const auto* file = location.target.as<NavigationHistoryDomain::NavigationTarget::File>())
            return QFileInfo::exists(file->path);
        if (const auto* session = location.target.as<NavigationHistoryDomain::NavigationTarget::TerminalSession>()) {
            for (const KavrelloWorkspaceArea& area : workspaceStore_->workspaceAreas()) {
                if (area.terminalLayout.panes.contains(TerminalPaneID(session->id)))
                    return true;
            }
            return false;
        }
        return true;
    });
    const auto event = workspaceStore_->applyNavigationCommand(command);
    if (!event)
        return;
    if (const auto* requested = event->as<NavigationHistoryDomain::NavigationHistoryEvent::NavigationRequested>()) {
        if (const auto* session = requested->location.target.as<NavigationHistoryDomain::NavigationTarget::TerminalSession>()) {
            const TerminalPaneID pane(session->id);
            for (const KavrelloWorkspaceArea& area : workspaceStore_->workspaceAreas()) {
                if (area.terminalLayout.panes.contains(pane)) {
                    workspaceStore_->activateWorkspaceArea(area.id);
                    requestTerminalFocus(pane);
                    break;
                }
            }
        }
    }
}

void KavrelloStore::applyShellCommand(const ShellDomain::ShellLayoutCommand& command)
{
    const auto& focused = focusCoordinator_->focusedTarget();
    workspaceStore_->applyShellLayoutCommand(command);
    // A panel that held focus and is now hidden gives it back.
    if (focused && !isFocusTargetAvailable(*focused))
        focusFallBack();
}

AppCommandHandlingResult KavrelloStore::perform(const KavrelloCommand& command)
{
    KavrelloWorkspaceStore& workspaces = *workspaceStore_;
    return std::visit(
        Overloaded {
            [&](const C::WorkspacePanel&) { return AppCommandHandlingResult::unhandled; },
            [&](const C::SelectRightWorkspacePanelTab&) {
                if (!workspaces.shellLayout().rightPanel.isVisible)
                    workspaces.applyShellLayoutCommand(ShellDomain::ShellLayoutCommand::ToggleRightPanel {});
                focusStore_->requestFocus(KavrelloFocusTarget::rightPanel());
                return AppCommandHandlingResult::unhandled;
            },
            [&](const auto& each) {
                using T = std::decay_t<decltype(each)>;
                if constexpr (std::is_same_v<T, C::Shell>) {
                    applyShellCommand(each.command);
                } else if constexpr (std::is_same_v<T, C::FocusWorkspaceArea>) {
                    workspaces.activateWorkspaceArea(each.id);
                    reconcileFocus();
                } else if constexpr (std::is_same_v<T, C::FocusWorkspaceAreaAtIndex>) {
                    if (each.index >= 0 && each.index < workspaces.workspaceAreas().size()) {
                        workspaces.activateWorkspaceArea(workspaces.workspaceAreas()[each.index].id);
                        reconcileFocus();
                    }
                } else if constexpr (std::is_same_v<T, C::RenameWorkspaceArea>) {
                    workspaces.renameWorkspaceArea(each.id, each.title);
                } else if constexpr (std::is_same_v<T, C::CloseWorkspaceArea>) {
                    workspaces.closeWorkspaceArea(each.id);
                } else if constexpr (std::is_same_v<T, C::MoveWorkspaceArea>) {
                    workspaces.moveWorkspaceArea(each.id, each.beforeID);
                } else if constexpr (std::is_same_v<T, C::OpenWorkspacePath>) {
                    // Files open in the editor, which does not exist yet; folders get a terminal.
                    if (isDirectory(each.url))
                        openTerminal(each.url);
                } else if constexpr (std::is_same_v<T, C::OpenTerminalAt>) {
                    openTerminal(each.url);
                } else if constexpr (std::is_same_v<T, C::OpenTerminal>) {
                    workspaces.openTerminalInActiveWorkspace();
                    if (const auto pane = focusedPane())
                        requestTerminalFocus(*pane);
                } else if constexpr (std::is_same_v<T, C::CreateWorkspaceArea>) {
                    workspaces.createWorkspaceArea();
                    reconcileFocus();
                } else if constexpr (std::is_same_v<T, C::SplitTerminal>) {
                    workspaces.splitTerminal(each.axis);
                    if (const auto pane = focusedPane())
                        requestTerminalFocus(*pane);
                } else if constexpr (std::is_same_v<T, C::MoveTerminal>) {
                    workspaces.moveTerminal(each.direction);
                    if (const auto pane = focusedPane())
                        requestTerminalFocus(*pane);
                } else if constexpr (std::is_same_v<T, C::MoveTerminalToNewTab>) {
                    if (workspaces.moveTerminalPaneToNewWorkspace(each.paneID))
                        requestTerminalFocus(each.paneID);
                } else if constexpr (std::is_same_v<T, C::TerminalWorkingDirectoryChanged>) {
                    workspaces.applyTerminalLayoutCommand(TerminalLayoutCommand::UpdatePaneWorkingDirectory { each.paneID, each.url });
                } else if constexpr (std::is_same_v<T, C::TerminalExited>) {
                    // Once quitting, a shell ending closes nothing: the session keeps its panes.
                    if (!isQuitting_) {
                        workspaces.closeTerminalPane(each.paneID);
                        applyFocusAfterLayoutChange();
                    }
                } else if constexpr (std::is_same_v<T, C::TerminalTitleChanged>) {
                    workspaces.updateTerminalPaneTitle(each.paneID, each.title);
                } else if constexpr (std::is_same_v<T, C::Focus>) {
                    if (const auto target = focusCoordinator_->moveFocus(each.direction); target && target->paneID())
                        requestTerminalFocus(*target->paneID());
                } else if constexpr (std::is_same_v<T, C::FocusTarget>) {
                    if (const TerminalPaneID* pane = each.target.paneID())
                        workspaces.applyTerminalLayoutCommand(TerminalLayoutCommand::FocusPane { *pane });
                    focusStore_->requestFocus(each.target);
                } else if constexpr (std::is_same_v<T, C::NavigateToHistory>) {
                    navigate(NavigationHistoryDomain::NavigationHistoryCommand::JumpTo { { each.locationID } });
                } else if constexpr (std::is_same_v<T, C::NavigateBack>) {
                    navigate(NavigationHistoryDomain::NavigationHistoryCommand::GoBack {});
                } else if constexpr (std::is_same_v<T, C::NavigateForward>) {
                    navigate(NavigationHistoryDomain::NavigationHistoryCommand::GoForward {});
                } else if constexpr (std::is_same_v<T, C::AdvanceWorkspaceSwitcher>) {
                    workspaces.advanceWorkspaceSwitcher(each.reverse);
                } else if constexpr (std::is_same_v<T, C::CommitWorkspaceSwitcher>) {
                    if (workspaces.workspaceSwitcher()) {
                        workspaces.commitWorkspaceSwitcher();
                        reconcileFocus();
                    }
                } else if constexpr (std::is_same_v<T, C::CancelWorkspaceSwitcher>) {
                    workspaces.cancelWorkspaceSwitcher();
                } else if constexpr (std::is_same_v<T, C::CloseActiveSurface>) {
                    const auto& focused = focusCoordinator_->focusedTarget();
                    if (focused && focused->kind() == KavrelloFocusTarget::Kind::leftPanel) {
                        workspaces.applyShellLayoutCommand(ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { false });
                        focusFallBack();
                    } else if (focused && focused->kind() == KavrelloFocusTarget::Kind::rightPanel) {
                        workspaces.applyShellLayoutCommand(ShellDomain::ShellLayoutCommand::SetRightPanelVisible { false });
                        focusFallBack();
                    } else if (focused && focused->paneID()) {
                        closeFocusedTerminal();
                    }
                } else if constexpr (std::is_same_v<T, C::FocusReturnHome>) {
                    focusCoordinator_->returnToPrimary([this](const KavrelloFocusTarget& target) { return isFocusTargetAvailable(target); });
                    internalEventBus_->publish(E::FocusTargetChanged {});
                } else if constexpr (std::is_same_v<T, C::ToggleShortcutsCheatSheet>) {
                    setShortcutsCheatSheetPresented(!isShortcutsCheatSheetPresented_);
                } else if constexpr (std::is_same_v<T, C::RestoreFocusAfterModalDismiss>) {
                    QMetaObject::invokeMethod(this, [this] { reconcileFocus(); }, Qt::QueuedConnection);
                }
                // The editor, the palette, the pane views and the agents arrive with their own
                // subsystems; until then their commands change nothing.
                return AppCommandHandlingResult::handled;
            },
        },
        command.value);
}

std::optional<QString> KavrelloStore::paneTitle(const QString& terminalTitle)
{
    qsizetype start = -1;
    for (qsizetype i = 0; i < terminalTitle.size();) {
        char32_t scalar = terminalTitle[i].unicode();
        qsizetype width = 1;
        if (terminalTitle[i].isHighSurrogate() && i + 1 < terminalTitle.size() && terminalTitle[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(terminalTitle[i], terminalTitle[i + 1]);
            width = 2;
        }
        if (isAlphanumeric(scalar)) {
            start = i;
            break;
        }
        i += width;
    }
    if (start < 0)
        return std::nullopt;
    QString rest = terminalTitle.mid(start).trimmed();
    if (rest.isEmpty() || rest == u"Claude Code")
        return std::nullopt;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, rest);
    int count = 0;
    while (graphemes.toNextBoundary() >= 0) {
        if (++count == 80)
            return rest.left(graphemes.position());
    }
    return rest;
}

QString KavrelloStore::splitRatioKey(TerminalSplitAxis axis, const TerminalLayoutNode& leading, const TerminalLayoutNode& trailing)
{
    const auto joined = [](const TerminalLayoutNode& node) {
        QStringList ids;
        for (const TerminalPaneID& id : node.paneIDs())
            ids.append(id.rawValue);
        return ids.join(u',');
    };
    return DomainCoding::rawValue(axis) + u':' + joined(leading) + u'|' + joined(trailing);
}

std::optional<QString> KavrelloStore::splitRatioKey(const TerminalPaneID& pane, KavrelloResizeDirection direction, const TerminalLayoutNode& node)
{
    const TerminalLayoutNode::Split* split = node.asSplit();
    if (!split || !node.contains(pane))
        return std::nullopt;
    if (auto inner = splitRatioKey(pane, direction, *split->leading))
        return inner;
    if (auto inner = splitRatioKey(pane, direction, *split->trailing))
        return inner;
    const bool sideways = direction == KavrelloResizeDirection::left || direction == KavrelloResizeDirection::right;
    if ((split->axis == TerminalSplitAxis::vertical) == sideways)
        return splitRatioKey(split->axis, *split->leading, *split->trailing);
    return std::nullopt;
}

QString KavrelloStore::shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

bool KavrelloStore::isSafeSessionID(const QString& id)
{
    if (id.isEmpty() || id.size() > 128)
        return false;
    for (const QChar character : id) {
        const char16_t unit = character.unicode();
        const bool allowed = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9')
            || unit == u'-' || unit == u'_' || unit == u'.';
        if (!allowed)
            return false;
    }
    return true;
}

std::optional<QString> KavrelloStore::resumeText(const QString& folder, const QString& commandLine)
{
    if (commandLine.trimmed().isEmpty())
        return std::nullopt;
    return QStringLiteral("cd ") + shellQuoted(folder) + QStringLiteral(" && ") + commandLine;
}

} // namespace Kavrello
