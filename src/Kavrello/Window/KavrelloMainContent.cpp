/*
 * Keeps a window's workspace views in step with the store and carries requests from panes back to
 * it. Store and focus signals lead to `sync`, which updates or creates views through `syncArea`,
 * drops those whose workspace is gone and queues a prune of terminals left without a pane. Hidden
 * workspaces wait until the window is exposed, then are built one per queued call, guarded by two
 * flags that the show event, the event filter and the fallback timer share. Views on screen are
 * also listed process-wide, so that a notification can find its pane in another window.
 */
#include "Kavrello/Window/KavrelloMainContent.h"

#include "Common/WhenFinished.h"
#include "EditorWorkbench/Views/UnsavedEditsQuestion.h"
#include "GitInfrastructure/GitRemoteWeb.h"
#include "Kavrello/Diagnostics/KavrelloDiagnostics.h"
#include "Kavrello/Desktop/KavrelloExternalOpener.h"
#include "Kavrello/Editor/KavrelloEditorAreaView.h"
#include "Kavrello/Editor/KavrelloEditorStore.h"
#include "Kavrello/Areas/KavrelloWorkspaceAreaView.h"
#include "Kavrello/Panes/Views/TerminalPaneContextMenu.h"
#include "Kavrello/Wiring/TerminalReportWiring.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Notifications/KavrelloSystemNotifier.h"
#include "Notifications/KavrelloToastCenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace Kavrello {

using C = KavrelloCommand;
using TerminalDomain::TerminalPaneID;

namespace {

// The main views on screen, oldest first: a notification's pane may be in any window.
QList<QPointer<KavrelloMainContent>>& shownContents()
{
    // Entries are added on a view's first show and stay while it is hidden; the guarded pointers
    // turn null if a view is destroyed.
    static QList<QPointer<KavrelloMainContent>> contents;
    return contents;
}

void revealInAnyWindow(const QString& paneID)
{
    const TerminalPaneID pane { paneID };
    // Works on a copy, because revealing a pane may show a window, whose show event can append to
    // the shared list during the loop. The newest view is asked first, and the first one holding
    // the pane ends the search.
    const QList<QPointer<KavrelloMainContent>> contents = shownContents();
    for (auto it = contents.crbegin(); it != contents.crend(); ++it) {
        if (*it && (*it)->revealPane(pane))
            return;
    }
}

} // namespace

