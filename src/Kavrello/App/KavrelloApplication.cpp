/*
 * Carries the application from its first window to its exit, and lets a second start hand over to
 * the running one. Windows get callbacks that lead back here for opening more windows, quitting
 * and update checks. A quit asked for by the user passes through requestQuit, quitAfterEditors and
 * quitNow; a termination signal or the end of a single watched program goes straight to terminate,
 * which saves state before it ends the shells. The isQuitting flag in sessions_ is shared with the
 * windows and must be reset whenever a quit is called off. For the handover, handOver is the
 * asking side and listenForHandOver the answering side of a one-line exchange over a local socket.
 */
#include "Kavrello/App/KavrelloApplication.h"

#include "Kavrello/App/KavrelloTelemetryClient.h"
#include "OstrelDirectUpdateUI/DirectUpdateNotificationCenter.h"
#include "OstrelDirectUpdates/DirectUpdateManager.h"
#include "OstrelDirectUpdates/FeedUpdateFramework.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"
#include "Settings/Telemetry.h"
#include "WorktreeActivity/WorktreeActivityStore.h"

#include "Kavrello/Agents/AgentHookFiles.h"
#include "Kavrello/Agents/ClaudePluginSync.h"
#include "Kavrello/Automation/KavrelloAutomationDiagnostics.h"
#include "Kavrello/App/KavrelloKeyboardReturn.h"
#include "Kavrello/App/StateFileNotices.h"
#include "Kavrello/Window/KavrelloMainContent.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Panes/Views/ProcessStatusBarView.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Kavrello/Workspace/KavrelloSessionPersistence.h"
#include "Kavrello/Workspace/WindowSessionCoordinator.h"
#include "EditorUI/Views/BasicEditorBottomBar.h"
#include "EditorWorkbench/Views/UnsavedEditsQuestion.h"
#include "Notifications/KavrelloToastCenter.h"
#include "Platform/AtomicFile.h"

#include "EditorUI/Diff/DiffFileWriteBack.h"
#include "Shell/ShellWindowChrome.h"
#include "Terminal/AgentReportChannel.h"
#include "Terminal/MemoryPressureMonitor.h"
#include "Terminal/TerminalProcesses.h"
#include "Terminal/TerminalProcessesRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThreadPool>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kavrello {

namespace {

Q_LOGGING_CATEGORY(applicationLog, "tolva.application", QtWarningMsg)

KavrelloApplication* current = nullptr;
// The handler writes to [1] and the event loop reads from [0]. They sit at file scope because a
// signal handler gets no object to work with; -1 means the pipe has not been made.
int signalPipe[2] = { -1, -1 };

void onTerminationSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here: the event loop does the rest.
    [[maybe_unused]] const auto written = write(signalPipe[1], &byte, 1);
}

// Both messages must end in a newline, since the two sides wait for canReadLine before they read.
const QByteArray handOverRequest = "activate\n";
const QByteArray handOverAnswer = "ok\n";

} // namespace

