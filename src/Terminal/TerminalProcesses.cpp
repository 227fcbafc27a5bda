/*
 * Owns the terminal views of a set of panes, keyed by pane ID, from shell start to release. A view
 * is built, given its settings and restored scrollback, started, entered in `views_` and then
 * wired, so that its output, bells, notifications and command events come back here and go on to
 * `agents` and the outward callbacks. One poll timer serves the panes and runs while there are
 * views. `detach` and `adopt` move a live view between registries without ending its shell,
 * whereas `pruneTerminals` ends it and deletes its snapshot. Setting changes reach open views
 * through `applySettingChange`.
 */
#include "Terminal/TerminalProcesses.h"

#include "Marrowick/Core/LocalProcess.h"
#include "Marrowick/Core/TerminalEnvironment.h"
#include "Marrowick/View/QtMainLoopScheduler.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"
#include "Terminal/ForegroundProgramNames.h"
#include "Terminal/TerminalCaretSettings.h"
#include "Terminal/TerminalCommandEventMonitor.h"
#include "Terminal/TerminalFontSettings.h"
#include "Terminal/TerminalProcessesRegistry.h"
#include "Terminal/TerminalScrollSettings.h"
#include "Terminal/TerminalScrollbackSnapshots.h"
#include "Terminal/TerminalShellIntegration.h"
#include "Terminal/TerminalStartValues.h"
#include "Terminal/TerminalThemeStore.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Terminal {