// Connects the signals before the first `sync`, which builds just the active workspace, since
// hidden ones are deferred from the start. The store and the diagnostics are held by reference and
// must outlive this widget.
KavrelloMainContent::KavrelloMainContent(KavrelloStore& store, std::shared_ptr<KavrelloFocusCoordinator> focusCoordinator,
    std::function<void(KavrelloCommand)> send, KavrelloWorktreeComparisonOpener openWorktreeComparison, KavrelloDiagnostics& diagnostics,
    QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , focusCoordinator_(std::move(focusCoordinator))
    , diagnostics_(diagnostics)
    , send_(std::move(send))
    , openWorktreeComparison_(std::move(openWorktreeComparison))
{
    setObjectName(QStringLiteral("kavrello.center"));
    setAccessibleName(objectName());
    KavrelloWorkspaceStore& workspaces = store_.workspaceStore();
    connect(&workspaces, &KavrelloWorkspaceStore::workspaceAreasChanged, this, &KavrelloMainContent::sync);
    connect(&workspaces, &KavrelloWorkspaceStore::activeWorkspaceAreaIDChanged, this, &KavrelloMainContent::sync);
    connect(&workspaces, &KavrelloWorkspaceStore::terminalLayoutRevisionChanged, this, &KavrelloMainContent::sync);
    connect(focusCoordinator_.get(), &KavrelloFocusCoordinator::focusedTargetChanged, this, &KavrelloMainContent::sync);
    connect(&store_, &KavrelloStore::pendingTerminalCloseChanged, this, &KavrelloMainContent::pendingCloseChanged);
    // Pane chrome follows the process records and the flash without rebuilding the layout.
    connect(&store_.terminalProcessStore(), &TerminalProcessStore::processChanged, this, &KavrelloMainContent::refreshChrome);
    connect(&store_, &KavrelloStore::flashingTerminalPaneIDChanged, this, &KavrelloMainContent::sync);
    // A keyboard resize (or a restored session) moves the shares the split views read.
    connect(&workspaces, &KavrelloWorkspaceStore::terminalSplitRatiosChanged, this, [this] {
        // Asks the split views to lay out again with the new shares; no view is created and no
        // inputs are replaced, so this is lighter than a `sync`.
        for (KavrelloWorkspaceAreaView* view : std::as_const(areaViews_))
            view->splitView()->relayout();
    });
    store_.paneMenuPresenter = [this](const TerminalPaneID& pane, QWidget* view, bool canMoveToNewTab) {
        // The menu's choice may arrive after this widget is gone, so the action checks a guarded
        // pointer first.
        QPointer<KavrelloMainContent> self(this);
        TerminalPaneContextMenu::present(store_.availableMoves(pane), canMoveToNewTab, view, [self, pane](const TerminalChromeAction& action) {
            if (self)
                self->store_.performPaneAction(action, pane);
        });
    };
    store_.unsavedEditsPresenter = [self = QPointer<KavrelloMainContent>(this)](const QList<EditorWorkbench::EditorUnsavedFile>& files,
                                       std::function<void(EditorWorkbench::EditorCloseAnswer)> answered) {
        // The asker still gets an answer when the view is gone: cancel, which does not stand for
        // consent to lose the edits.
        if (!self) {
            answered(EditorWorkbench::EditorCloseAnswer::cancel);
            return;
        }
        EditorWorkbench::UnsavedEditsQuestion::ask(files, self->window(), std::move(answered));
    };
    // Also records the first set of live panes, against which later prunes compare.
    sync();
}

KavrelloMainContent::~KavrelloMainContent()
{
    // Null entries go along with this one, so that the list is empty exactly when no view remains.
    // Only then is the notifier's handler cleared; other windows still need it.
    QList<QPointer<KavrelloMainContent>>& contents = shownContents();
    contents.removeAll(this);
    contents.removeAll(nullptr);
    if (contents.isEmpty())
        Notifications::KavrelloSystemNotifier::shared().onRevealPane = nullptr;
    // Area views hand their terminals back to the registry before the registry's owner goes.
    qDeleteAll(areaViews_);
}

QSet<TerminalPaneID> KavrelloMainContent::livePaneIDs() const
{
    QSet<TerminalPaneID> ids;
    for (const KavrelloWorkspaceArea& area : store_.workspaceStore().workspaceAreas()) {
        for (auto it = area.terminalLayout.panes.cbegin(); it != area.terminalLayout.panes.cend(); ++it)
            ids.insert(it.key());
    }
    return ids;
}

// Safe to call repeatedly: existing views get fresh inputs and missing ones are made. Views of
// removed workspaces are deleted in a second pass, once the present ids are known.
void KavrelloMainContent::sync()
{
    diagnostics_.countRender(QStringLiteral("KavrelloMainContent"));
    KavrelloWorkspaceStore& workspaces = store_.workspaceStore();
    const std::optional<QUuid> activeID = workspaces.activeWorkspaceAreaID();
    QSet<QUuid> present;
    for (const KavrelloWorkspaceArea& area : workspaces.workspaceAreas()) {
        present.insert(area.id);
        // With no active workspace the empty optional equals no id, so each area counts as
        // inactive.
        const bool active = activeID == area.id;
        // Built once the first frame is out (or when it becomes the active one).
        if (!active && defersHiddenAreas_ && !areaViews_.contains(area.id))
            continue;
        syncArea(area, active);
    }
    // The view is deleted before its entry, since the entry holds the only pointer used to reach
    // it, and `erase` returns the next valid position for the loop.
    for (auto it = areaViews_.begin(); it != areaViews_.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = areaViews_.erase(it);
    }

    if (!lastLivePanes_) {
        // The first set seen prunes nothing.
        lastLivePanes_ = livePaneIDs();
    } else if (!pruneScheduled_) {
        // Once the change is complete: a pane moving between workspaces leaves one before it
        // joins the other, and keeps its shell.
        pruneScheduled_ = true;
        // The flag folds several changes in one turn into a single queued prune.
        QMetaObject::invokeMethod(this, &KavrelloMainContent::pruneLeftPanes, Qt::QueuedConnection);
    }
}

// Creates the area's view on the first call, with callbacks that last as long as the view, and on
// later calls only replaces its inputs. Inserting the view in the hash is also what marks the area
// as built for `buildOneHiddenArea`.
void KavrelloMainContent::syncArea(const KavrelloWorkspaceArea& area, bool active)
{
    KavrelloWorkspaceAreaView* view = areaViews_.value(area.id);
    if (view == nullptr) {
        KavrelloWorkspaceAreaView::Callbacks callbacks;
        // This changes the focused pane through a layout command, whereas the adopted variant
        // below tells the store that a click has already moved the focus.
        callbacks.onFocusPane = [this](const TerminalPaneID& pane) {
            store_.workspaceStore().applyTerminalLayoutCommand(TerminalDomain::TerminalLayoutCommand::FocusPane { pane });
        };
        callbacks.onPaneFocusAdopted = [this](const TerminalPaneID& pane) { store_.focusTerminalPaneFromClick(pane); };
        callbacks.onOpenFile = [this](const QUrl& file, int line, int column) { store_.openWorkspaceLocation(file, line, column); };
        callbacks.onEditorFocus = [this] {
            if (send_)
                send_(C::FocusTarget { KavrelloFocusTarget::editorPanel() });
        };
        callbacks.onEditorFocusAdopted = [this] { store_.focusStore().adoptExternalFocus(KavrelloFocusTarget::editorPanel()); };
        // The question is the toast centre's; the paste runs only when the user agrees.
        callbacks.onConfirmPaste = [](int lineCount, std::function<void()> proceed) {
            Notifications::KavrelloToastCenter& toasts = Notifications::KavrelloToastCenter::shared();
            toasts.confirmPaste(lineCount, std::move(proceed));
            toasts.reportToastState(QStringLiteral("confirmPaste:%1").arg(lineCount));
        };
        view = new KavrelloWorkspaceAreaView(store_.terminalProcesses(), std::move(callbacks), this);
        view->setObjectName(QStringLiteral("kavrello.workspaceArea.") + area.id.toString(QUuid::WithoutBraces));
        // Set before the inputs, so that an area built while hidden is already laid out at the
        // full size and does not have to be resized when it is shown.
        view->setGeometry(rect());
        areaViews_.insert(area.id, view);
    }
    KavrelloWorkspaceAreaView::Inputs inputs;
    inputs.area = area;
    inputs.isAreaActive = active;
    inputs.focusedTarget = focusCoordinator_->focusedTarget();
    // The functions below outlive this call, so they capture a copy of the id and not the `area`
    // reference.
    const QUuid id = area.id;
    // The area's editor view is made here, where the area is laid out; a store without a real
    // editor (a test's stand-in) lays out none.
    if (auto* editor = dynamic_cast<KavrelloEditorStore*>(&store_.editorStore())) {
        // The guarded pointer covers a view that asks for its editor after the editor store is
        // gone; it then gets null.
        inputs.makeEditor = [editor = QPointer<KavrelloEditorStore>(editor), id]() -> QWidget* {
            return editor ? new KavrelloEditorAreaView(*editor, id) : nullptr;
        };
    }
    inputs.editorRatio = { [this, id] { return store_.workspaceStore().editorTerminalSplitRatio(id); },
        [this, id](double ratio) { store_.workspaceStore().setEditorTerminalSplitRatio(id, ratio); } };
    inputs.terminalRatio = [this](const QString& key) { return store_.workspaceStore().terminalSplitRatio(key); };
    inputs.setTerminalRatio = [this](const QString& key, double ratio) { store_.workspaceStore().setTerminalSplitRatio(key, ratio); };
    inputs.activity = [this](const TerminalPaneID& pane) { return store_.terminalProcessStore().activity(pane); };
    inputs.flashingPane = store_.flashingTerminalPaneID();
    inputs.availableMoves = [this](const TerminalPaneID& pane) { return store_.availableMoves(pane); };
    inputs.onChromeAction = [this](const TerminalChromeAction& action, const TerminalProcessDomain::TerminalActivityDTO& dto) {
        performChromeAction(action, dto);
    };
    // An area put away with the keyboard in it would hand it to the window's next widget, another
    // workspace's editor say, which would then count as the user's choice there: the keyboard
    // leaves first, and the store puts it where the shown workspace had it.
    if (QWidget* focused = QApplication::focusWidget(); !active && focused && view->isAncestorOf(focused))
        focused->clearFocus();
    view->setInputs(std::move(inputs));
    // Hidden areas keep their place and size; they neither paint nor take the mouse.
    view->setVisible(active);
    // The area views are siblings sharing one rectangle, so the active one must be on top.
    if (active)
        view->raise();
}

// Can be called when nothing is watched or the window is already gone, as the guarded pointer is
// then null.
void KavrelloMainContent::stopWatchingExpose()
{
    if (exposeWatched_)
        exposeWatched_->removeEventFilter(this);
    exposeWatched_ = nullptr;
}

// Reached from the show event, the expose filter and the fallback timer, in whichever order they
// come. The first call starts the chain; a later one returns early, because the build is either
// running or finished.
void KavrelloMainContent::startBuildingHiddenAreas()
{
    stopWatchingExpose();
    if (!defersHiddenAreas_ || buildsHiddenAreas_)
        return;
    buildsHiddenAreas_ = true;
    QMetaObject::invokeMethod(this, &KavrelloMainContent::buildNextHiddenArea, Qt::QueuedConnection);
}

// Looks at the store's current list on each call, so workspaces added or removed between turns are
// taken into account. With three workspaces and one built, two calls build a view each and return
// true; the third finds none missing, clears both flags and returns false. From then on `sync`
// builds new workspaces at once.
bool KavrelloMainContent::buildOneHiddenArea()
{
    KavrelloWorkspaceStore& workspaces = store_.workspaceStore();
    for (const KavrelloWorkspaceArea& area : workspaces.workspaceAreas()) {
        if (!areaViews_.contains(area.id)) {
            syncArea(area, workspaces.activeWorkspaceAreaID() == area.id);
            return true;
        }
    }
    defersHiddenAreas_ = false;
    buildsHiddenAreas_ = false;
    return false;
}

void KavrelloMainContent::buildNextHiddenArea()
{
    // One workspace per turn: the window keeps answering while the rest start.
    if (buildOneHiddenArea())
        QMetaObject::invokeMethod(this, &KavrelloMainContent::buildNextHiddenArea, Qt::QueuedConnection);
}

// If a queued `buildNextHiddenArea` is still pending, it later finds nothing to build and ends the
// chain.
void KavrelloMainContent::buildHiddenAreasNow()
{
    stopWatchingExpose();
    if (!defersHiddenAreas_)
        return;
    while (buildOneHiddenArea()) {
    }
}

bool KavrelloMainContent::eventFilter(QObject* watched, QEvent* event)
{
    // The expose paints and flushes the first frame before a queued call runs.
    if (watched == exposeWatched_ && event->type() == QEvent::Expose && exposeWatched_->isExposed())
        startBuildingHiddenAreas();
    // The event is passed on, so the window still handles its own expose.
    return QWidget::eventFilter(watched, event);
}

// Hidden views are skipped; making one active runs `sync`, which hands it current inputs.
void KavrelloMainContent::refreshChrome()
{
    for (KavrelloWorkspaceAreaView* view : std::as_const(areaViews_)) {
        if (view->isVisible())
            view->refreshChrome();
    }
}

// Folder, diff, pull request and branch actions are handled at once from the activity record and
// return. The remaining ones change the pane, so they are queued with copies of the action and
// pane id.
void KavrelloMainContent::performChromeAction(const TerminalChromeAction& action, const TerminalProcessDomain::TerminalActivityDTO& dto)
{
    const TerminalPaneID pane { dto.paneID };
    if (action == TerminalChromeAction { TerminalChromeAction::Plain::openFolder }) {
        KavrelloExternalOpener::openFolder(dto.cwd);
        return;
    }
    // For example, a pane without an agent, titled "vim" on branch "main", is labelled "main"; an
    // agent's pane titled "Fix tests" keeps that title.
    if (action == TerminalChromeAction { TerminalChromeAction::Plain::openDiff }) {
        // The pane's folder's changes as one review, named after the agent's task, else the
        // branch, else the folder.
        QString label = dto.isAgent && !dto.title.isEmpty() ? dto.title : dto.branch ? *dto.branch : dto.folder;
        if (openWorktreeComparison_)
            openWorktreeComparison_(dto.effectiveRoot(), label, this);
        return;
    }
    if (action == TerminalChromeAction { TerminalChromeAction::Plain::openPR }) {
        // A pull request's address comes from git hosting output: only a web page is opened.
        if (dto.pr) {
            // Strict parsing leaves a malformed address invalid, so it is dropped here and not
            // repaired into some other address.
            const QUrl url(dto.pr->url, QUrl::StrictMode);
            if (url.isValid())
                KavrelloExternalOpener::openWebAddress(url);
        }
        return;
    }
    if (action == TerminalChromeAction { TerminalChromeAction::Plain::openBranch }) {
        // The branch's page on the host of the repository's origin, when it has one; only a web
        // page is opened.
        if (dto.branch && !dto.branch->isEmpty()) {
            // The page's address arrives later as an optional; an empty one opens nothing.
            Common::whenFinished(this, GitInfrastructure::GitRemoteWeb::branchURL(dto.cwd, *dto.branch), [](const std::optional<QUrl>& url) {
                if (url)
                    KavrelloExternalOpener::openWebAddress(*url);
            });
        }
        return;
    }
    // After the click that chose it has finished: the action may remove the header that sent it.
    QPointer<KavrelloMainContent> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, action, pane] {
            if (!self)
                return;
            // `closeFocusedTerminal` takes no pane, so the pane is revealed first to make it the
            // one that is closed.
            if (action == TerminalChromeAction { TerminalChromeAction::Plain::close }) {
                self->store_.revealTerminalPane(pane);
                self->store_.closeFocusedTerminal();
                return;
            }
            self->store_.performPaneAction(action, pane);
        },
        Qt::QueuedConnection);
}