// sessions_ is chosen from options_ because the parameter has been moved from by then. Members are
// initialised in the order of their declaration, so options_ has to stay declared ahead of
// sessions_.
KavrelloApplication::KavrelloApplication(Options options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , sessions_(options_.sessions != nullptr ? *options_.sessions : WindowSessionCoordinator::shared())
{
    current = this;
    new KavrelloKeyboardReturn(this);
    // What became of the application's own files is said in the window: writes the disk
    // refused, and files that could not be read at the start.
    stateFileNotices_ = new StateFileNotices(this);
    // The temporary files of saves a crash cut short go; this run's are listed while they exist.
    Platform::AtomicFile::keepJournalIn(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tolva/Saves Under Way"));
    // Toasts never cover a pane's status bar nor an editor's bottom bar: their segments stay
    // readable and clickable.
    Notifications::KavrelloToastCenter::shared().keepClear = [](QWidget* window) {
        // The areas are in global screen coordinates, and hidden bars are left out so that they
        // reserve no room.
        QList<QRect> areas;
        const auto keep = [&areas](const QWidget* bar) {
            if (bar->isVisible())
                areas.append(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()));
        };
        for (const ProcessStatusBarView* bar : window->findChildren<ProcessStatusBarView*>())
            keep(bar);
        for (const EditorUI::BasicEditorBottomBar* bar : window->findChildren<EditorUI::BasicEditorBottomBar*>())
            keep(bar);
        return areas;
    };
    // A diff view's edit that could not be written once the view had closed is told here.
    connect(&EditorUI::DiffFileWriteBackReports::shared(), &EditorUI::DiffFileWriteBackReports::problem, this,
        [](const QString& path, const QString& reason) {
            Notifications::KavrelloToastCenter::shared().notify(tr("Edit to %1 not written").arg(QFileInfo(path).fileName()), reason,
                QStringLiteral("triangle-alert"), Notifications::KavrelloToastCenter::attentionTint(), nullptr);
        });
    // Nothing waits for it.
    if (options_.agentHooksHome) {
        ClaudePluginSync::startInBackground(*options_.agentHooksHome);
        // The home path is copied into the job, which runs on a pool thread and may still be
        // running when the options are gone.
        QThreadPool::globalInstance()->start([home = *options_.agentHooksHome] { AgentHookFiles::refreshInstalledScripts(home); });
    }
    startUpdateNotices();
    // Agents whose hooks run outside the panes (Codex's background server) report through it.
    new Terminal::AgentReportChannel(this);
    // Interface-test launches send nothing.
    if (!options_.configuration.isAutomationLaunch()) {
        new KavrelloTelemetryClient({ &Settings::SettingsStore::standard(), std::chrono::milliseconds(10000), {} }, this);
        Settings::captureTelemetryEvent(QStringLiteral("app_launched"), {});
    }
    // Toasts and confirmations publish what they show for interface tests.
    Notifications::KavrelloToastCenter::shared().publishToastState = [](const std::optional<QString>& lastToast, int visibleCount) {
        KavrelloAutomationDiagnostics& state = KavrelloAutomationDiagnostics::shared();
        if (lastToast)
            state.setLastToast(*lastToast);
        state.setVisibleToastCount(visibleCount);
    };
}

// The install request is connected before the early return, so it posts its notice even when no
// update manager is made. updateManager_ is set only with a feed address and updates not disabled,
// and canCheckForUpdates in openWindow reads just that.
void KavrelloApplication::startUpdateNotices()
{
    using OstrelDirectUpdateUI::DirectUpdateNotificationCenter;
    connect(this, &KavrelloApplication::directUpdateInstallRequested, this, [] {
        Settings::captureTelemetryEvent(QStringLiteral("update_check_requested"), {});
        DirectUpdateNotificationCenter::shared().postInstallRequest();
    });
    const QString feed = Settings::SettingsStore::standard().read(Settings::SettingsKeys::updatesFeedURL);
    if (feed.isEmpty() || options_.configuration.shouldDisableUpdates)
        return;
    OstrelDirectUpdates::DirectUpdateManager::Dependencies dependencies;
    dependencies.framework = std::make_unique<OstrelDirectUpdates::FeedUpdateFramework>(QUrl(feed), QCoreApplication::applicationVersion());
    dependencies.center = &DirectUpdateNotificationCenter::shared();
    updateManager_ = new OstrelDirectUpdates::DirectUpdateManager(std::move(dependencies), this);
    updateManager_->start();
}

KavrelloApplication::~KavrelloApplication()
{
    // The windows hold callbacks that capture this object, so they are deleted while it still
    // exists. A window that is already gone has left a null QPointer, and deleting null does
    // nothing.
    for (const QPointer<KavrelloMainWindow>& window : std::as_const(windows_))
        delete window.data();
    if (current == this)
        current = nullptr;
}

KavrelloApplication* KavrelloApplication::instance()
{
    return current;
}

bool KavrelloApplication::isQuitting() const
{
    return sessions_.isQuitting;
}

// Leaves out windows that have been destroyed, whose entries stay in windows_ as null until the
// next openWindow clears them.
QList<KavrelloMainWindow*> KavrelloApplication::windows() const
{
    QList<KavrelloMainWindow*> open;
    for (const QPointer<KavrelloMainWindow>& window : windows_) {
        if (window)
            open.append(window);
    }
    return open;
}

KavrelloMainWindow* KavrelloApplication::openWindow(std::optional<quint64> handoffTicket)
{
    KavrelloRootContext::Options context;
    // Copies only the KavrelloWindowOptions part of the application's options; the fields set
    // below are the ones that differ by window or come from this object.
    static_cast<KavrelloWindowOptions&>(context) = options_;
    context.sessions = &sessions_;
    context.handoffTicket = handoffTicket;
    context.runsOneProgram = options_.quitsWhenProgramEnds;
    KavrelloMainWindow::Hooks hooks;
    hooks.openWindow = [this] { openWindow(); };
    hooks.openWindowAdopting = [this](quint64 ticket) { openWindow(ticket); };
    hooks.requestQuit = [this] { requestQuit(); };
    hooks.isQuitting = [this] { return isQuitting(); };
    // Counts only windows still alive, and compares the pointer too, so a window that is not in
    // the list is not taken for the last one.
    hooks.isLastWindow = [this](const KavrelloMainWindow* window) {
        const QList<KavrelloMainWindow*> open = windows();
        return open.size() == 1 && open.front() == window;
    };
    hooks.checkForUpdates = [this] { Q_EMIT directUpdateInstallRequested(); };
    hooks.canCheckForUpdates = [this] { return updateManager_ != nullptr; };
    hooks.reportCloseConfirmation = [this](const QString& text) { setCloseConfirmation(text); };
    auto* window = new KavrelloMainWindow(std::move(context), std::move(hooks));
    windows_.removeAll(nullptr);
    windows_.append(window);
    if (options_.quitsWhenProgramEnds)
        watchProgram(window);
    window->show();
    // Notices raised before any window was up are said in the first.
    QMetaObject::invokeMethod(stateFileNotices_, &StateFileNotices::show, Qt::QueuedConnection);
    // Text an earlier run could not write is offered in the first window, once its state is in.
    if (!offeredKeptAsideText_ && !options_.quitsWhenProgramEnds) {
        // Set before the call is queued, so a second window opened in the meantime does not make
        // the offer again. The window is the call's context object: if it is destroyed first, the
        // call is dropped.
        offeredKeptAsideText_ = true;
        QMetaObject::invokeMethod(
            window,
            [this, window] {
                if (!isQuitting())
                    window->rootView().context().store().offerKeptAsideText();
            },
            Qt::QueuedConnection);
    }
    return window;
}

void KavrelloApplication::watchProgram(KavrelloMainWindow* window)
{
    // The program runs in the window's panes: once the last of them is gone (the window keeps no
    // workspace then), the application ends with it.
    KavrelloWorkspaceStore& workspaces = window->rootView().context().store().workspaceStore();
    // Returns at the first area that still has a pane, so terminate is reached only when no area
    // has one, which includes having no areas at all. Nothing is asked, as there is no program
    // left to lose.
    const auto check = [this, &workspaces] {
        for (const KavrelloWorkspaceArea& each : workspaces.workspaceAreas()) {
            if (!each.terminalLayout.panes.isEmpty())
                return;
        }
        terminate();
    };
    // Both signals are needed: the last pane can go with its whole workspace area or by a change
    // of layout inside one. If both fire for the same end, terminated_ turns the second terminate
    // into a no-op.
    connect(&workspaces, &KavrelloWorkspaceStore::workspaceAreasChanged, this, check);
    connect(&workspaces, &KavrelloWorkspaceStore::terminalLayoutRevisionChanged, this, check);
}

const QString& KavrelloApplication::closeConfirmation() const
{
    return KavrelloAutomationDiagnostics::shared().closeConfirmation();
}

void KavrelloApplication::setCloseConfirmation(const QString& text)
{
    // The signal is emitted only for a real change, so setting the same text twice tells listeners
    // once.
    if (closeConfirmation() == text)
        return;
    KavrelloAutomationDiagnostics::shared().setCloseConfirmation(text);
    Q_EMIT closeConfirmationChanged(text);
}

// Joins the running programs and the terminal count into one text. For count 3 and programs vim,
// make, vim the repeat is dropped, giving “vim” and “make” are still running and will be
// terminated, followed by the sentence on 3 open terminals. With no programs only the terminal
// sentence is left; below two terminals only the program sentence is.
QString KavrelloApplication::quitConfirmationText(int count, const QStringList& programs)
{
    const QString terminals = QStringLiteral("You have %1 terminals open. Quitting will close them all.").arg(count);
    QStringList names;
    for (const QString& program : programs) {
        const QString name = QStringLiteral("\u201C%1\u201D").arg(program);
        if (!names.contains(name))
            names.append(name);
    }
    if (names.isEmpty())
        return terminals;
    // The last name is joined with "and", the ones before it with commas: a, b and c.
    const QString listed = names.size() == 1 ? names.front() : names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.back();
    // As closing the pane says it.
    const QString running = listed + (names.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are"))
        + QStringLiteral(" still running and will be terminated.");
    return count < 2 ? running : running + u' ' + terminals;
}

void KavrelloApplication::requestQuit()
{
    // A second request while a question is open brings that question forward instead of stacking
    // another on it.
    if (quitConfirmation_ || unsavedEditsQuestion_) {
        (quitConfirmation_ ? quitConfirmation_ : unsavedEditsQuestion_)->raise();
        return;
    }
    const int count = Terminal::TerminalProcesses::liveTerminalCountOfAllWindows();
    // A program in front of its shell (an editor with unsaved text, a build) is asked about as
    // closing its pane asks; idle shells only from two on.
    const QStringList programs = Terminal::TerminalProcesses::runningProgramNamesOfAllWindows();
    // One idle shell does not call for this question, but unsaved editor text is still asked about
    // in quitAfterEditors.
    if (count < 2 && programs.isEmpty()) {
        quitAfterEditors(0);
        return;
    }
    // With no active window the box goes to the first open one, and with no window at all it is
    // shown without a parent.
    QWidget* parent = QApplication::activeWindow();
    if (parent == nullptr && !windows().isEmpty())
        parent = windows().front();
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quit Tolva?"), QStringLiteral("Quit Tolva?"), QMessageBox::NoButton,
        parent);
    box->setObjectName(QStringLiteral("kavrello.quitConfirm"));
    box->setInformativeText(quitConfirmationText(count, programs));
    QPushButton* quit = box->addButton(QStringLiteral("Quit"), QMessageBox::AcceptRole);
    quit->setObjectName(QStringLiteral("kavrello.quitConfirm.quit"));
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("kavrello.quitConfirm.cancel"));
    box->setDefaultButton(quit);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    setCloseConfirmation(QStringLiteral("quit:%1").arg(count));
    // finished also comes when the box is closed without a button. Anything but Quit counts as a
    // refusal and clears isQuitting, so windows closed later are not treated as part of a quit.
    connect(box, &QMessageBox::finished, this, [this, box, quit] {
        setCloseConfirmation(QStringLiteral("none"));
        if (box->clickedButton() == quit)
            quitAfterEditors(0);
        else
            sessions_.isQuitting = false;
    });
    quitConfirmation_ = box;
    // open() returns at once, so the rest of the quit runs from the finished handler and not from
    // here.
    box->open();
}

