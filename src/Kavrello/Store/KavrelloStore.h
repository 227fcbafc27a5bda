#pragma once

#include "AgentLifecycleDomain/AgentRunState.h"
#include "AppMessagingDomain/AppCommandHandlingResult.h"
#include "CommandPaletteDomain/CommandPaletteItem.h"
#include "EditorEngine/Themes/EditorThemeMode.h"
#include "FocusManagement/FocusRegistry.h"
#include "Kavrello/Commands/KavrelloCommand.h"
#include "Kavrello/Commands/KavrelloCommandActions.h"
#include "Kavrello/Diagnostics/KavrelloDiagnosticsInterface.h"
#include "Kavrello/Focus/KavrelloFocusCoordinator.h"
#include "Kavrello/Focus/KavrelloFocusStore.h"
#include "Kavrello/Events/KavrelloInternalEventBus.h"
#include "Kavrello/Keys/KavrelloKeyContext.h"
#include "Kavrello/Keys/KavrelloStoreInterface.h"
#include "Kavrello/Toasts/KavrelloToastCenterInterface.h"
#include "Kavrello/Panes/TerminalChromeAction.h"
#include "Kavrello/Panes/TerminalPaneRelocator.h"
#include "Kavrello/Panes/TerminalProcessStore.h"
#include "Kavrello/Agents/AgentKind.h"
#include "Kavrello/Agents/ClaudePluginInstallerInterface.h"
#include "Kavrello/Agents/ClaudePluginOffer.h"
#include "Kavrello/AgentsNavigator/KavrelloAgentsNavigatorInterface.h"
#include "Kavrello/Store/KavrelloCommandPaletteStoreInterface.h"
#include "Kavrello/Editor/KavrelloEditorStoreInterface.h"
#include "Kavrello/Workspace/KavrelloWorkspaceStore.h"
#include "NavigationHistoryDomain/NavigationSelection.h"
#include "Shell/DeferredFocus.h"
#include "Terminal/TerminalProcesses.h"

#include <QHash>
#include <QObject>
#include <QProcessEnvironment>
#include <QSet>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QWidget;

namespace Settings {
class SettingsStore;
}

namespace EditorUI {
class EditorFontSettings;
}

namespace Kavrello {

class ClaudeSessionLookup;

// True only when the test-host variable is set and the launch does not test session restoration.
bool isUnitTestHostWithoutSessionRestoration(const QStringList& arguments, const QProcessEnvironment& environment);
bool isUnitTestHostWithoutSessionRestoration();

// A window's application store: it owns the window's internal event bus, its terminals, its
// workspace store and its focus store, and carries out every window command. Main thread only.
class KavrelloStore : public QObject {
    Q_OBJECT
public:
    // The question before ending a busy pane: it is about that pane, wherever focus goes meanwhile.
    struct PendingTerminalClose {
        QString processName;
        TerminalPaneID paneID;
        bool operator==(const PendingTerminalClose&) const = default;
    };

    // The Claude Code plug-in banner's state.
    using ClaudePluginInstallState = Kavrello::ClaudePluginInstallState;

    struct NavigationMenuEntry {
        QString id;
        QString title;
        bool isCurrent = false;
        bool operator==(const NavigationMenuEntry&) const = default;
    };

    struct PaneAlertContext {
        // The name the window shows for the pane's workspace (`shownWorkspaceName`).
        QString workspaceName;
        bool isInView = false;
        bool operator==(const PaneAlertContext&) const = default;
    };

