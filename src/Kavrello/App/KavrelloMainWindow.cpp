/*
 * Builds a main window around its root view, wires the store and the menus to the caller's hooks,
 * and decides in stages whether a close goes through. A close yields to a running quit, becomes a
 * quit request for the last window, then may ask about the workspaces and about unsaved editor
 * text. The workspace question does not block: the close event is ignored while it is up, and a
 * confirming answer sets a flag and closes again, so the same handler passes the stage already
 * answered.
 */
#include "Kavrello/App/KavrelloMainWindow.h"

#include "Kavrello/App/KavrelloMenuBar.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/Preferences/KavrelloSettingsView.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "EditorWorkbench/Views/UnsavedEditsQuestion.h"
#include "Shell/ShellEnvironment.h"
#include "Shell/ShellWindowChrome.h"
#include "Shell/ShellWindowConfigurator.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <optional>

namespace Kavrello {

KavrelloMainWindow::KavrelloMainWindow(KavrelloRootContext::Options options, Hooks hooks, QWidget* parent)
    : QMainWindow(parent)
    , hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("tolva-main"));
    setWindowTitle(QStringLiteral("Tolva"));
    setAttribute(Qt::WA_DeleteOnClose);
    Shell::ShellEnvironment::setShellAppearance(this, Shell::ShellAppearance::solid());
    // A window running one program opens where the main window does but leaves its frame alone.
    Shell::ShellWindowChrome::setSavesFrame(this, !options.runsOneProgram);
    // The options are moved away here, so whatever is read from them, like runsOneProgram above,
    // has to be read first.
    rootView_ = new KavrelloRootView(std::move(options), hooks_.openWindow, this);
    setCentralWidget(rootView_);
    KavrelloStore& store = rootView_->context().store();
    store.windowOpener = hooks_.openWindow;
    // Without a hook this returns false, so the caller learns that no window was opened; true
    // means only that the hook was called.
    store.handoffWindowOpener = [open = hooks_.openWindowAdopting](quint64 ticket) {
        if (!open)
            return false;
        open(ticket);
        return true;
    };
    resize(KavrelloRootView::defaultWindowSize);
    // Made after the first size, so a remembered frame wins over it.
    new Shell::ShellWindowConfigurator(QSize(minimumWindowWidth, minimumWindowHeight), titleBandHeight, rootView_);

    KavrelloMenuBar::Hooks menuHooks;
    menuHooks.send = rootView_->shellView().commandActions().send;
    menuHooks.openWindow = hooks_.openWindow;
    menuHooks.openSettings = [] { KavrelloSettingsView::present(); };
    menuHooks.quit = hooks_.requestQuit;
    menuHooks.checkForUpdates = hooks_.checkForUpdates;
    // Once the store is gone the list is empty, which the History menu shows as its disabled
    // placeholder.
    menuHooks.navigationItems = [store = QPointer<KavrelloStore>(&rootView_->context().store())] {
        QList<NavigationMenuEntry> items;
        if (store) {
            for (const KavrelloStore::NavigationMenuEntry& entry : store->navigationMenuEntries())
                items.append({ entry.id, entry.title, entry.isCurrent });
        }
        return items;
    };
    menus_ = new KavrelloMenuBar(menuBar(), std::move(menuHooks));
    menus_->action(QStringLiteral("Check for Updates\u2026"))->setEnabled(hooks_.canCheckForUpdates && hooks_.canCheckForUpdates());
}

KavrelloMainWindow::~KavrelloMainWindow() = default;

QString KavrelloMainWindow::closeConfirmationText(int count)
{
    return QStringLiteral("This window has %1 workspaces open. Closing it will close all of them.").arg(count);
}

void KavrelloMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (didRunLaunchTask_)
        return;
    // Set before the task is queued, so a later show, for example after the window was hidden,
    // does not run it again.
    didRunLaunchTask_ = true;
    // After the first window is up: the windows of the last session follow it.
    QTimer::singleShot(0, this, [this] { rootView_->runLaunchTask(); });
}