// Asks one window's editors at a time and calls itself with the next index once they are ready.
// With two windows it runs for index 0 and 1, and index 2 finds none left and quits. A refusal in
// one window stops the chain, and the windows after it are not asked.
void KavrelloApplication::quitAfterEditors(int index)
{
    const QList<KavrelloMainWindow*> open = windows();
    if (index >= open.size()) {
        quitNow();
        return;
    }
    KavrelloMainWindow* window = open[index];
    // The answer may arrive after the application object or the window is gone, so the callbacks
    // hold QPointers and check them first.
    const QPointer<KavrelloApplication> self(this);
    const QPointer<KavrelloMainWindow> parent(window);
    const auto ask = [self, parent](const QList<EditorWorkbench::EditorUnsavedFile>& files, std::function<void(EditorWorkbench::EditorCloseAnswer)> answered) {
        if (!self || !parent) {
            // The callback is still answered when there is nobody to ask, and with cancel, so
            // unsaved text is not given up without a question.
            answered(EditorWorkbench::EditorCloseAnswer::cancel);
            return;
        }
        parent->raise();
        self->unsavedEditsQuestion_ = EditorWorkbench::UnsavedEditsQuestion::ask(files, parent, std::move(answered));
    };
    window->rootView().context().store().editorStore().prepareToClose(std::nullopt, ask, [self, index](bool ready) {
        if (!self)
            return;
        if (!ready) {
            self->sessions_.isQuitting = false;
            return;
        }
        self->quitAfterEditors(index + 1);
    });
}

