#pragma once

#include "AgentLifecycleDomain/AgentLifecycleEvent.h"
#include "AgentLifecycleDomain/AgentLifecycleMachine.h"
#include "AgentLifecycleDomain/AgentRunState.h"
#include "Marrowick/Core/MainLoopScheduler.h"
#include "Marrowick/View/LocalProcessTerminalViewDelegate.h"
#include "Terminal/LoginShell.h"
#include "Terminal/PasteTerminalView.h"
#include "Terminal/TerminalAgentBookkeeping.h"
#include "TerminalDomain/TerminalPane.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QKeyEvent;
class QTimer;
class QWidget;

namespace Marrowick {
class LocalProcessTerminalView;
}

namespace Settings {
class SettingsStore;
}

namespace Terminal {

class TerminalCommandEventMonitor;

using TerminalDomain::TerminalPaneID;

// A window's live terminal panes: one PasteTerminalView per pane, so a shell outlives every
// re-layout of the views that show it and moves with its pane between tabs and windows, with the
// pane's command-event monitor and agent bookkeeping. The registry owns the views: a host view
// shows one only while it is on screen and gives it back before it goes. It reports what happens
// in the panes through optional callbacks. Every instance joins the process-wide
// TerminalProcessesRegistry. Main thread only.
class TerminalProcesses : public QObject, public Marrowick::LocalProcessTerminalViewDelegate {
    Q_OBJECT
public:
    // Keeps a detached view alive while it travels and ends it when no registry adopts it.
    class ViewCustody {
    public:
        explicit ViewCustody(PasteTerminalView* view);
        ~ViewCustody();
        ViewCustody(const ViewCustody&) = delete;
        ViewCustody& operator=(const ViewCustody&) = delete;
        PasteTerminalView* get() const { return view_; }
        // The adopting registry takes the view over.
        PasteTerminalView* take();

    private:
        QPointer<PasteTerminalView> view_;
    };

    // A pane's live terminal on its way to another window's registry.
    struct DetachedTerminal {
        TerminalPaneID id;
        // Unparented, its shell still running.
        std::shared_ptr<ViewCustody> custody;
        PasteTerminalView* view() const { return custody ? custody->get() : nullptr; }
        TerminalAgentBookkeeping::PaneRecord agent;
    };

    // Reports a pane's terminal makes while no host view shows it (a host's own reports take
    // over while it does).
    struct Callbacks {
        std::function<void(const TerminalPaneID&, const QString& title)> titleChanged;
        std::function<void(const TerminalPaneID&, const QUrl& folder)> workingDirectoryChanged;
        std::function<void(const TerminalPaneID&, std::optional<int> status)> exited;
    };

    static constexpr int foregroundPollIntervalMs = 500;
    static constexpr const char* agentSignalTitle = "tolva://agent";

    // Shells start as the user's login shell from this process's environment.
    explicit TerminalProcesses(QObject* parent = nullptr);
    // How new panes' shells start (the folder is filled in per pane). A shell with arguments of
    // its own starts as given, without the generated start-up files.
    explicit TerminalProcesses(LoginShell shell, QObject* parent = nullptr);
    ~TerminalProcesses() override;

    // ---- Dependencies (tests replace them) -------------------------------------------------------

    Settings::SettingsStore& settings() const { return *settings_; }
    // Also the store whose changes reach the open panes (see `applySettingChange`).
    void setSettings(Settings::SettingsStore& settings);
    // Monotonic seconds of the agent bookkeeping.
    std::function<double()> clock;
    // What the panes' agents reported and the poll saw; its callbacks tell the application.
    TerminalAgentBookkeeping agents;
    const LoginShell& shell() const { return shell_; }

    // ---- Callbacks ----------------------------------------------------------------------------------

    Callbacks callbacks;
    std::function<void(const TerminalPaneID&, std::int64_t durationSeconds, std::optional<std::int64_t> status, const QString& command)>
        onCommandFinished;
    std::function<void(const TerminalPaneID&, const QString& command)> onCommandStarted;
    std::function<void(const TerminalPaneID&, const QString& title, const QString& body)> onTerminalNotification;
    std::function<void(const TerminalPaneID&)> onBell;
    // A Ctrl-clicked link that could not be opened, and why.
    std::function<void(const TerminalPaneID&, const QString& link, const QString& reason)> onLinkOpenFailed;
    std::function<void(const QSet<TerminalPaneID>&)> onPanesRemoved;

    QString lastCommandDiagnostics = QStringLiteral("none");
    QString lastOpenedLinkDiagnostics = QStringLiteral("none");
    std::optional<TerminalPaneID> caretFocusedPaneID() const { return caretFocusedPaneID_; }
    bool foregroundPollRunning() const { return foregroundPollTimer_ != nullptr; }
    bool backgroundActivityHeld() const { return backgroundActivity_; }