// Runs after the changes of a turn have settled. If pane A moves between workspaces, the set is
// {A, B} before and after, so nothing is pruned; if B is closed, the set becomes {A} and the
// registry is told to keep only A.
void KavrelloMainContent::pruneLeftPanes()
{
    // Cleared first, so that a change caused by the prune itself can queue another one.
    pruneScheduled_ = false;
    const QSet<TerminalPaneID> live = livePaneIDs();
    if (lastLivePanes_ && *lastLivePanes_ != live)
        store_.terminalProcesses().pruneTerminals(live);
    lastLivePanes_ = live;
}

void KavrelloMainContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The three conditions keep a repeated show from starting a second build or installing a
    // second watch.
    if (defersHiddenAreas_ && !buildsHiddenAreas_ && !exposeWatched_) {
        QWindow* handle = window()->windowHandle();
        // Without a native window there is no expose event to wait for, and an exposed one may not
        // send another, so the build starts now.
        if (handle == nullptr || handle->isExposed()) {
            startBuildingHiddenAreas();
        } else {
            exposeWatched_ = handle;
            handle->installEventFilter(this);
            // A window that is never exposed (minimised at launch) still starts every pane.
            QTimer::singleShot(hiddenAreasFallbackMilliseconds, this, &KavrelloMainContent::startBuildingHiddenAreas);
        }
    }
    QList<QPointer<KavrelloMainContent>>& contents = shownContents();
    // A view shown again keeps its first place in the list, so the order is that of first showing.
    if (!contents.contains(this))
        contents.append(this);
    Notifications::KavrelloSystemNotifier::shared().onRevealPane = revealInAnyWindow;
    TerminalReportWiring::install(store_);
}