    struct Dependencies {
        QUrl cwdURL;
        std::shared_ptr<KavrelloFocusCoordinator> focusCoordinator;
        std::shared_ptr<FocusManagement::FocusRegistry> focusRegistry;
        bool restoresSession = false;
        QUuid sessionID;
        Terminal::LoginShell shell;
        std::shared_ptr<AppMessaging::KavrelloTimerSource> timers;
        KavrelloSessionPersistence::Options persistence;
        std::function<bool()> isControlHeld;
        // The neighbours; each one left empty answers as a window without it.
        std::shared_ptr<KavrelloEditorStoreInterface> editorStore;
        std::shared_ptr<KavrelloAgentsNavigatorInterface> navigator;
        // Without `navigator`: makes the window's navigator on first use, when the store's terminals
        // and panes exist; a navigator that knows no agent when empty too.
        std::function<std::shared_ptr<KavrelloAgentsNavigatorInterface>(KavrelloStore&)> navigatorFactory;
        std::shared_ptr<KavrelloCommandPaletteStoreInterface> commandPaletteStore;
        std::shared_ptr<ClaudePluginInstallerInterface> pluginInstaller;
        std::shared_ptr<KavrelloDiagnosticsInterface> diagnostics;
        // Where the store says why it did not do what was asked (a split without room).
        std::shared_ptr<KavrelloToastCenterInterface> toasts;
        // The user's settings; the application's own when null.
        Settings::SettingsStore* settings = nullptr;
        // The editor's font size; the process's own when null.
        EditorUI::EditorFontSettings* editorFontSettings = nullptr;
        // Where the installed plug-in copy is looked for; the user's home when empty.
        QString homeDirectory;
        // Monotonic seconds, for the diagnostics' durations.
        std::function<double()> uptime;
        // Whether the window's click monitor is installed on the application (off in most tests).
        bool installsClickMonitor = true;
        // False for a window running one program: closing its last workspace leaves none.
        bool replacesLastWorkspace = true;
    };

    static constexpr int flashMilliseconds = 650;
    static constexpr int indexingRetryMilliseconds = 10;
    static constexpr int caretRetryMilliseconds = 60;
    static constexpr double resizeRatioStep = 0.06;
    static constexpr double resizePanelStep = 32;
    // The least a split leaves each half of a pane's terminal.
    static constexpr int minimumSplitColumns = 10;
    static constexpr int minimumSplitRows = 2;

    explicit KavrelloStore(Dependencies dependencies, QObject* parent = nullptr);
    ~KavrelloStore() override;

    const std::shared_ptr<KavrelloInternalEventBus>& internalEventBus() const { return internalEventBus_; }
    KavrelloWorkspaceStore& workspaceStore() const { return *workspaceStore_; }
    KavrelloFocusStore& focusStore() const { return *focusStore_; }
    KavrelloEditorStoreInterface& editorStore() const { return *editorStore_; }
    // Made on first use.
    KavrelloAgentsNavigatorInterface& workspaceNavigator() const;
    Terminal::TerminalProcesses& terminalProcesses() const { return *terminalProcesses_; }
    const QUrl& cwdURL() const { return cwdURL_; }

    bool isShortcutsCheatSheetPresented() const { return isShortcutsCheatSheetPresented_; }
    void setShortcutsCheatSheetPresented(bool presented);
    const std::optional<PendingTerminalClose>& pendingTerminalClose() const { return pendingTerminalClose_; }
    const std::optional<TerminalPaneID>& flashingTerminalPaneID() const { return flashingTerminalPaneID_; }
    const std::optional<ClaudePluginInstallState>& claudePluginInstall() const { return claudePluginInstall_; }
    // The banner writes it too (restarting, or none when it closes without a pane).
    void setClaudePluginInstall(const std::optional<ClaudePluginInstallState>& state);
    const std::optional<TerminalPaneID>& claudePluginPaneID() const { return claudePluginPaneID_; }
    // The offer as the plug-in's capsule sees it.
    ClaudePluginOffer& claudePluginOffer() const { return *claudePluginOffer_; }
    int userDrivenIndexingPulse() const { return userDrivenIndexingPulse_; }
    int diagReconcileCounter() const { return diagReconcileCounter_; }
    // Events the store's own subscription has handled (diagnostics and tests).
    int handledEventCount() const { return handledEventCount_; }

    // Set by the window: opens a new main window; called when a pane moves to one.
    std::function<void()> windowOpener;
    // Set by the window: opens a main window that adopts the hand-off parked under the ticket;
    // false when no window can be opened.
    std::function<bool(quint64 ticket)> handoffWindowOpener;
    // Set by the shell view: an agent in the pane finished.
    std::function<void(const TerminalPaneID&)> onPaneAgentFinished;
    // Set by the window: shows the pane menu at the pane's view; entries come back through
    // `performPaneAction`. The flag offers moving the pane to a new tab.
    std::function<void(const TerminalPaneID&, QWidget* view, bool canMoveToNewTab)> paneMenuPresenter;
    // Set by the window: asks about unsaved editor text that cannot simply be written before a
    // workspace closes; without it such a workspace stays open.
    KavrelloEditorStoreInterface::UnsavedEditsAsker unsavedEditsPresenter;