// Returns true only when the editor store reports ready before prepareToClose returns. An answer
// that comes later cannot be returned, so the result is false and the caller ignores its close; a
// late yes then sets editorsReadyToClose_ and closes again.
bool KavrelloMainWindow::prepareEditorsToClose()
{
    if (askingAboutEditors_)
        return false;
    // Text the window's editors could not write, or that another program changed under them, is
    // asked about before the window and its editors go.
    const QPointer<KavrelloMainWindow> self(this);
    const auto ask = [self](const QList<EditorWorkbench::EditorUnsavedFile>& files, std::function<void(EditorWorkbench::EditorCloseAnswer)> answered) {
        // With the window gone there is nothing to ask over, so the answer is cancel and the
        // caller is not left waiting.
        if (!self) {
            answered(EditorWorkbench::EditorCloseAnswer::cancel);
            return;
        }
        self->raise();
        EditorWorkbench::UnsavedEditsQuestion::ask(files, self, std::move(answered));
    };
    // Shared because the callback may run after this method has returned. While `synchronous` is
    // true the answer goes into readyAtOnce; once it is false the callback has to carry on the
    // close itself.
    auto synchronous = std::make_shared<bool>(true);
    auto readyAtOnce = std::make_shared<std::optional<bool>>();
    askingAboutEditors_ = true;
    rootView_->context().store().editorStore().prepareToClose(std::nullopt, ask, [self, synchronous, readyAtOnce](bool ready) {
        if (!self)
            return;
        self->askingAboutEditors_ = false;
        if (*synchronous) {
            *readyAtOnce = ready;
            return;
        }
        if (!ready) {
            // A refusal also takes back the workspace confirmation, so the next close asks that
            // question again.
            self->closeConfirmed_ = false;
            return;
        }
        self->editorsReadyToClose_ = true;
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->close();
        });
    });
    *synchronous = false;
    if (readyAtOnce->has_value() && !**readyAtOnce)
        closeConfirmed_ = false;
    return readyAtOnce->value_or(false);
}

void KavrelloMainWindow::closeEvent(QCloseEvent* event)
{
    // Windows go without questions while the application quits; this also keeps the last one from
    // requesting the quit again below.
    if (hooks_.isQuitting && hooks_.isQuitting()) {
        event->accept();
        return;
    }
    // The last window stands for the application: closing it is a quit request, which keeps it.
    if (hooks_.isLastWindow && hooks_.isLastWindow(this) && hooks_.requestQuit) {
        event->ignore();
        hooks_.requestQuit();
        return;
    }
    const int workspaces = int(rootView_->context().store().workspaceStore().workspaceAreas().size());
    // With 3 workspaces the first pass opens the question and ignores the close; after a yes the
    // second pass finds closeConfirmed_ set and goes on to the editors. With 0 or 1 it goes there
    // directly.
    if (workspaces >= 2 && !closeConfirmed_) {
        event->ignore();
        if (closeConfirmation_)
            return;
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Close this window?"), QStringLiteral("Close this window?"),
            QMessageBox::NoButton, this);
        box->setObjectName(QStringLiteral("kavrello.windowCloseConfirm"));
        box->setInformativeText(closeConfirmationText(workspaces));
        QPushButton* close = box->addButton(QStringLiteral("Close Window"), QMessageBox::AcceptRole);
        close->setObjectName(QStringLiteral("kavrello.windowCloseConfirm.confirm"));
        box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("kavrello.windowCloseConfirm.cancel"));
        box->setDefaultButton(close);
        // The box deletes itself, which clears the guarded closeConfirmation_ and lets a later
        // close ask again.
        box->setAttribute(Qt::WA_DeleteOnClose);
        if (hooks_.reportCloseConfirmation)
            hooks_.reportCloseConfirmation(QStringLiteral("window:%1").arg(workspaces));
        // A cancel finishes the box too, so the report goes back to "none" either way; only the
        // Close Window button lets the close go on.
        connect(box, &QMessageBox::finished, this, [this, box, close] {
            if (hooks_.reportCloseConfirmation)
                hooks_.reportCloseConfirmation(QStringLiteral("none"));
            if (box->clickedButton() != close)
                return;
            closeConfirmed_ = true;
            QTimer::singleShot(0, this, [this] { this->close(); });
        });
        closeConfirmation_ = box;
        box->open();
        return;
    }
    if (!editorsReadyToClose_ && !prepareEditorsToClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // Reached only when the close is accepted after the questions; the quitting branch returns
    // before it.
    rootView_->windowClosed();
}

} // namespace Kavrello
