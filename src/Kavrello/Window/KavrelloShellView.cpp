/*
 * Builds a window's toolbar, three-column split and overlays, and keeps them in step with the
 * store, the focus coordinator and the settings. Changes flow one way: a signal calls refresh
 * methods that push the current state into the child views, while user actions go out as commands
 * on the bus. Work beyond redrawing, such as rebuilding the focus map or saving the session, is
 * decided by observeToken, which compares a snapshot of the state with the last one. That
 * comparison starts only after appear has taken the first snapshot, when the view is first shown.
 * Interface-test launches also measure the regions on screen.
 */
#include "Kavrello/Window/KavrelloShellView.h"

#include "Kavrello/Agents/KavrelloClaudePluginBanner.h"
#include "Kavrello/Diagnostics/KavrelloDiagnostics.h"
#include "Kavrello/Colors/KavrelloColors.h"
#include "Kavrello/Automation/KavrelloDiagnosticOverlays.h"
#include "Kavrello/Window/KavrelloMainContent.h"
#include "Kavrello/Areas/KavrelloPaneLeaf.h"
#include "Kavrello/Window/KavrelloRootContext.h"
#include "Kavrello/Window/KavrelloShellSplit.h"
#include "Kavrello/Window/KavrelloToolbar.h"
#include "Kavrello/Areas/KavrelloWorkspaceAreaView.h"
#include "Kavrello/Window/KavrelloWorkspaceSwitcherOverlay.h"
#include "Kavrello/AgentsNavigator/WorkspaceNavigatorStore.h"
#include "Kavrello/Window/WorkspaceNavigatorView.h"
#include "Kavrello/Automation/InterfaceTestSetUp.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Settings/SettingsStore.h"
#include "WorkspacePanel/Views/WorkspacePanelConfirmation.h"
#include "Kavrello/SidebarModel/KavrelloWorkspacePanelModel.h"
#include "Kavrello/Sidebar/KavrelloWorkspacePanelHost.h"
#include "Kavrello/Sidebar/KavrelloWorkspaceRail.h"
#include "Kavrello/Sidebar/LeftPanelChords.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace Kavrello {

namespace {

using C = KavrelloCommand;
using ShellDomain::ShellLayoutCommand;

// A side column's surface until its panels arrive: the panel background and a hairline on the
// edge it shares with the centre.
class PanelSurface : public QWidget {
public:
    PanelSurface(const QString& identifier, Qt::Edge edge)
        : edge_(edge)
    {
        setObjectName(identifier);
        setAccessibleName(identifier);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), KavrelloColors::panelBackground().resolved(this));
        // The hairline is the surface's own outermost pixel column: at 240 wide, a right edge is
        // drawn at x 239.
        const int x = edge_ == Qt::RightEdge ? width() - 1 : 0;
        painter.fillRect(QRect(x, 0, 1, height()), KavrelloColors::hairline(this));
    }

private:
    Qt::Edge edge_;
};

} // namespace