void KavrelloApplication::quitNow()
{
    sessions_.isQuitting = true;
    terminate();
}

// The order of steps matters: hidden areas are built, stores prepared, sessions and editor text
// written, and only then are shells ended and their scrollback saved. Moving terminateAll up would
// end shells before the state that describes them is on disk.
void KavrelloApplication::terminate()
{
    // Signals, the end of a watched program and a confirmed quit can all lead here, and the saving
    // must run once.
    if (terminated_)
        return;
    terminated_ = true;
    // From here on windows that close keep their sessions, and ending shells close no pane.
    sessions_.isQuitting = true;
    for (KavrelloMainWindow* window : windows()) {
        // A workspace not built yet has no terminals: the scrollback saved for its panes would
        // be dropped as belonging to none.
        if (KavrelloMainContent* content = window->rootView().shellView().mainContent())
            content->buildHiddenAreasNow();
        window->rootView().context().store().prepareForTermination();
    }
    // Every window's state of this moment is on disk before any shell ends.
    KavrelloSessionPersistence::flushAll();
    for (KavrelloMainWindow* window : windows()) {
        // Blocks until the flush is done, because the process is about to leave and unfinished
        // work would be lost.
        window->rootView().context().worktreeActivityStore().flush().waitForFinished();
        window->rootView().context().store().workspaceNavigator().flushAgentContexts();
    }
    // And every editor's unsaved text: exit waits for the writes.
    for (KavrelloMainWindow* window : windows())
        window->rootView().context().store().editorStore().waitForWrites();
    // Ended shells keep their screens: the saved scrollback holds everything up to their end.
    Terminal::TerminalProcessesRegistry::terminateAll();
    Terminal::TerminalProcessesRegistry::saveScrollbackSnapshots();
    // quit() only tells the event loop to stop, so this call returns to its caller before the
    // application ends.
    QCoreApplication::quit();
}