    // ---- Views ------------------------------------------------------------------------------------------

    // The pane's view; the first request creates it and starts its shell in the folder (the
    // nearest existing folder above a vanished one, else the home folder) and, when given, types
    // the pending command once the shell is ready. Later requests return the same view.
    PasteTerminalView* makeOrReuseTerminalView(const TerminalPaneID& pane, const QUrl& workingDirectory,
        const std::optional<QString>& pendingCommand = std::nullopt);
    PasteTerminalView* makeOrReuseTerminalView(const TerminalDomain::TerminalPane& pane);

    int viewCount() const { return int(views_.size()); }
    // Sorted.
    QList<TerminalPaneID> paneIDs() const;
    PasteTerminalView* view(const TerminalPaneID& pane) const;
    // The pane whose view is the widget or holds it.
    std::optional<TerminalPaneID> paneID(const QWidget* containing) const;

    // ---- Queries ------------------------------------------------------------------------------------------

    std::optional<AgentLifecycleDomain::AgentRunState> lifecycleState(const TerminalPaneID& pane) const;
    bool isCooperativeAgent(const TerminalPaneID& pane) const;
    std::optional<QString> cooperativeStateOf(const TerminalPaneID& pane) const;
    // The shell's process id; none without a view or a started shell.
    std::optional<pid_t> processID(const TerminalPaneID& pane) const;
    // A program other than the shell holds the terminal's foreground.
    bool hasForegroundJob(const TerminalPaneID& pane) const;
    std::optional<QString> foregroundProcessPath(const TerminalPaneID& pane) const;
    // The process group of the pane's foreground job (its leader's id); none while the shell
    // holds the terminal.
    std::optional<pid_t> foregroundProcessGroup(const TerminalPaneID& pane) const;
    // The foreground program's name as the agent logic knows it ("claude" for Claude Code).
    std::optional<QString> foregroundProcessName(const TerminalPaneID& pane) const;
    // The foreground program as the questions about closing it name it.
    std::optional<QString> foregroundShownName(const TerminalPaneID& pane) const;
    // The foreground job's script or program (not its interpreter).
    std::optional<QString> foregroundCommandName(const TerminalPaneID& pane) const;

    // ---- Bookkeeping ----------------------------------------------------------------------------------

    void setAwaitingInput(const TerminalPaneID& pane, bool awaiting, double at) { agents.setAwaitingInput(pane, awaiting, at); }
    void markAwaitingInputIfForegroundJob(const TerminalPaneID& pane);
    void ensureForegroundPoll();
    // One tick of the foreground poll over every pane (the timer's body).
    void pollForeground();
    // Tracking busy terminals in the background needs nothing on Linux: only the flag is kept.
    void setBackgroundActivity(bool active);

    // Takes a pane out for a move to another window; none when it has no view.
    std::optional<DetachedTerminal> detach(const TerminalPaneID& pane);
    // Takes in a pane moved from another window.
    void adopt(DetachedTerminal terminal);

    // ---- Pruning, quit ---------------------------------------------------------------------------------

    // Ends every pane whose id is not kept: pseudo-terminal closed (the shell and its jobs get
    // SIGHUP), shell sent SIGTERM, its view and bookkeeping released, its saved scrollback deleted.
    void pruneTerminals(const QSet<TerminalPaneID>& keeping);
    // Ends every pane's shell; the bookkeeping stays.
    void terminateAll();
    // Saves every pane's last 200 lines, then removes the snapshots of panes no window has. The
    // last save: no pane saves while it runs after it.
    void saveScrollbackSnapshots();
    // While it runs, a pane whose output changed saves its snapshot at most once an interval, so
    // a crash loses seconds of output, not the session: the text is taken on the main thread when
    // the interval is up and written on the snapshot writer's thread. An idle pane schedules
    // nothing.
    static constexpr double scrollbackSnapshotIntervalSeconds = 2;
    // Tests and benchmarks drive the saves with a scheduler of their own; not owned.
    void setScrollbackSnapshotTiming(Marrowick::MainLoopScheduler& scheduler, double intervalSeconds);
    bool scrollbackSnapshotPending(const TerminalPaneID& pane) const { return snapshotTasks_.contains(pane); }
    // Off while nobody has seen the window's panes (the first-run tour stands in front of them):
    // their saves leave each pane's snapshot as it was, so no next launch shows a "previous
    // session" of output nobody saw.
    void setKeepsScrollback(bool keeps) { keepsScrollback_ = keeps; }
    // Shells still running.
    int liveTerminalCount() const;
    // The programs other than their shells that live panes run in front, by name (one a pane;
    // "a program" when its name cannot be read).
    QStringList runningProgramNames() const;

    // ---- Pane commands ---------------------------------------------------------------------------------