namespace {

QString accountHome()
{
    const QString home = QDir::homePath();
    return home.isEmpty() ? QStringLiteral("/") : home;
}

QString accountName()
{
    // The account database goes before the environment, whose USER may be unset or changed. The
    // entry lies in static storage that a later lookup may overwrite, so the name is copied at
    // once.
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

std::vector<std::string> toStd(const QStringList& list)
{
    std::vector<std::string> result;
    result.reserve(std::size_t(list.size()));
    for (const QString& item : list)
        result.push_back(item.toStdString());
    return result;
}

QStringList toQt(const std::vector<std::string>& list)
{
    QStringList result;
    result.reserve(qsizetype(list.size()));
    for (const std::string& item : list)
        result.append(QString::fromStdString(item));
    return result;
}

} // namespace

// ---- Detached record ------------------------------------------------------------------------------

TerminalProcesses::ViewCustody::ViewCustody(PasteTerminalView* view)
    : view_(view)
{
}

// Runs when the last copy of the record goes, since copies share one custody. After `take` the
// pointer is null and the delete does nothing.
TerminalProcesses::ViewCustody::~ViewCustody()
{
    // A record no registry adopted: its terminal ends with it.
    delete view_.data();
}

// Hands the view over once: a second call gives null, which makes a second `adopt` of the same
// record do nothing.
PasteTerminalView* TerminalProcesses::ViewCustody::take()
{
    PasteTerminalView* view = view_;
    view_ = nullptr;
    return view;
}

// ---- Life ---------------------------------------------------------------------------------------------

TerminalProcesses::TerminalProcesses(QObject* parent)
    : TerminalProcesses(LoginShell::fromEnvironment(Marrowick::processEnvironment(), accountHome().toStdString(),
                            accountName().toStdString()),
          parent)
{
}

TerminalProcesses::TerminalProcesses(LoginShell shell, QObject* parent)
    : QObject(parent)
    , clock(&PasteTerminalView::mediaTime)
    // Reads `clock` at each call, so a replaced clock holds for the bookkeeping too.
    , agents([this] { return clock(); })
    , shell_(std::move(shell))
    , ownSnapshotScheduler_(std::make_unique<Marrowick::QtMainLoopScheduler>())
    , snapshotScheduler_(ownSnapshotScheduler_.get())
{
    setSettings(Settings::SettingsStore::standard());
    agents.goalFilePath = [](const QString& sessionID) -> std::optional<QString> {
        const auto path = TerminalShellIntegration::goalFilePath(sessionID);
        return path ? std::optional(*path) : std::nullopt;
    };
    // Makes this object reachable for the calls that go to every window, such as a font push, the
    // quit and the totals over all windows.
    TerminalProcessesRegistry::registerProcesses(this);
}

TerminalProcesses::~TerminalProcesses()
{
    // The timer goes first, so no poll can start while the views are being taken down.
    delete foregroundPollTimer_;
    foregroundPollTimer_ = nullptr;
    eventMonitors_.clear();
    // The views go with the registry; their shells are hung up, not signalled.
    for (auto& [pane, view] : views_) {
        if (view) {
            view->setProcessDelegate(nullptr);
            // Must come before the delete: the `destroyed` handler from `insertView` erases from
            // `views_`, which would invalidate the loop running over it.
            view->disconnect(this);
            delete view.data();
        }
    }
    views_.clear();
}

void TerminalProcesses::setSettings(Settings::SettingsStore& settings)
{
    // Keeps a single store connected, so a change in the former one no longer reaches these views.
    // Open views are not refreshed here; they follow at the next change or push.
    disconnect(settingsConnection_);
    settings_ = &settings;
    settingsConnection_ = connect(&settings, &Settings::SettingsStore::valueChanged, this, &TerminalProcesses::applySettingChange);
}

// Finds a directory that exists for the shell to start in. With "/p/a/b" asked for and only "/p"
// left, it tries "/p/a/b", "/p/a" and "/p" and returns "/p". A URL that is not a local file leaves
// the path empty and gives `home` directly.
QString TerminalProcesses::launchDirectory(const QUrl& folder, const QString& home)
{
    QString path = folder.isLocalFile() ? QDir::cleanPath(folder.toLocalFile()) : QString();
    // The nearest existing folder above a vanished one, at most 24 steps up.
    for (int step = 0; !path.isEmpty() && step <= 24; ++step) {
        if (QFileInfo(path).isDir())
            return path;
        const QString parent = QFileInfo(path).path();
        // The root is its own parent, so the climb ends here instead of repeating it.
        if (parent == path)
            break;
        path = parent;
    }
    return home;
}

// ---- Views ------------------------------------------------------------------------------------------

PasteTerminalView* TerminalProcesses::makeOrReuseTerminalView(const TerminalDomain::TerminalPane& pane)
{
    return makeOrReuseTerminalView(pane.id, pane.cwdURL);
}

PasteTerminalView* TerminalProcesses::makeOrReuseTerminalView(const TerminalPaneID& pane, const QUrl& workingDirectory,
    const std::optional<QString>& pendingCommand)
{
    // A view that exists is returned as it stands: the working directory and the pending command
    // count only for a new one.
    if (PasteTerminalView* existing = view(pane))
        return existing;
    auto* view = new PasteTerminalView(*settings_);
    view->setObjectName(QStringLiteral("terminal.pane.") + pane.rawValue);
    view->setAccessibleName(view->objectName());
    // Keys reach a terminal by clicks and the focus coordinator only, never the Tab chain.
    view->setFocusPolicy(Qt::ClickFocus);

    Marrowick::Terminal& terminal = view->getTerminal();
    Marrowick::TerminalOptions options = terminal.options();
    options.scrollback = scrollbackLines(*settings_);
    options.kittyImageCacheLimitBytes = terminalKittyImageCacheLimitBytes;
    // The view is not placed yet, so its screen is the engine's smallest (2×1). A shell started
    // at that size draws no prompt, and when the pane's real size reaches it before it handles
    // resizes the pane stays blank; it starts at the usual size instead and takes the pane's
    // once the view is laid out.
    if (view->size().isEmpty()) {
        const Marrowick::TerminalOptions usual;
        options.cols = usual.cols;
        options.rows = usual.rows;
    }
    terminal.setOptions(options);
    terminal.configureFromOptions(true);
    view->setMouseScrollMultiplier(TerminalScrollSettings::mouseScrollMultiplier(*settings_));
    view->setTrackpadScrollMultiplier(TerminalScrollSettings::trackpadScrollMultiplier(*settings_));

    // Fed before the shell starts, so the restored text stands above the shell's first output.
    if (const auto restored = TerminalScrollbackSnapshots::load(pane))
        view->feedRestoredScrollback(*restored);

    view->setProcessDelegate(this);
    view->paneID = pane.rawValue;
    // The folder found here may be an ancestor of the one asked for, so `currentCwd` takes the
    // result and matches where the shell really starts.
    const QString folder = launchDirectory(workingDirectory, QString::fromStdString(shell_.currentDirectory));
    view->currentCwd = QUrl::fromLocalFile(folder);
    startShell(*view, pane, QUrl::fromLocalFile(folder));

    view->applyColorProfile();
    view->setTerminalFont(TerminalFontSettings::resolvedFont(*settings_));
    terminal.setCursorStyle(TerminalCaretSettings::cursorStyle(*settings_));
    // The focus may have been set before this view existed: `setCaretFocusedPane` keeps the ID
    // even when no view has it.
    view->caretFocused = caretFocusedPaneID_ == pane;
    view->applyCaretPresentation();
    view->setLinkHighlightMode(Marrowick::LinkHighlightMode::hover);

    insertView(pane, view);
    // After the insertion, because the callbacks find the view by its pane ID:
    // `scheduleScrollbackSnapshot`, for one, ignores a pane without a view.
    wireTerminalView(*view, pane);
    if (pendingCommand && !pendingCommand->isEmpty())
        view->runPendingCommand(*pendingCommand, 0);
    ensureForegroundPoll();
    return view;
}

// Starts the process in one of two ways: with the shell's own arguments as given, or with the
// executable, arguments and environment that the shell integration works out for this pane. Both
// get the variables appended here and start in `workingDirectory`.
void TerminalProcesses::startShell(PasteTerminalView& view, const TerminalPaneID& pane, const QUrl& workingDirectory)
{
    QStringList environment = toQt(shell_.environment);
    environment.append(QStringLiteral("TERM_PROGRAM=Tolva"));
    environment.append(QStringLiteral("TERM_PROGRAM_VERSION=") + applicationShortVersion());
    environment.append(QStringLiteral("TOLVA_CLI_AGENT_PROTOCOL_VERSION=1"));
    const std::string directory = workingDirectory.toLocalFile().toStdString();
    if (!shell_.arguments.empty()) {
        // A program of the caller's choosing (or a shell with its own arguments): started as given.
        const QStringList sorted = TerminalShellIntegration::environmentArray(TerminalShellIntegration::environmentDictionary(environment));
        view.startProcess(shell_.executable, shell_.arguments, toStd(sorted), shell_.execName, directory);
        return;
    }
    const TerminalShellLaunch launch = TerminalShellIntegration::launchConfiguration(QString::fromStdString(shell_.executable),
        environment, QString::fromStdString(shell_.currentDirectory), pane, *settings_);
    view.startProcess(launch.executable.toStdString(), toStd(launch.args), toStd(launch.environment), launch.execName.toStdString(),
        directory);
}

void TerminalProcesses::insertView(const TerminalPaneID& pane, PasteTerminalView* view)
{
    // Replaces an entry without releasing the view it held, so a caller must deal with a previous
    // view first, as `adopt` does.
    views_[pane] = view;
    // A view that Qt deleted with a parent it was left in leaves the registry instead of dangling.
    connect(view, &QObject::destroyed, this, [this](QObject* gone) {
        // A `QPointer` is already cleared when `destroyed` is sent, so the entry is found by being
        // null; the address check covers one that is not.
        std::erase_if(views_, [gone](const auto& entry) { return entry.second.isNull() || entry.second.data() == gone; });
    });
}

// Ends a view's shell and disposes of the view. Callers take the entry out of `views_` first,
// since the disconnect below also removes the handler that would erase it on destruction.
void TerminalProcesses::releaseView(PasteTerminalView* view)
{
    if (view == nullptr)
        return;
    view->disconnect(this);
    // Cleared before the shell is ended, so this deliberate end is not reported to the registry as
    // an exit.
    view->setProcessDelegate(nullptr);
    // Master closed (the shell's session gets SIGHUP, which ends bash and its jobs even though
    // interactive bash ignores SIGTERM), then SIGTERM; the shell is still reaped.
    if (view->process().running())
        view->terminate();
    view->setParent(nullptr);
    // Deferred to the event loop, so a release made from inside one of the view's own callbacks
    // does not destroy it while that callback still runs.
    view->deleteLater();
}

QList<TerminalPaneID> TerminalProcesses::paneIDs() const
{
    QList<TerminalPaneID> ids;
    for (const auto& [pane, view] : views_) {
        // An entry can outlive its view for a moment; such a pane is not listed.
        if (view)
            ids.append(pane);
    }
    return ids;
}

// Null has two causes: the pane has no entry, or its view has already been deleted. Callers need a
// single check for both.
PasteTerminalView* TerminalProcesses::view(const TerminalPaneID& pane) const
{
    const auto found = views_.find(pane);
    return found == views_.end() ? nullptr : found->second.data();
}

// Climbs from the widget through its parents, so the view itself and anything nested inside it,
// such as an overlay, give the view's pane. A null widget gives none.
std::optional<TerminalPaneID> TerminalProcesses::paneID(const QWidget* containing) const
{
    for (const QWidget* widget = containing; widget != nullptr; widget = widget->parentWidget()) {
        for (const auto& [pane, view] : views_) {
            if (view.data() == widget)
                return pane;
        }
    }
    return std::nullopt;
}

// Maps a view that reports as process delegate back to its pane, by address. A view that has left
// `views_` has no pane, so a late report from it is dropped by the callers.
std::optional<TerminalPaneID> TerminalProcesses::paneOf(const Marrowick::LocalProcessTerminalView& target) const
{
    for (const auto& [pane, view] : views_) {
        if (view.data() == &target)
            return pane;
    }
    return std::nullopt;
}

// Points the view's callbacks at this registry and opens the pane's command event monitor. It runs
// for a new view and again after `adopt`, where it replaces the callbacks that lead to the former
// registry.
void TerminalProcesses::wireTerminalView(PasteTerminalView& view, const TerminalPaneID& pane)
{
    // Guarded because a detached view can outlive the registry that wired it; the callbacks then
    // do nothing.
    QPointer<TerminalProcesses> self(this);
    view.setOnTerminalNotification([self, pane](const std::string& title, const std::string& body) {
        if (!self)
            return;
        const QString text = QString::fromStdString(body);
        // A notification with this title is a message from an agent, not one for the user: its
        // body goes to `agents`, and `onTerminalNotification` is not called.
        if (title == agentSignalTitle) {
            self->agents.handleAgentSignal(pane, text);
            return;
        }
        // Marked before the callback, so a handler that asks for the pane's state already finds it
        // waiting.
        self->markAwaitingInputIfForegroundJob(pane);
        if (self->onTerminalNotification)
            self->onTerminalNotification(pane, QString::fromStdString(title), text);
    });
    view.onBell = [self, pane] {
        if (!self)
            return;
        self->markAwaitingInputIfForegroundJob(pane);
        self->agents.deliverBell(pane);
        if (self->onBell)
            self->onBell(pane);
    };

    view.onLinkOpened = [self](const QString& diagnostics) {
        if (self)
            self->lastOpenedLinkDiagnostics = diagnostics;
    };
    view.onLinkOpenFailed = [self, pane](const QString& link, const QString& reason) {
        if (self && self->onLinkOpenFailed)
            self->onLinkOpenFailed(pane, link, reason);
    };
    // Runs at each report of output and so does little: at most one save per pane is waiting at a
    // time.
    view.onOutput = [self, pane] {
        if (self)
            self->scheduleScrollbackSnapshot(pane);
    };

    // The former monitor goes before a new one is made, so two never follow the same pane's event
    // file. If no new one can be made the pane still works, but this registry hears nothing of its
    // commands.
    eventMonitors_.erase(pane);
    const auto eventFile = TerminalShellIntegration::eventFilePath(pane);
    if (!eventFile)
        return;
    std::unique_ptr<TerminalCommandEventMonitor> monitor = TerminalCommandEventMonitor::create(*eventFile);
    if (!monitor)
        return;
    monitor->onEvent = [self, pane](std::int64_t duration, std::optional<std::int64_t> status, const QString& command) {
        if (!self)
            return;
        // For example "status=0 durationSeconds=3 command=make". The command is filled in last, so
        // a "%2" typed by the user is not taken for a placeholder.
        self->lastCommandDiagnostics = QStringLiteral("status=%1 durationSeconds=%2 command=%3")
                                           .arg(status ? QString::number(*status) : QStringLiteral("unknown"))
                                           .arg(duration)
                                           .arg(command);
        // The command's program is over (however briefly it held the terminal): the next one's
        // agent, if any, reports for itself.
        self->agents.programEnded(pane);
        if (self->onCommandFinished)
            self->onCommandFinished(pane, duration, status, command);
    };
    monitor->onStarted = [self, pane](const QString& command) {
        if (self && self->onCommandStarted)
            self->onCommandStarted(pane, command);
    };
    eventMonitors_[pane] = std::move(monitor);
}

// ---- Queries ------------------------------------------------------------------------------------------

std::optional<AgentLifecycleDomain::AgentRunState> TerminalProcesses::lifecycleState(const TerminalPaneID& pane) const
{
    return agents.lifecycleState(pane);
}

bool TerminalProcesses::isCooperativeAgent(const TerminalPaneID& pane) const
{
    return agents.isCooperativeAgent(pane);
}

std::optional<QString> TerminalProcesses::cooperativeStateOf(const TerminalPaneID& pane) const
{
    return agents.cooperativeStateOf(pane);
}

// None without a view and also for an ID of 0 or below, which is no process: a caller that
// signalled it would reach a whole process group.
std::optional<pid_t> TerminalProcesses::processID(const TerminalPaneID& pane) const
{
    const PasteTerminalView* terminalView = view(pane);
    if (terminalView == nullptr || terminalView->process().shellPid() <= 0)
        return std::nullopt;
    return terminalView->process().shellPid();
}

bool TerminalProcesses::hasForegroundJob(const TerminalPaneID& pane) const
{
    const PasteTerminalView* terminalView = view(pane);
    return terminalView != nullptr && terminalView->foregroundJobGroup().has_value();
}

std::optional<QString> TerminalProcesses::foregroundProcessPath(const TerminalPaneID& pane) const
{
    const PasteTerminalView* terminalView = view(pane);
    return terminalView == nullptr ? std::nullopt : terminalView->foregroundExecutablePath();
}

std::optional<pid_t> TerminalProcesses::foregroundProcessGroup(const TerminalPaneID& pane) const
{
    const PasteTerminalView* terminalView = view(pane);
    return terminalView == nullptr ? std::nullopt : terminalView->foregroundJobGroup();
}

std::optional<QString> TerminalProcesses::foregroundProcessName(const TerminalPaneID& pane) const
{
    const PasteTerminalView* terminalView = view(pane);
    return terminalView == nullptr ? std::nullopt : terminalView->foregroundProgramName();
}

std::optional<QString> TerminalProcesses::foregroundShownName(const TerminalPaneID& pane) const
{
    const PasteTerminalView* terminalView = view(pane);
    return terminalView == nullptr ? std::nullopt : terminalView->foregroundShownName();
}

// Looks the name up from the job's process group ID, unlike `foregroundProcessName`, which takes
// the view's answer. None when no job holds the terminal.
std::optional<QString> TerminalProcesses::foregroundCommandName(const TerminalPaneID& pane) const
{
    const PasteTerminalView* terminalView = view(pane);
    const auto group = terminalView == nullptr ? std::nullopt : terminalView->foregroundJobGroup();
    return group ? commandName(*group) : std::nullopt;
}

// ---- Bookkeeping ----------------------------------------------------------------------------------

void TerminalProcesses::markAwaitingInputIfForegroundJob(const TerminalPaneID& pane)
{
    // A bell or a notification at an idle prompt has no program behind it that could be waiting,
    // so it leaves no mark.
    if (hasForegroundJob(pane))
        setAwaitingInput(pane, true, clock());
}

void TerminalProcesses::ensureForegroundPoll()
{
    // One timer polls every pane, so this may be called for each view added; `stopWhenEmpty`
    // resets the pointer, and the next view starts a new timer.
    if (foregroundPollTimer_ != nullptr)
        return;
    foregroundPollTimer_ = new QTimer(this);
    foregroundPollTimer_->setInterval(foregroundPollIntervalMs);
    foregroundPollTimer_->setTimerType(Qt::PreciseTimer);
    connect(foregroundPollTimer_, &QTimer::timeout, this, &TerminalProcesses::pollForeground);
    foregroundPollTimer_->start();
}

void TerminalProcesses::pollForeground()
{
    // Collected afresh at each tick from the views still alive. The pointers are plain ones, good
    // for this call only, and must not be kept beyond it.
    std::vector<std::pair<TerminalPaneID, ForegroundPollPane*>> panes;
    panes.reserve(views_.size());
    for (auto& [pane, terminalView] : views_) {
        if (terminalView)
            panes.emplace_back(pane, terminalView.data());
    }
    setBackgroundActivity(agents.pollForegroundProcesses(panes));
}

void TerminalProcesses::setBackgroundActivity(bool active)
{
    backgroundActivity_ = active;
}

void TerminalProcesses::stopWhenEmpty()
{
    // Erase the pane's entry before calling this: one entry left keeps the poll running.
    if (!views_.empty())
        return;
    delete foregroundPollTimer_;
    foregroundPollTimer_ = nullptr;
    // With the poll gone nothing else would clear the flag, and it would stay set for an empty
    // registry.
    setBackgroundActivity(false);
}

// Forgets what is kept by pane ID besides the view. Without the saved hash, a later view under the
// same ID writes its first snapshot even when the text is unchanged.
void TerminalProcesses::dropPaneBookkeeping(const TerminalPaneID& pane)
{
    agents.forgetPane(pane);
    eventMonitors_.erase(pane);
    snapshotTasks_.erase(pane);
    savedSnapshots_.erase(pane);
}

// Takes a pane out of this registry with its shell still running and its agent state in the
// record. Nothing here terminates the process; that happens if the record is dropped before an
// `adopt`.
std::optional<TerminalProcesses::DetachedTerminal> TerminalProcesses::detach(const TerminalPaneID& pane)
{
    PasteTerminalView* terminalView = view(pane);
    if (terminalView == nullptr)
        return std::nullopt;
    DetachedTerminal record;
    record.id = pane;
    // Taken before `dropPaneBookkeeping`, which makes `agents` forget the pane.
    record.agent = agents.detachPane(pane);

    terminalView->disconnect(this);
    // Without a parent the view no longer goes down with the window it is leaving.
    terminalView->setParent(nullptr);
    // A delegate other than this registry is left in place, and `adopt` respects it in turn.
    if (terminalView->processDelegate() == this)
        terminalView->setProcessDelegate(nullptr);
    views_.erase(pane);
    dropPaneBookkeeping(pane);
    record.custody = std::make_shared<ViewCustody>(terminalView);
    stopWhenEmpty();
    return record;
}

// Takes over a detached view under its old pane ID, with its process and agent state, and wires it
// to this registry. A record whose view is gone or already taken changes nothing.
void TerminalProcesses::adopt(DetachedTerminal terminal)
{
    PasteTerminalView* terminalView = terminal.custody ? terminal.custody->take() : nullptr;
    if (terminalView == nullptr)
        return;
    const TerminalPaneID& pane = terminal.id;
    if (PasteTerminalView* previous = view(pane); previous != nullptr && previous != terminalView) {
        // Erased before the release, so the lookup by pane can no longer return the view that is
        // being ended.
        views_.erase(pane);
        releaseView(previous);
    }
    insertView(pane, terminalView);
    if (terminalView->processDelegate() == nullptr)
        terminalView->setProcessDelegate(this);
    agents.adoptPane(pane, terminal.agent);
    // The agent state is in place by now, so a signal that comes through the new callbacks finds
    // it.
    wireTerminalView(*terminalView, pane);
    // The caret still shows the state of the former registry; this one may have its focus
    // elsewhere.
    terminalView->caretFocused = caretFocusedPaneID_ == pane;
    terminalView->applyCaretPresentation();
    ensureForegroundPoll();
}

// ---- Pruning, quit ---------------------------------------------------------------------------------

void TerminalProcesses::pruneTerminals(const QSet<TerminalPaneID>& keeping)
{
    // Collects the panes dropped, for one report after the loop.
    QSet<TerminalPaneID> removed;
    for (auto it = views_.begin(); it != views_.end();) {
        // A copy, because the erase below destroys the key that `it->first` refers to while the ID
        // is still needed.
        const TerminalPaneID pane = it->first;
        if (keeping.contains(pane)) {
            ++it;
            continue;
        }
        PasteTerminalView* terminalView = it->second.data();
        it = views_.erase(it);
        // An entry whose view is already gone passes null here, which is ignored; its bookkeeping
        // and snapshot are still removed and the pane is still reported.
        releaseView(terminalView);
        // A waiting mark is reported as left; the rest goes quietly.
        agents.setAwaitingInput(pane, false, clock());
        dropPaneBookkeeping(pane);
        // After the pane's saves still queued, so none of them brings the file back.
        if (removed.isEmpty())
            TerminalScrollbackSnapshots::Writer::shared().flush();
        TerminalScrollbackSnapshots::remove(pane);
        removed.insert(pane);
    }
    // Called once the loop is over, so a handler may add or remove panes without disturbing the
    // iterator. `stopWhenEmpty` comes after it and so counts a pane the handler opened.
    if (!removed.isEmpty() && onPanesRemoved)
        onPanesRemoved(removed);
    stopWhenEmpty();
}

// Ends the shells but keeps the views and their entries, so the panes' text can still be read
// afterwards.
void TerminalProcesses::terminateAll()
{
    for (auto& [pane, terminalView] : views_) {
        if (terminalView && terminalView->process().running()) {
            // Cleared first, so these exits are not reported as if the shells had ended by
            // themselves.
            terminalView->setProcessDelegate(nullptr);
            terminalView->terminate();
        }
    }
}

// The scheduler is kept as a plain pointer and must outlive its use here. Saves due on the former
// one are dropped before the switch; a pane's next output schedules a new one.
void TerminalProcesses::setScrollbackSnapshotTiming(Marrowick::MainLoopScheduler& scheduler, double intervalSeconds)
{
    snapshotTasks_.clear();
    snapshotScheduler_ = &scheduler;
    snapshotInterval_ = intervalSeconds;
}

void TerminalProcesses::scheduleScrollbackSnapshot(const TerminalPaneID& pane)
{
    // Output within the interval joins the save already due: a busy pane saves once an interval.
    if (snapshotsFinal_ || !keepsScrollback_ || snapshotTasks_.contains(pane) || view(pane) == nullptr)
        return;
    // Timed from the first output, not the last, so steady output cannot put the save off. With an
    // interval of 10 s, output at 0, 3 and 9 s shares the save at 10 s, and output at 12 s sets
    // one for 22 s.
    snapshotTasks_[pane] = snapshotScheduler_->scheduleAfter(snapshotInterval_, [this, pane] { saveRunningScrollbackSnapshot(pane); });
}

// Writes the snapshot a pane's output asked for, unless the pane has gone or the final save has
// begun since it was scheduled.
void TerminalProcesses::saveRunningScrollbackSnapshot(const TerminalPaneID& pane)
{
    // The handle goes once this returns (allowed from inside the task).
    const auto done = snapshotTasks_.extract(pane);
    PasteTerminalView* terminalView = view(pane);
    if (terminalView == nullptr || snapshotsFinal_ || !keepsScrollback_)
        return;
    const QString text = terminalView->scrollbackSnapshotText(200);
    const std::size_t hash = qHash(text);
    // Output that leaves the snapshot text as it was, such as a redraw, costs no write.
    if (const auto saved = savedSnapshots_.find(pane); saved != savedSnapshots_.end() && saved->second == hash)
        return;
    savedSnapshots_[pane] = hash;
    // Queued on the shared writer rather than written here, which is why `pruneTerminals` and the
    // final save flush it before they touch the files.
    TerminalScrollbackSnapshots::Writer::shared().save(text, pane);
}

void TerminalProcesses::saveScrollbackSnapshots()
{
    // The final save: nothing a pane queued or would save later may replace it.
    snapshotsFinal_ = true;
    // Waiting saves are dropped and the flush then finishes those already queued. In the other
    // order, or without the flush, an older text could land on top of the final one.
    snapshotTasks_.clear();
    TerminalScrollbackSnapshots::Writer::shared().flush();
    QSet<TerminalPaneID> live;
    for (auto& [pane, terminalView] : views_) {
        if (!terminalView || !keepsScrollback_)
            continue;
        const QString text = terminalView->scrollbackSnapshotText(200);
        // An empty pane loses its file, so an older snapshot does not come back at the next start.
        if (text.isEmpty())
            TerminalScrollbackSnapshots::remove(pane);
        else
            TerminalScrollbackSnapshots::save(text, pane);
    }
    // Every window's panes are kept, so one window's save never deletes another's snapshots.
    for (TerminalProcesses* processes : TerminalProcessesRegistry::liveProcesses()) {
        // Counts panes by entry, not by whether their shell still runs: a pane whose shell has
        // exited keeps its snapshot too.
        for (const TerminalPaneID& pane : processes->paneIDs())
            live.insert(pane);
    }
    TerminalScrollbackSnapshots::prune(live);
}

// Counts running shells, not panes: three panes of which one shell has exited give 2.
int TerminalProcesses::liveTerminalCount() const
{
    return int(std::ranges::count_if(views_, [](const auto& entry) { return entry.second && entry.second->process().running(); }));
}

// One name for each pane with a foreground job, so two panes running vim give "vim" twice. Panes
// at their prompt are left out.
QStringList TerminalProcesses::runningProgramNames() const
{
    QStringList names;
    for (const auto& [id, terminalView] : views_) {
        if (!terminalView || !terminalView->process().running() || !terminalView->foregroundJobGroup())
            continue;
        names.append(terminalView->foregroundShownName().value_or(QStringLiteral("a program")));
    }
    return names;
}

// ---- Pane commands ---------------------------------------------------------------------------------

void TerminalProcesses::setCaretFocusedPane(const std::optional<TerminalPaneID>& pane)
{
    if (pane == caretFocusedPaneID_)
        return;
    // Stored even when no view has this ID yet, so that a view made or adopted later picks it up.
    caretFocusedPaneID_ = pane;
    for (auto& [id, terminalView] : views_) {
        if (!terminalView)
            continue;
        // With no pane given, no ID is equal and every caret is shown as unfocused.
        terminalView->caretFocused = pane == id;
        terminalView->applyCaretPresentation();
    }
    // The keyboard coming to a waiting agent's pane is no answer: the agent still waits until it
    // says otherwise or the user types to it.
}

void TerminalProcesses::jumpToPromptMark(const TerminalPaneID& pane, bool backward)
{
    if (PasteTerminalView* terminalView = view(pane))
        terminalView->jumpToPromptMark(backward);
}

bool TerminalProcesses::copyLastCommandOutput(const TerminalPaneID& pane)
{
    PasteTerminalView* terminalView = view(pane);
    return terminalView != nullptr && terminalView->copyLastCommandOutput();
}

bool TerminalProcesses::handleSpecialKey(const QKeyEvent& event, const TerminalPaneID& pane)
{
    PasteTerminalView* terminalView = view(pane);
    // Key presses alone are passed on; a release of the same key would otherwise write its bytes a
    // second time.
    return terminalView != nullptr && event.type() == QEvent::KeyPress && terminalView->sendPaneKeyBytes(event.key(), event.modifiers());
}

// Gives the pane's view the keyboard, waiting for it to be shown. With `attempts` at 3 it looks up
// to four times, at 3, 2, 1 and 0, and then gives up. The view is looked up anew each time, so a
// pane removed in between ends the attempts.
void TerminalProcesses::focusTerminal(const TerminalPaneID& pane, int attempts)
{
    PasteTerminalView* terminalView = view(pane);
    if (terminalView == nullptr)
        return;
    // A view that is its own window sits in no host, so focusing it would not bring the keyboard
    // to a pane.
    if (terminalView->isVisible() && terminalView->window() != terminalView) {
        if (!terminalView->hasFocus())
            terminalView->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (attempts <= 0)
        return;
    // A view just put into a host may not be visible yet: try again on the next turn.
    QTimer::singleShot(0, this, [this, pane, attempts] { focusTerminal(pane, attempts - 1); });
}

// Sends the text's UTF-8 to the shell exactly as given. No line end is added, so a command that
// should run must bring its own.
void TerminalProcesses::sendInput(const TerminalPaneID& pane, const QString& text)
{
    // Tries again every 100 ms until the pane's process runs, for 4 s at most. Only the pending
    // timer owns the attempt, so one left behind by a closed registry is freed with its timer.
    auto attempt = std::make_shared<std::function<void(int)>>();
    QPointer<TerminalProcesses> self(this);
    *attempt = [self, pane, text, weakAttempt = std::weak_ptr(attempt)](int tries) {
        if (!self)
            return;
        // Looked up at each try, so a view made after the call still receives the text.
        PasteTerminalView* terminalView = self->view(pane);
        if (terminalView != nullptr && terminalView->process().running()) {
            const QByteArray bytes = text.toUtf8();
            terminalView->process().send(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
            return;
        }
        // Tries 0 to 39 make 40 looks with 39 waits of 100 ms between them, 3.9 s in all. The text
        // is then dropped without a report.
        if (tries >= 39)
            return;
        // The lock succeeds because whoever runs this attempt still holds it, and the timer's copy
        // keeps it alive for the next one. A strong capture in the function itself would be a
        // cycle and never be freed.
        QTimer::singleShot(100, self, [next = weakAttempt.lock(), tries] { (*next)(tries + 1); });
    };
    (*attempt)(0);
}

QString TerminalProcesses::viewDiagnostics(const TerminalPaneID& pane) const
{
    const PasteTerminalView* terminalView = view(pane);
    if (terminalView == nullptr)
        return QStringLiteral("missing");
    // A parent alone does not count as attached: the view must also lie inside another widget's
    // window.
    const bool attached = terminalView->parentWidget() != nullptr && terminalView->window() != terminalView;
    const bool focused = QApplication::focusWidget() == terminalView;
    return QStringLiteral("registered=true started=true attached=%1 focused=%2")
        .arg(attached ? QStringLiteral("true") : QStringLiteral("false"), focused ? QStringLiteral("true") : QStringLiteral("false"));
}

QString TerminalProcesses::screenDiagnostics(const TerminalPaneID& pane) const
{
    const PasteTerminalView* terminalView = view(pane);
    if (terminalView == nullptr || terminalView->terminal() == nullptr)
        return QStringLiteral("missing");
    const Marrowick::Terminal& terminal = terminalView->getTerminal();
    const auto& wheel = terminalView->scrollWheelDiagnostics();
    return QStringLiteral("altScreen=%1 promptMarks=%2 aiActive=%3 arrowsSent=%4 linesScrolled=%5 wheelReports=%6 wheelAccumulator=%7")
        .arg(terminal.isAlternateBufferActive() ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(terminal.promptMarkRows().size())
        .arg(agents.aiActivePaneIDs.contains(pane) ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(wheel.arrowKeysSent)
        .arg(wheel.linesScrolled)
        .arg(wheel.wheelReportsSent)
        .arg(terminalView->scrollWheelAccumulator(), 0, 'f', 2);
}

void TerminalProcesses::resetScrollWheelDiagnostics(const TerminalPaneID& pane)
{
    if (PasteTerminalView* terminalView = view(pane))
        terminalView->resetScrollWheelState();
}

// ---- Settings fan-out ------------------------------------------------------------------------------

void TerminalProcesses::applyFontSettings()
{
    // Resolved once for all views, since it searches the installed families.
    const QFont font = TerminalFontSettings::resolvedFont(*settings_);
    for (auto& [pane, terminalView] : views_) {
        // A font command stores the size and pushes the font as well: a view re-measures once.
        if (terminalView && terminalView->font() != font)
            terminalView->setTerminalFont(font);
    }
}

void TerminalProcesses::applyScrollSettings()
{
    const double mouse = TerminalScrollSettings::mouseScrollMultiplier(*settings_);
    const double trackpad = TerminalScrollSettings::trackpadScrollMultiplier(*settings_);
    for (auto& [pane, terminalView] : views_) {
        if (!terminalView)
            continue;
        terminalView->setMouseScrollMultiplier(mouse);
        terminalView->setTrackpadScrollMultiplier(trackpad);
    }
}

// With `lines` at 1000, a pane limited to 5000 drops to 1000 and one limited to 500 stays at 500.
// `skipFocused` spares the pane that has the caret.
void TerminalProcesses::applyScrollback(int lines, bool skipFocused)
{
    for (auto& [pane, terminalView] : views_) {
        if (!terminalView || terminalView->terminal() == nullptr || (skipFocused && caretFocusedPaneID_ == pane))
            continue;
        Marrowick::Terminal& terminal = terminalView->getTerminal();
        // Memory pressure only ever lowers a limit: a pane configured below it keeps its own.
        if (terminal.options().scrollback > lines)
            terminal.setScrollback(lines);
    }
}

void TerminalProcesses::setScrollbackOfUnfocusedPanes(int lines)
{
    applyScrollback(lines, true);
}

void TerminalProcesses::setScrollbackOfAllPanes(int lines)
{
    applyScrollback(lines, false);
}

void TerminalProcesses::applyScrollbackSettings()
{
    // Unlike `applyScrollback` this also raises a limit, so a changed setting replaces one lowered
    // earlier, in the focused pane too.
    const int lines = scrollbackLines(*settings_);
    for (auto& [pane, terminalView] : views_) {
        if (terminalView && terminalView->terminal() != nullptr && terminalView->getTerminal().options().scrollback != lines)
            terminalView->getTerminal().setScrollback(lines);
    }
}

void TerminalProcesses::applyCaretStyle()
{
    const Marrowick::CursorStyle style = TerminalCaretSettings::cursorStyle(*settings_);
    for (auto& [pane, terminalView] : views_) {
        if (terminalView && terminalView->terminal() != nullptr)
            terminalView->getTerminal().setCursorStyle(style);
    }
}

void TerminalProcesses::reapplyAppearance()
{
    for (auto& [pane, terminalView] : views_) {
        if (terminalView)
            terminalView->applyColorProfile();
    }
}

void TerminalProcesses::refreshBlocksOverlays()
{
    for (auto& [pane, terminalView] : views_) {
        if (terminalView && terminalView->blocksOverlay)
            terminalView->blocksOverlay->update();
    }
}

// Runs for each change in the connected store and sends a key to the one update it concerns, which
// reads the new value itself. A key not named here changes nothing in open views, so a new
// terminal setting needs its own branch.
void TerminalProcesses::applySettingChange(const QString& key)
{
    if (key == QLatin1StringView(TerminalFontSettings::fontNameKey) || key == QLatin1StringView(TerminalFontSettings::fontSizeKey))
        applyFontSettings();
    else if (key == QLatin1StringView(TerminalCaretSettings::shapeKey) || key == QLatin1StringView(TerminalCaretSettings::blinkKey))
        applyCaretStyle();
    else if (key == QLatin1StringView(TerminalScrollSettings::sensitivityKey))
        applyScrollSettings();
    else if (key == Settings::SettingsKeys::terminalScrollbackLines.key())
        applyScrollbackSettings();
    else if (key == QLatin1StringView(TerminalThemeStore::selectionKey))
        reapplyAppearance();
    else if (key == Settings::SettingsKeys::terminalCommandBlocks.key())
        refreshBlocksOverlays();
}

// ---- Every window ----------------------------------------------------------------------------------

QList<TerminalProcesses*> TerminalProcesses::all()
{
    return TerminalProcessesRegistry::liveProcesses();
}

int TerminalProcesses::liveTerminalCountOfAllWindows()
{
    int count = 0;
    for (const TerminalProcesses* processes : TerminalProcessesRegistry::liveProcesses())
        count += processes->liveTerminalCount();
    return count;
}

QStringList TerminalProcesses::runningProgramNamesOfAllWindows()
{
    // Names are joined window by window and repeats are kept, so the list can be counted as well
    // as shown.
    QStringList names;
    for (const TerminalProcesses* processes : TerminalProcessesRegistry::liveProcesses())
        names += processes->runningProgramNames();
    return names;
}

void TerminalProcesses::terminateAllWindows()
{
    TerminalProcessesRegistry::terminateAll();
}

// ---- Reports of views no host shows ----------------------------------------------------------------

void TerminalProcesses::sizeChanged(Marrowick::LocalProcessTerminalView&, std::int64_t, std::int64_t) { }

void TerminalProcesses::setTerminalTitle(Marrowick::LocalProcessTerminalView& source, const std::string& title)
{
    if (const auto pane = paneOf(source); pane && callbacks.titleChanged)
        callbacks.titleChanged(*pane, QString::fromStdString(title));
}

// Records a folder the shell reports. A report without a usable directory leaves the last known
// one in place.
void TerminalProcesses::hostCurrentDirectoryUpdate(Marrowick::LocalProcessTerminalView& source, const std::optional<std::string>& directory)
{
    const auto pane = paneOf(source);
    const auto url = TerminalShellIntegration::directoryURL(directory ? std::optional(QString::fromStdString(*directory)) : std::nullopt);
    if (!pane || !url)
        return;
    // Set before the callback, so a handler that reads the view's folder gets the new one.
    if (PasteTerminalView* terminalView = view(*pane))
        terminalView->currentCwd = *url;
    if (callbacks.workingDirectoryChanged)
        callbacks.workingDirectoryChanged(*pane, *url);
}

void TerminalProcesses::processTerminated(Marrowick::LocalProcessTerminalView& source, std::optional<std::int32_t> exitCode)
{
    // `exitCode` holds a raw wait status here and is decoded before it is passed on.
    if (const auto pane = paneOf(source); pane && callbacks.exited)
        callbacks.exited(*pane, exitStatus(exitCode));
}

// Decodes a wait status on Linux: 256 is a normal exit with code 1, and 0 one with code 0. A shell
// killed by signal 9 has status 9, which is no exit, so the answer is none rather than a made-up
// code.
std::optional<int> TerminalProcesses::exitStatus(std::optional<std::int32_t> waitStatus)
{
    if (!waitStatus || !WIFEXITED(*waitStatus))
        return std::nullopt;
    return WEXITSTATUS(*waitStatus);
}

} // namespace Terminal