void KavrelloApplication::installMemoryPressureHandlers(Terminal::MemoryPressureMonitor& monitor)
{
    // Both callbacks are set before start(), so the monitor has them from its first report on.
    monitor.onWarning = [] { Terminal::TerminalProcessesRegistry::respondToMemoryWarning(); };
    monitor.onCritical = [] { Terminal::TerminalProcessesRegistry::respondToMemoryCritical(); };
    monitor.start();
}

// Brings an existing content window forward and opens a new one only if there is none. A second
// start arrives here too, through listenForHandOver.
void KavrelloApplication::reopen()
{
    if (!Shell::ShellWindowChrome::bringContentWindowToFront())
        openWindow();
}

// Makes the pipe and its notifier first and installs the handlers last, so a signal cannot reach
// the handler while there is no pipe to write to. A second call returns at once.
void KavrelloApplication::installSignalHandlers()
{
    if (signalNotifier_ != nullptr)
        return;
    // Non-blocking matters at both ends: the handler must not hang on a full pipe, and the read
    // loop below ends when the pipe is empty instead of waiting. O_CLOEXEC keeps the pipe out of
    // programs started in the panes.
    if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(applicationLog, "No signal pipe: SIGTERM and SIGHUP end the process without saving");
        return;
    }
    signalNotifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(signalNotifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Empties the pipe, so several signals in a row are handled together and the notifier does
        // not fire again for leftover bytes.
        while (read(signalPipe[0], bytes, sizeof bytes) > 0) { }
        sessions_.isQuitting = true;
        terminate();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets many system calls that a signal interrupts carry on instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// Gives the socket path that both sides of the handover need, and creates its folder if it is
// missing. An empty result means no usable folder; listenForHandOver and handOver both answer that
// with false.
QString KavrelloApplication::instanceSocketPath()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    const QString folder = QDir(runtime).filePath(QStringLiteral("tolva"));
    const QByteArray path = QFile::encodeName(folder);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Never a folder another user made or a link to one: the socket would be theirs to answer.
    struct stat info {};
    // lstat looks at the entry itself, so a link fails the directory test even when it points to a
    // directory. The mode must give group and others nothing: 0700 & 0077 is 0 and passes, while
    // 0755 & 0077 is 0055 and is refused.
    if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 0077) != 0)
        return {};
    return QDir(folder).filePath(QStringLiteral("instance"));
}