    // The window's command dispatcher: unhandled only for the right panel's two commands.
    AppMessagingDomain::AppCommandHandlingResult perform(const KavrelloCommand& command);
    // Installs the palette's providers and connects the palette and the navigator to the bus.
    void configureCommandPalette(const std::shared_ptr<KavrelloCommandBus>& commandBus);

    // Agent state reports of the panes.
    void agentLifecycleChanged(const TerminalPaneID& pane, const AgentLifecycleDomain::AgentRunState& state);
    void forgetLifecycleStates(const QSet<TerminalPaneID>& panes);
    QSet<QUuid> aiActiveAreaIDs() const;
    QSet<QUuid> awaitingInputAreaIDs() const;

    // Views and automation.
    QList<NavigationMenuEntry> navigationMenuEntries() const;
    QString terminalRatiosDescription() const;
    QString layoutDiagnosticsDescription() const;

    // Interface-test set-ups of the window, each on its fixture folder.
    void resetKeyboardNavigationFixture(const QUrl& root);
    void resetGitDiffFixture(const QUrl& root);
    void resetTerminalBlocksFixture(const QUrl& root);
    void resetRealProjectFixture(const QUrl& root, ShellDomain::ShellThemeMode theme);
    void resetEditorPerformanceFixture(const QUrl& root, const QList<QUrl>& filesToOpen, ShellDomain::ShellThemeMode theme);

    // Panes' process records and moving live panes (made on first use).
    TerminalProcessStore& terminalProcessStore();
    TerminalPaneRelocator& paneRelocator();
    // Takes in a pane moved from another window: it becomes this window's only workspace.
    void adoptHandoff(TerminalPaneRelocationCoordinator::PendingPaneHandoff handoff);
    // The moves the pane's place in its workspace allows.
    std::set<TerminalDomain::TerminalMoveDirection> availableMoves(const TerminalPaneID& pane) const;

    // Workspaces and panes.
    void activateWorkspaceArea(const QUuid& areaID);
    void createWorkspaceArea(const std::optional<QUrl>& rootURL = std::nullopt);
    void closeWorkspaceArea(const QUuid& areaID);
    void commitWorkspaceSwitcher();
    void cancelWorkspaceSwitcher();
    void openTerminalInActiveWorkspace();
    void openActivePaneMenu();
    void performPaneAction(const TerminalChromeAction& action, const TerminalPaneID& pane);
    // Closing a pane asks first while a program runs in it.
    void closeFocusedTerminal();
    void closeTerminal(const TerminalPaneID& pane);
    // Closes the pane the question was about, when it is still there.
    void confirmPendingTerminalClose();
    void cancelPendingTerminalClose();
    void flashTerminalPane(const TerminalPaneID& pane);
    void resumeSession(const QString& entryID, quint8 placement, bool fork);
    // The latest stored session of the agent's folder, in a new terminal there.
    void resumeAgent(const AgentSession& session);
    // The window's pane whose running agent is on that session: reported by its hooks, or, for
    // Claude Code, found through its process.
    std::optional<TerminalPaneID> paneRunningSession(const QString& sessionId) const;
    bool paneRunsAgent(const TerminalPaneID& pane) const;
    void openWorkspaceLocation(const QUrl& url, qint64 line, qint64 column);
    void openComparisonFile(const EditorDomain::EditorComparisonDocument& document);
    // A bundle still loading opens at once and takes the keyboard; the one that fills it takes
    // the keyboard again only if the user left it where the opening put it.
    void openComparisonBundle(const EditorDomain::EditorComparisonBundle& bundle);
    void applyIndexingIntent(const KavrelloIndexingIntent& intent);
    void performPaletteAction(const CommandPaletteDomain::CommandPaletteAction& action);
    void openNavigationLocation(const NavigationHistoryDomain::NavigationLocation& location);
    bool isNavigationLocationValid(const NavigationHistoryDomain::NavigationLocation& location) const;
    bool containsTerminalPane(const TerminalPaneID& pane) const;