// Searches before touching the window, so a pane held elsewhere leaves this window as it was.
// After that the order matters: the window comes forward, its workspace becomes active, the pane
// is focused in the layout, and the keyboard focus is requested last, when the pane's area is the
// shown one.
bool KavrelloMainContent::revealPane(const TerminalPaneID& pane)
{
    KavrelloWorkspaceStore& workspaces = store_.workspaceStore();
    std::optional<QUuid> areaID;
    for (const KavrelloWorkspaceArea& area : workspaces.workspaceAreas()) {
        if (area.terminalLayout.panes.contains(pane)) {
            areaID = area.id;
            break;
        }
    }
    if (!areaID)
        return false;
    QWidget* top = window();
    if (top->isMinimized())
        top->showNormal();
    top->show();
    top->raise();
    top->activateWindow();
    // Skipped when the workspace is already active, so no needless switch is performed.
    if (workspaces.activeWorkspaceAreaID() != areaID)
        store_.perform(C::FocusWorkspaceArea { *areaID });
    workspaces.applyTerminalLayoutCommand(TerminalDomain::TerminalLayoutCommand::FocusPane { pane });
    store_.requestTerminalFocus(pane);
    return true;
}

void KavrelloMainContent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Hidden views are resized too, which keeps a later switch from changing any terminal's size.
    for (KavrelloWorkspaceAreaView* view : std::as_const(areaViews_))
        view->setGeometry(rect());
}