bool KavrelloApplication::listenForHandOver(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The server and its connection handler are made once; a later call reuses them, so a request
    // is not handled twice.
    if (server_ == nullptr) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = server_->nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    // A request may come in pieces, so the handler waits for a full line. More
                    // than 64 bytes without a newline cannot be the request, and the connection is
                    // dropped so that it does not go on filling the buffer.
                    if (!socket->canReadLine()) {
                        if (socket->bytesAvailable() > 64)
                            socket->abort();
                        return;
                    }
                    // One request is understood; anything else is dropped.
                    if (socket->readLine(64) == handOverRequest) {
                        socket->write(handOverAnswer);
                        // Sent before reopen(), since the other process is waiting with a time
                        // limit and opening a window can take a while.
                        socket->flush();
                        reopen();
                    }
                    // Reached for an unknown request as well, which gets no answer, so handOver
                    // returns false on the other side. The socket deletes itself once
                    // disconnected.
                    socket->disconnectFromServer();
                });
            }
        });
    }
    // This process owns the session folder, so a socket left there is a dead owner's.
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) {
        qCWarning(applicationLog, "Cannot answer second starts at %s: %s", qPrintable(path), qPrintable(server_->errorString()));
        return false;
    }
    return true;
}

// Asks a running instance to come forward, and returns true only after its answer has been read.
// It blocks, and the limit applies to each wait on its own: with 1000 ms, connecting, writing and
// one read may together take about 3 seconds.
bool KavrelloApplication::handOver(const QString& path, int timeoutMilliseconds)
{
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMilliseconds))
        return false;
    socket.write(handOverRequest);
    if (!socket.waitForBytesWritten(timeoutMilliseconds))
        return false;
    // The answer can arrive in parts, so it waits again until a whole line is there. An instance
    // that closes the connection without answering ends the loop with false.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMilliseconds))
            return false;
    }
    return socket.readLine(64) == handOverAnswer;
}

} // namespace Kavrello