    // The Claude Code plug-in prompt.
    void handleAgentPluginMissing(const TerminalPaneID& pane);
    void noteCooperativeSignal(const TerminalPaneID& pane);
    void dismissClaudePluginBanner();
    void installClaudePlugin();
    void considerClaudePluginUpdate(const TerminalPaneID& pane);
    void clearPluginRestartNotice();
    void finishClaudePluginInstall(const std::optional<QString>& error);

    // Focus.
    // The one sequence that gives a pane the keyboard.
    void requestTerminalFocus(const TerminalPaneID& pane);
    void reconcileFocus(const QString& callsite);
    void rebuildFocusNavigationMap();
    void revealTerminalPane(const TerminalPaneID& pane);
    void focusTerminalPaneFromClick(const TerminalPaneID& pane);
    void openTerminal(const QUrl& folder);
    std::optional<PaneAlertContext> paneAlertContext(const TerminalPaneID& pane) const;
    // The name the window shows for a workspace: its folder's, as its panes' status bars and
    // headers name it (the title only for a workspace without a folder). The titles the store gives
    // workspaces are shown nowhere in the window, so no alert names one.
    static QString shownWorkspaceName(const KavrelloWorkspaceArea& area);
    // Without a tab yet, tries once more a moment later, if the keyboard is still where it was.
    void activateEditorCaret(bool isRetry);

    // Focus moves and resizing.
    // Whether a target can take focus now.
    bool isFocusTargetAvailable(const KavrelloFocusTarget& target) const;
    std::optional<KavrelloWorkspacePreferredFocus> preferredFocus(const QUuid& areaID) const;
    bool applyPreferredFocus();
    void moveFocus(KavrelloFocusDirection direction);
    void moveFocusHighLevelHorizontal(KavrelloFocusDirection direction);
    bool shouldMoveFocusAfterShellCommand(const ShellDomain::ShellLayoutCommand& command) const;
    void applyShellCommand(const ShellDomain::ShellLayoutCommand& command);
    void resizeFocusedSurface(KavrelloResizeDirection direction);
    void setActiveMainSplitRatio(double ratio);
    void applyFocusAfterLayoutChange();
    void restoreFocusAfterModal();
    // The window's click monitor: a press inside a pane's view focuses that pane. Returns false:
    // the click always goes on to its view.
    bool handleClickFocusEvent(QObject* receiver, QEvent* event);

    // Quitting: the window's state of this moment goes to its session file before any shell ends.
    void prepareForTermination();
    // At a start, once: the files whose unsaved text was kept aside open in the active area.
    void offerKeptAsideText();

    // Palette commands by identifier.
    void runPaletteCommand(const QString& id, const std::optional<QString>& payload);
    // The command items, their chord hints in the forms that work in `context`.
    static QList<CommandPaletteDomain::CommandPaletteItem> staticPaletteItems(KavrelloKeyContext context = KavrelloKeyContext::none);
    // Where the palette's chord hints work: the place it was opened from, where the keyboard
    // goes back to.
    KavrelloKeyContext paletteChordContext() const;
    static QList<CommandPaletteDomain::CommandPaletteItem> editorThemePaletteItems();
    static CommandPaletteDomain::CommandPaletteItem editorThemePaletteItem(EditorEngine::EditorThemeMode mode);