// Mirrors the store's pending close in a message box: one appearing opens the box, one vanishing
// closes it. The question can thus be answered in the box or withdrawn by the store.
void KavrelloMainContent::pendingCloseChanged()
{
    const auto& pending = store_.pendingTerminalClose();
    if (pending && closeConfirmation_.isNull()) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Close this terminal?"),
            QStringLiteral("\u201C%1\u201D is still running and will be terminated.").arg(pending->processName), QMessageBox::NoButton,
            this);
        box->setObjectName(QStringLiteral("terminal.closeConfirm"));
        box->setText(QStringLiteral("Close this terminal?"));
        box->setInformativeText(QStringLiteral("\u201C%1\u201D is still running and will be terminated.").arg(pending->processName));
        QPushButton* confirm = box->addButton(QStringLiteral("Close Terminal"), QMessageBox::DestructiveRole);
        confirm->setObjectName(QStringLiteral("terminal.closeConfirm.confirm"));
        QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        cancel->setObjectName(QStringLiteral("terminal.closeConfirm.cancel"));
        // Return then cancels, so a stray key press does not end the running program.
        box->setDefaultButton(cancel);
        // Deleting the box also resets `closeConfirmation_`, which lets the next pending close
        // open a new one.
        box->setAttribute(Qt::WA_DeleteOnClose);
        connect(box, &QMessageBox::finished, this, [this, box, confirm] {
            // Either button, or any dismissal, ends the pending close; only confirming closes.
            if (box->clickedButton() == confirm)
                store_.confirmPendingTerminalClose();
            else
                store_.cancelPendingTerminalClose();
        });
        closeConfirmation_ = box;
        // `open` returns at once, so the answer comes through the `finished` handler above.
        box->open();
    } else if (!pending && closeConfirmation_) {
        // Closing from here also ends in `finished`, but without the confirm button clicked, so it
        // cannot confirm a close.
        closeConfirmation_->close();
    }
    // Focus is restored only on the step from pending to not pending; a signal with nothing
    // pending before or after sends no command.
    if (hadPendingClose_ && !pending && send_)
        send_(C::RestoreFocusAfterModalDismiss {});
    hadPendingClose_ = pending.has_value();
}

} // namespace Kavrello