// Children are made before the signals are connected, because the slots use them without a null
// check. actions_ comes first of all, since the toolbar, rail, main content and split callbacks
// each take its send function.
KavrelloShellView::KavrelloShellView(KavrelloRootContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
    , actions_(KavrelloCommandActions::forBus(context.commandBus()))
{
    setObjectName(QStringLiteral("kavrello.window"));
    setAccessibleName(objectName());
    setAutoFillBackground(false);
    KavrelloStore& store = context_.store();
    toolbar_ = new KavrelloToolbar(actions_.send, this);
    // Both forms of the left column carry the same identifier; the split shows at most one of them
    // at a time, so a lookup among visible widgets finds one.
    leftFull_ = new PanelSurface(QStringLiteral("kavrello.leftPanel"), Qt::RightEdge);
    leftRail_ = new PanelSurface(QStringLiteral("kavrello.leftPanel"), Qt::RightEdge);
    railView_ = new KavrelloWorkspaceRail(actions_.send, LeftPanelChords::digitModifiers(), leftRail_);
    auto* railHost = new QVBoxLayout(leftRail_);
    railHost->setContentsMargins(0, 0, 0, 0);
    railHost->addWidget(railView_);
    mainContent_ = new KavrelloMainContent(store, context_.focusCoordinator(), actions_.send, worktreeComparisonOpener(), context_.diagnostics());
    KavrelloWorkspacePanelHost::Inputs panel;
    panel.model = context_.workspacePanelModel();
    panel.focusRegistry = context_.focusRegistry();
    panel.services = { AppMessaging::KavrelloTimerSource::eventLoop(), WorkspacePanel::WorkspacePanelConfirmation::messageBox() };
    panel.diagnostics = &context_.diagnostics();
    // The panel's callbacks hold the store through a QPointer, so a call that comes after the
    // store has gone does nothing.
    panel.onFocus = [store = QPointer<KavrelloStore>(&store)] {
        if (store)
            store->focusStore().adoptExternalFocus(KavrelloFocusTarget::rightPanel());
    };
    panel.onReconcileFocus = [store = QPointer<KavrelloStore>(&store)] {
        if (store)
            store->reconcileFocus(QStringLiteral("default"));
    };
    right_ = new KavrelloWorkspacePanelHost(std::move(panel));
    // The split becomes the parent of all four column widgets, and with that their owner.
    split_ = new KavrelloShellSplit(leftFull_, leftRail_, mainContent_, right_, this);
    hostWorkspaceNavigator();
    // Over the content, on top of every column.
    claudePluginBanner_ = new KavrelloClaudePluginBanner(store.claudePluginOffer(), this);
    // The split reports a width once, when the drag is released. The column takes it for good only
    // when the store's layout changes and refreshSplit hands that layout back.
    split_->onResizeLeft = [send = actions_.send](double width) { send(C::Shell { ShellLayoutCommand::ResizeLeftPanel { width } }); };
    split_->onResizeRight = [send = actions_.send](double width) { send(C::Shell { ShellLayoutCommand::ResizeRightPanel { width } }); };

    KavrelloWorkspaceStore& workspaces = store.workspaceStore();
    // One slot serves all four signals, since each can touch several views. observeToken runs
    // last, so the focus work and the listeners of tokenReacted find the split, toolbar, panel and
    // rail already up to date.
    for (auto signal : { &KavrelloWorkspaceStore::shellLayoutChanged, &KavrelloWorkspaceStore::workspaceAreasChanged,
             &KavrelloWorkspaceStore::activeWorkspaceAreaIDChanged, &KavrelloWorkspaceStore::terminalLayoutRevisionChanged }) {
        connect(&workspaces, signal, this, [this] {
            context_.diagnostics().countRender(QStringLiteral("KavrelloShellView"));
            refreshSplit();
            refreshToolbar();
            refreshRightPanel();
            refreshRail();
            observeToken();
        });
    }
    connect(&store, &KavrelloStore::agentStatesChanged, this, &KavrelloShellView::refreshRail);
    connect(context_.focusCoordinator().get(), &KavrelloFocusCoordinator::focusedTargetChanged, this, &KavrelloShellView::refreshRightPanel);
    connect(&workspaces, &KavrelloWorkspaceStore::windowCloseRequestIDChanged, this, &KavrelloShellView::followCloseRequest);
    switcher_ = new KavrelloWorkspaceSwitcherOverlay(this);
    switcher_->hide();
    // A change of the workspaces refreshes the switcher too, so an open list does not go on
    // offering a workspace that was removed.
    for (auto signal : { &KavrelloWorkspaceStore::workspaceSwitcherChanged, &KavrelloWorkspaceStore::workspaceAreasChanged })
        connect(&workspaces, signal, this, &KavrelloShellView::refreshSwitcher);
    Settings::SettingsStore& settings = Settings::SettingsStore::standard();
    // One callback does for all three keys because each half ignores what does not concern it: the
    // split returns early on an equal layout and compact flag, and observeToken on an equal token.
    // The compact key is not part of the token; the other two are.
    for (const char* key : { alwaysCompactKey, editorThemeKey, lineLayoutModeKey }) {
        settings.observe(QString::fromLatin1(key), this, [this] {
            refreshSplit();
            observeToken();
        });
    }
    // Measuring waits for a later turn of the event loop, when the slots that move the regions
    // have run.
    if (isInterfaceTestLaunch()) {
        accessibilityStatus_ = new KavrelloAccessibilityStatusOverlay(
            store, context_.focusCoordinator(), context_.workspacePanelModel(), true, this);
        accessibilityStatus_->raise();
        // Splits, closes and switches move the regions without resizing the window.
        for (auto signal : { &KavrelloWorkspaceStore::terminalLayoutRevisionChanged, &KavrelloWorkspaceStore::workspaceAreasChanged,
                 &KavrelloWorkspaceStore::activeWorkspaceAreaIDChanged, &KavrelloWorkspaceStore::shellLayoutChanged })
            connect(&workspaces, signal, this, [this] { QTimer::singleShot(0, this, [this] { measureLayoutFrames(); }); });
    }
    // The signals report only later changes, so the state that exists already is pulled in once
    // here. observeToken is left out: there is no snapshot to compare with before the view
    // appears.
    refreshSplit();
    refreshToolbar();
    refreshRightPanel();
    refreshRail();
    registerCommandHandler();
}

void KavrelloShellView::hostWorkspaceNavigator()
{
    // A window whose store has no real navigator (a test's stand-in) keeps the bare surface.
    KavrelloStore& store = context_.store();
    auto* navigator = dynamic_cast<WorkspaceNavigatorStore*>(&store.workspaceNavigator());
    if (!navigator)
        return;
    navigatorView_ = new WorkspaceNavigatorView(store, *navigator, actions_.send, worktreeComparisonOpener(), Settings::SettingsStore::standard(), leftFull_);
    auto* host = new QVBoxLayout(leftFull_);
    host->setContentsMargins(0, 0, 0, 0);
    host->addWidget(navigatorView_);
    KavrelloFocusCoordinator* focus = context_.focusCoordinator().get();
    // The connection has the navigator view as its context, so it ends with that view and the
    // captured pointer is not used after it.
    const auto followFocus = [this, focus] { navigatorView_->setPanelFocused(focus->focusedTarget() == KavrelloFocusTarget::leftPanel()); };
    connect(focus, &KavrelloFocusCoordinator::focusedTargetChanged, navigatorView_, followFocus);
    // The focus may be on the panel already.
    followFocus();
}

KavrelloWorktreeComparisonOpener KavrelloShellView::worktreeComparisonOpener() const
{
    // Captures a copy of the send function and not this view, so the returned opener does not
    // depend on the view's lifetime.
    return [send = actions_.send](const QUrl& worktreeURL, const QString& title, QObject* context) {
        KavrelloRootContext::openWorktreeComparison(worktreeURL, title, send, context);
    };
}

KavrelloShellView::~KavrelloShellView()
{
    // The filter sits on the hosting window, which can outlive this view.
    if (observedWindow_)
        observedWindow_->removeEventFilter(this);
}

KavrelloRootObservedToken KavrelloShellView::currentToken() const
{
    const KavrelloWorkspaceStore& workspaces = context_.store().workspaceStore();
    KavrelloRootObservedToken token;
    token.shellLayout = workspaces.shellLayout();
    // The order of the list counts: token equality compares the IDs position by position, so a
    // mere reordering is seen as a change.
    for (const KavrelloWorkspaceArea& area : workspaces.workspaceAreas())
        token.workspaceAreaIDs.append(area.id);
    token.activeWorkspaceAreaID = workspaces.activeWorkspaceAreaID();
    const KavrelloWorkspaceArea* active = workspaces.activeWorkspaceArea();
    // With no active workspace the editor counts as hidden.
    token.isEditorAreaVisible = active != nullptr && active->isEditorAreaVisible;
    const Settings::SettingsStore& settings = Settings::SettingsStore::standard();
    // With the fallbacks, a key that was never stored and one that stores the fallback text give
    // equal tokens, so going from one to the other causes no reaction.
    token.storedEditorTheme = settings.stringValue(QString::fromLatin1(editorThemeKey), QStringLiteral("system"));
    token.storedLineLayoutMode = settings.stringValue(QString::fromLatin1(lineLayoutModeKey), QStringLiteral("horizontalScroll"));
    return token;
}

// Called from the constructor, so commands are answered before the window is first shown. The flag
// keeps a second call from registering both handlers again, which would offer each command to them
// twice.
void KavrelloShellView::registerCommandHandler()
{
    if (didRegisterCommandHandler_)
        return;
    didRegisterCommandHandler_ = true;
    // The store answers every command but the right panel's two; the handler holds it weakly.
    context_.commandBus()->registerHandler([store = QPointer<KavrelloStore>(&context_.store())](const KavrelloCommand& command) {
        return store ? store->perform(command) : AppMessagingDomain::AppCommandHandlingResult::unhandled;
    });
    // The right panel's two cases go on to its model, held weakly.
    context_.commandBus()->registerHandler(
        [model = std::weak_ptr<KavrelloWorkspacePanelModel>(context_.workspacePanelModel())](const KavrelloCommand& command) {
            if (const auto locked = model.lock())
                return locked->handleWindowCommand(command);
            // Wrapped in a finished future because the model answers with a future, and both
            // returns of the lambda must have the same type.
            return QtFuture::makeReadyFuture(AppMessagingDomain::AppCommandHandlingResult::unhandled);
        });
}

// Runs on every show, not just the first, so each step must stand being repeated: the snapshot is
// taken once, and the event filter moves only when the hosting window has changed.
void KavrelloShellView::appear()
{
    KavrelloStore& store = context_.store();
    store.rebuildFocusNavigationMap();
    store.configureCommandPalette(context_.commandBus());
    // The first snapshot is a baseline and causes no reaction, so merely showing a window does not
    // schedule a session save. Later shows keep the last token.
    if (!lastObservedToken_)
        lastObservedToken_ = currentToken();
    // The window hosting this view now gets its keys.
    if (QWidget* window = this->window(); window != observedWindow_) {
        // Taken off the former window first, or its activation events would go on reaching this
        // view.
        if (observedWindow_)
            observedWindow_->removeEventFilter(this);
        observedWindow_ = window;
        if (window != nullptr)
            window->installEventFilter(this);
        if (const auto& registration = context_.keyboardRegistration())
            registration->setWindow(window);
    }
    measureLayoutFrames();
}

void KavrelloShellView::observeToken()
{
    // Until the first show there is nothing to compare with, so changes made while the view waits
    // behind the first-run tour cause no reaction.
    if (!lastObservedToken_)
        return;
    const KavrelloRootObservedToken next = currentToken();
    if (next == *lastObservedToken_)
        return;
    // The new token is stored before the reaction runs. Should the reaction change the store and
    // bring control back here, the comparison is with the new state and the same change is not
    // handled twice.
    const std::optional<KavrelloRootObservedToken> previous = std::exchange(lastObservedToken_, next);
    // Switching to another workspace with the same layout gives reconcile and no save. Resizing a
    // side panel gives rebuildMap and a save, because only a changed shell layout asks for one.
    const KavrelloRootObservedToken::Reaction reaction = KavrelloRootObservedToken::reaction(previous, next);
    KavrelloStore& store = context_.store();
    switch (reaction.focus) {
    case KavrelloRootObservedToken::Reaction::Focus::reconcile:
        store.reconcileFocus(QStringLiteral("default"));
        break;
    // Both cases only rebuild the map here: the slot that led here has already rescheduled the
    // panel's roots through refreshRightPanel.
    case KavrelloRootObservedToken::Reaction::Focus::rescheduleRootsAndRebuildMap:
    case KavrelloRootObservedToken::Reaction::Focus::rebuildMap:
        store.rebuildFocusNavigationMap();
        break;
    case KavrelloRootObservedToken::Reaction::Focus::none:
        break;
    }
    if (reaction.saveSession) {
        store.workspaceStore().scheduleSessionSave();
        store.internalEventBus()->publish(KavrelloInternalEvent::SessionPersistenceTickleRequested {});
    }
    // The editor theme and line layout flags are not acted on in this method; they reach whoever
    // listens to this signal.
    Q_EMIT tokenReacted(reaction);
}

void KavrelloShellView::refreshToolbar()
{
    const KavrelloWorkspaceStore& workspaces = context_.store().workspaceStore();
    toolbar_->setState(workspaces.shellLayout(), workspaces.activeNavigationSnapshot());
}

void KavrelloShellView::refreshSplit()
{
    const bool alwaysCompact = Settings::SettingsStore::standard().boolValue(QString::fromLatin1(alwaysCompactKey), false);
    split_->setLayoutState(context_.store().workspaceStore().shellLayout(), alwaysCompact);
}

void KavrelloShellView::refreshRightPanel()
{
    const KavrelloWorkspaceArea* active = context_.store().workspaceStore().activeWorkspaceArea();
    // An empty optional stands for no active workspace, and is passed on as well so that the panel
    // lets go of the former one. Focus changes also run this method, so the same workspace may be
    // scheduled again.
    const std::optional<KavrelloWorkspaceArea> area = active ? std::optional(*active) : std::nullopt;
    right_->setWorkspaceArea(area);
    // The window's own roots update: the first applies at once, later ones after the delay.
    context_.workspacePanelModel()->scheduleRootsUpdate(area);
    const auto& focused = context_.focusCoordinator()->focusedTarget();
    // Only the kind is compared, whatever else the target holds.
    right_->setFocused(focused && focused->kind() == KavrelloFocusTarget::Kind::rightPanel);
}

void KavrelloShellView::refreshRail()
{
    const KavrelloWorkspaceStore& workspaces = context_.store().workspaceStore();
    railView_->setInputs({ workspaces.workspaceAreas(), workspaces.activeWorkspaceAreaID(), context_.store().aiActiveAreaIDs(),
        context_.store().awaitingInputAreaIDs() });
}

void KavrelloShellView::refreshSwitcher()
{
    const KavrelloWorkspaceStore& workspaces = context_.store().workspaceStore();
    const auto& state = workspaces.workspaceSwitcher();
    if (!state) {
        switcher_->hide();
        return;
    }
    QList<KavrelloWorkspaceSwitcherItem> items;
    for (const KavrelloWorkspaceArea& area : workspaces.workspaceAreas())
        items.append({ area.id, area.title, area.rootURL.isLocalFile() ? area.rootURL.toLocalFile() : area.rootURL.path() });
    switcher_->setContent(items, state->selectedAreaID);
    // Centred only as it opens; while it stays open, new content leaves its place alone and
    // resizeEvent centres it again.
    if (!switcher_->isVisible()) {
        switcher_->centreIn(rect());
        switcher_->show();
    }
    switcher_->raise();
}

void KavrelloShellView::followCloseRequest()
{
    const std::optional<QUuid>& id = context_.store().workspaceStore().windowCloseRequestID();
    // Each request ID is followed once. If the close is turned down, a repeated signal with the
    // same ID does not ask again; a new ID does.
    if (!id || id == lastCloseRequestID_)
        return;
    lastCloseRequestID_ = id;
    // On a later turn, through the window's own close path (and its confirmation).
    QTimer::singleShot(0, this, [this] {
        // The window is looked up when the timer fires, not when it is set, since the view may
        // have moved to another by then. The timer is dropped if the view is destroyed first.
        if (QWidget* window = this->window(); window != nullptr && window->isWindow())
            window->close();
    });
}

// Applies the focus already on record instead of choosing a new one. An open overlay goes before
// the desired focus, so that keys return to the overlay and not to the pane beneath it.
void KavrelloShellView::reconcileKeyFocus()
{
    const auto coordinator = context_.focusCoordinator();
    const auto& target = coordinator->overlay() ? coordinator->overlay() : coordinator->desiredFocus();
    if (target)
        coordinator->applyFocusEffects(target);
}

void KavrelloShellView::measureLayoutFrames()
{
    if (!isInterfaceTestLaunch())
        return;
    const auto global = [](const QWidget* widget) {
        // A null or hidden widget gives an empty rectangle, which adds nothing when united with
        // others.
        return widget != nullptr && widget->isVisible() ? QRectF(widget->mapToGlobal(QPoint(0, 0)), widget->size()) : QRectF();
    };
    QHash<KavrelloLayoutFrameKind, QRectF> frames;
    frames.insert(KavrelloLayoutFrameKind::window, global(this));
    frames.insert(KavrelloLayoutFrameKind::center, global(mainContent_));
    // The terminal region is every pane of the active workspace together; the editor its leaf.
    const std::optional<QUuid> active = context_.store().workspaceStore().activeWorkspaceAreaID();
    if (const KavrelloWorkspaceAreaView* area = active ? mainContent_->areaView(*active) : nullptr) {
        QRectF terminals;
        // Starting from an empty rectangle, the union takes the first visible pane as it is and
        // grows from there: panes at x 0 and x 400, each 400 by 600, give one region of 800 by
        // 600.
        for (const KavrelloPaneLeaf* leaf : area->findChildren<KavrelloPaneLeaf*>())
            terminals = terminals.united(global(leaf));
        frames.insert(KavrelloLayoutFrameKind::terminal, terminals);
        frames.insert(KavrelloLayoutFrameKind::editor, global(area->findChild<QWidget*>(QStringLiteral("kavrello.editorLeaf"))));
    }
    const KavrelloLayoutFrames measured(frames);
    // Many signals and resizes lead here, so an unchanged measurement stops before the overlay and
    // the accessible description are touched.
    if (measured == layoutFrames_)
        return;
    layoutFrames_ = measured;
    if (accessibilityStatus_ != nullptr)
        accessibilityStatus_->setLayoutFrames(measured);
    setAccessibleDescription(QStringLiteral("window=%1;center=%2")
                                 .arg(KavrelloLaunchConfiguration::automationFrameText(measured.window),
                                     KavrelloLaunchConfiguration::automationFrameText(measured.center)));
}

void KavrelloShellView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done on show and not in the constructor, because the view may not yet be in its final window
    // then, and the keys and the event filter belong to that window.
    appear();
}

void KavrelloShellView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    toolbar_->setGeometry(0, 0, width(), KavrelloToolbar::height);
    // A view shorter than the toolbar gives the split a height of 0, not a negative one.
    split_->setGeometry(0, KavrelloToolbar::height, width(), std::max(0, height() - KavrelloToolbar::height));
    switcher_->centreIn(rect());
    claudePluginBanner_->place();
    // After the layout pass that moved things, never during it.
    QTimer::singleShot(0, this, [this] { measureLayoutFrames(); });
}

bool KavrelloShellView::eventFilter(QObject* watched, QEvent* event)
{
    // Coming back to the window puts the key focus where the coordinator has it. The event is only
    // observed: it goes on to the base class, so the window still handles its own activation.
    if (watched == observedWindow_ && event->type() == QEvent::WindowActivate)
        reconcileKeyFocus();
    return QWidget::eventFilter(watched, event);
}

} // namespace Kavrello