    void setCaretFocusedPane(const std::optional<TerminalPaneID>& pane);
    void jumpToPromptMark(const TerminalPaneID& pane, bool backward);
    bool copyLastCommandOutput(const TerminalPaneID& pane);
    // Alt+Backspace, Alt+Delete and Shift+Return written by the integration itself; true when consumed.
    bool handleSpecialKey(const QKeyEvent& event, const TerminalPaneID& pane);
    // Gives the pane's view the keyboard once it is in a visible window (a few event-loop turns).
    void focusTerminal(const TerminalPaneID& pane, int attempts = 5);
    // Types the text into the pane; retried every 0.1 s while the pane has no running shell yet
    // (at most 40 tries).
    void sendInput(const TerminalPaneID& pane, const QString& text);

    QString viewDiagnostics(const TerminalPaneID& pane) const;
    QString screenDiagnostics(const TerminalPaneID& pane) const;
    void resetScrollWheelDiagnostics(const TerminalPaneID& pane);

    // ---- Settings fan-out ------------------------------------------------------------------------------

    void applyFontSettings();
    void applyScrollSettings();
    // Lowers the scrollback limit of every pane but the caret-focused one to at most `lines`.
    void setScrollbackOfUnfocusedPanes(int lines);
    void setScrollbackOfAllPanes(int lines);
    // Every pane keeps the scrollback the settings give, more or fewer lines than before.
    void applyScrollbackSettings();
    void applyCaretStyle();
    void reapplyAppearance();
    void refreshBlocksOverlays();
    // A changed setting reaches every open pane at once: font, caret, scroll sensitivity,
    // scrollback, colour theme, command blocks. Called for each change of the settings store, the file edited by hand
    // included; other keys change nothing here.
    void applySettingChange(const QString& key);

    // A shell's exit status from the status word the engine reports (as waitpid stored it); none
    // when it was ended by a signal or is unknown.
    static std::optional<int> exitStatus(std::optional<std::int32_t> waitStatus);

    // The folder a pane's shell starts in.
    static QString launchDirectory(const QUrl& folder, const QString& home);

    // Compatibility with callers that reach every window through this class.
    static QList<TerminalProcesses*> all();
    static int liveTerminalCountOfAllWindows();
    static QStringList runningProgramNamesOfAllWindows();
    static void terminateAllWindows();

    // LocalProcessTerminalViewDelegate: reports of views no host shows.
    void sizeChanged(Marrowick::LocalProcessTerminalView& source, std::int64_t newCols, std::int64_t newRows) override;
    void setTerminalTitle(Marrowick::LocalProcessTerminalView& source, const std::string& title) override;
    void hostCurrentDirectoryUpdate(Marrowick::LocalProcessTerminalView& source, const std::optional<std::string>& directory) override;
    void processTerminated(Marrowick::LocalProcessTerminalView& source, std::optional<std::int32_t> exitCode) override;

private:
    std::optional<TerminalPaneID> paneOf(const Marrowick::LocalProcessTerminalView& view) const;
    void wireTerminalView(PasteTerminalView& view, const TerminalPaneID& pane);
    void startShell(PasteTerminalView& view, const TerminalPaneID& pane, const QUrl& workingDirectory);
    void dropPaneBookkeeping(const TerminalPaneID& pane);
    void stopWhenEmpty();
    void insertView(const TerminalPaneID& pane, PasteTerminalView* view);
    void releaseView(PasteTerminalView* view);
    void applyScrollback(int lines, bool skipFocused);
    void scheduleScrollbackSnapshot(const TerminalPaneID& pane);
    void saveRunningScrollbackSnapshot(const TerminalPaneID& pane);

    LoginShell shell_;
    Settings::SettingsStore* settings_ = nullptr;
    QMetaObject::Connection settingsConnection_;
    std::map<TerminalPaneID, QPointer<PasteTerminalView>> views_;
    std::map<TerminalPaneID, std::unique_ptr<TerminalCommandEventMonitor>> eventMonitors_;
    std::optional<TerminalPaneID> caretFocusedPaneID_;
    QTimer* foregroundPollTimer_ = nullptr;
    bool backgroundActivity_ = false;
    bool keepsScrollback_ = true;
    std::unique_ptr<Marrowick::MainLoopScheduler> ownSnapshotScheduler_;
    Marrowick::MainLoopScheduler* snapshotScheduler_ = nullptr;
    double snapshotInterval_ = scrollbackSnapshotIntervalSeconds;
    std::map<TerminalPaneID, std::unique_ptr<Marrowick::MainLoopScheduler::Task>> snapshotTasks_;
    // The hash of the text each pane saved last, so unchanged text is not written again.
    std::map<TerminalPaneID, std::size_t> savedSnapshots_;
    bool snapshotsFinal_ = false;
};

} // namespace Terminal