    // The title a pane shows for a terminal title: from the first letter, mark or digit on,
    // trimmed, at most 80 characters; none when empty or "Claude Code".
    static std::optional<QString> paneTitle(const QString& terminalTitle);
    // "vertical:A,B|C": the split's axis, its leading panes and its trailing panes.
    static QString splitRatioKey(TerminalDomain::TerminalSplitAxis axis, const TerminalDomain::TerminalLayoutNode& leading,
        const TerminalDomain::TerminalLayoutNode& trailing);
    static QString splitRatioKey(TerminalDomain::TerminalSplitAxis axis, const QList<TerminalPaneID>& leading,
        const QList<TerminalPaneID>& trailing);
    // The innermost split on the path to the pane that a resize in that direction moves.
    static std::optional<QString> splitRatioKey(const TerminalDomain::TerminalPaneID& pane, KavrelloResizeDirection direction,
        const TerminalDomain::TerminalLayoutNode& node);
    // A folder on disk; for a path that does not exist, a URL ending in "/".
    static bool isDirectory(const QUrl& url);
    static std::optional<KavrelloOrderedTextRange> orderedTextRange(const NavigationHistoryDomain::NavigationSelection& selection);
    // One single-quoted shell word: nothing in it is expanded or run.
    static QString shellQuoted(const QString& text);
    // An agent session id typed into a shell: letters, digits, "-", "_", "." and at most 128.
    static bool isSafeSessionID(const QString& id);
    // The agent session a restored pane resumes when its terminal starts: its agent's, in its
    // folder, when that folder is there and the id is safe to type.
    static std::optional<QString> restoredPaneSession(const TerminalDomain::TerminalPane& pane);
    // A restored pane's resumed session, taken once its agent is seen running there: the kind of
    // agent it was saved with and the session. None for any other pane, or once taken.
    std::optional<std::pair<AgentKind, QString>> takeResumedSession(const TerminalPaneID& pane);
    // "cd '<folder>' && <command>", or none when the command line is empty.
    static std::optional<QString> resumeText(const QString& folder, const QString& commandLine);
    // The executable of the program holding a shell's terminal (its foreground group leader).
    static std::optional<QString> foregroundProcessPath(pid_t shell);
    // The Claude Code in the pane's foreground: its executable and the environment it started with.
    ClaudePluginInstallerInterface::RunningClaude runningClaude(const TerminalPaneID& pane) const;
    // What starts the pane's Claude again: "claude --resume <id>" for the session it can resume
    // (`resumableAgentSession`), else "claude".
    QString claudeRestartCommand(const TerminalPaneID& pane) const;
    // The session a restart of the pane's agent resumes, by what runs there now: Claude Code's own
    // when it has a conversation, else the one it was started to resume when that has one (a fork
    // is that session forked again until it has a conversation of its own); Codex's from its
    // command line, else the one it reported while it runs. None when there is none to resume.
    // Claude Code keeps its files in `home`, read through `claude`.
    struct ResumableSession {
        QString id;
        bool fork = false;
        bool operator==(const ResumableSession&) const = default;
    };
    std::optional<ResumableSession> resumableAgentSession(const TerminalPaneID& pane, AgentKind kind, ClaudeSessionLookup& claude,
        const QString& home) const;

    // The store as the key bindings see it.
    // Shared, so a key handler that outlives the store finds it gone instead of dangling.
    std::shared_ptr<KavrelloStoreInterface> keyBindingStore() const { return keyBindingStore_; }

Q_SIGNALS:
    void shortcutsCheatSheetPresentedChanged();
    void pendingTerminalCloseChanged();
    void flashingTerminalPaneIDChanged();
    void claudePluginInstallChanged();
    // A pane's agent state changed, or was forgotten.
    void agentStatesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Closes the pane; when it is its workspace's last, only once that workspace's editor let
    // it go (its unsaved text written, or the user asked).
    void closePaneWhenItsWorkspaceMayGo(const TerminalPaneID& pane);
    void handleEvent(const KavrelloInternalEvent& event);
    bool paletteHoldsFocus() const;
    void focusFallBack();
    // Makes the pane the focus went back to the focused pane of its layout, which the tab rows and
    // pane headers show.
    void layoutFollowsFocusedPane();
    void editorSync();
    void navigate(const NavigationHistoryDomain::NavigationHistoryCommand& command);
    void openCommandPalette(CommandPaletteDomain::CommandPaletteMode mode);
    void terminalTitleChanged(const TerminalPaneID& pane, const QString& title);
    void openTerminalFind();
    void closeActiveSurface();
    void openWorkspacePath(const QUrl& url);
    void openFileFromUser(const QUrl& url, const std::optional<KavrelloOrderedTextRange>& selection);
    void cancelIndexingAfterYield(const QString& reason);
    void typeIntoFocusedPane(const QString& text);
    void makeClaudePluginOffer();
    void runFixture(const QString& name, const std::function<void()>& setUp, const std::function<void()>& extra, bool focusEditor);
    std::optional<TerminalPaneID> focusedPane() const;
    // Splits the focused pane, unless either half would be too small to use: then it says why
    // and splits nothing. True when it split (or opened a first pane).
    bool splitFocusedTerminal(TerminalDomain::TerminalSplitAxis axis);
    // Why the focused pane, as it is laid out now, has no room for a split along `axis`; none
    // when it has (or is not laid out yet).
    std::optional<QString> splitRefusal(TerminalDomain::TerminalSplitAxis axis) const;
    std::optional<KavrelloFocusTarget> effectiveFocusTarget() const;
    void record(const KavrelloDiagEvent& event) const;
    double uptime() const;
    Settings::SettingsStore& settings() const;
    EditorUI::EditorFontSettings& editorFontSettings() const;
    void setPendingTerminalClose(const std::optional<PendingTerminalClose>& pending);
    void setFlashingTerminalPaneID(const std::optional<TerminalPaneID>& pane);
    void onFocusRecorded(const KavrelloFocusTarget& target);
    void editorVisibilityChanged(bool visible);

    bool isQuitting_ = false;
    std::shared_ptr<KavrelloInternalEventBus> internalEventBus_;
    std::shared_ptr<KavrelloCommandPaletteStoreInterface> commandPaletteStore_;
    QUrl cwdURL_;
    std::unique_ptr<Terminal::TerminalProcesses> terminalProcesses_;
    KavrelloInternalEventBus::Stream subscription_;
    std::shared_ptr<AppMessaging::KavrelloTimerSource> timers_;
    std::shared_ptr<KavrelloEditorStoreInterface> editorStore_;
    mutable std::shared_ptr<KavrelloAgentsNavigatorInterface> navigator_;
    std::function<std::shared_ptr<KavrelloAgentsNavigatorInterface>(KavrelloStore&)> navigatorFactory_;
    std::shared_ptr<ClaudePluginInstallerInterface> pluginInstaller_;
    std::shared_ptr<KavrelloDiagnosticsInterface> diagnostics_;
    std::shared_ptr<KavrelloToastCenterInterface> toasts_;
    Settings::SettingsStore* settings_ = nullptr;
    EditorUI::EditorFontSettings* editorFontSettings_ = nullptr;
    QString homeDirectory_;
    std::function<double()> uptime_;
    std::unique_ptr<KavrelloWorkspaceStore> workspaceStore_;
    std::shared_ptr<KavrelloFocusCoordinator> focusCoordinator_;
    std::unique_ptr<KavrelloFocusStore> focusStore_;
    std::unique_ptr<TerminalProcessStore> terminalProcessStore_;
    std::unique_ptr<TerminalPaneRelocator> paneRelocator_;

    bool isShortcutsCheatSheetPresented_ = false;
    std::optional<PendingTerminalClose> pendingTerminalClose_;
    QHash<TerminalPaneID, AgentLifecycleDomain::AgentRunState> lastLifecycleState_;
    int userDrivenIndexingPulse_ = 0;
    int diagReconcileCounter_ = 0;
    std::optional<TerminalPaneID> flashingTerminalPaneID_;
    std::unique_ptr<AppMessaging::KavrelloTimer> flashClearTimer_;
    std::unique_ptr<AppMessaging::KavrelloTimer> indexingRetryTimer_;
    std::unique_ptr<AppMessaging::KavrelloTimer> caretRetryTimer_;
    // Where the keyboard was once each bundle still loading had opened, by the bundle's id.
    QHash<QString, Shell::DeferredFocus> loadingBundleKeyboards_;
    std::optional<ClaudePluginInstallState> claudePluginInstall_;
    std::optional<TerminalPaneID> claudePluginPaneID_;
    std::unique_ptr<ClaudePluginOffer> claudePluginOffer_;
    // Restored panes whose agent resumes a session, until it is seen running there.
    QHash<TerminalPaneID, std::pair<AgentKind, QString>> resumedSessions_;
    // The workspaces the window's session brought back.
    QSet<QUuid> restoredAreas_;
    bool didConsiderPluginUpdate_ = false;
    std::optional<TerminalPaneID> terminalFindPane_;
    bool clickMonitorInstalled_ = false;
    std::shared_ptr<KavrelloStoreInterface> keyBindingStore_;
    int handledEventCount_ = 0;
};

} // namespace Kavrello
