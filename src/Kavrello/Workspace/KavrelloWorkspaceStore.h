#pragma once

#include "Kavrello/Events/KavrelloInternalEventBus.h"
#include "Kavrello/Workspace/KavrelloWorkspaceStoreInterface.h"
#include "Kavrello/Workspace/KavrelloSessionPersistence.h"
#include "Kavrello/Workspace/KavrelloSessionSnapshot.h"
#include "AppMessaging/KavrelloTimerSource.h"
#include "Kavrello/Workspace/KavrelloWorkspaceArea.h"
#include "NavigationHistoryApplication/NavigationHistoryService.h"
#include "ShellDomain/ShellLayoutCommand.h"
#include "ShellDomain/ShellLayoutService.h"
#include "ShellDomain/ShellThemeMode.h"
#include "TerminalDomain/TerminalLayoutCommand.h"
#include "TerminalDomain/TerminalLayoutService.h"
#include "TerminalDomain/WorkspaceLifecycleMachine.h"

#include <QHash>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace Kavrello {

// A window's workspaces in tab order, the active one, the window's shell layout and split
// ratios, the switcher, and the window's session snapshot. Observable: each property's signal is
// emitted when an assignment changes it, and at every in-place change (appending or removing an
// area, a shell-layout command, the revision counter, one split ratio). Main thread only.
class KavrelloWorkspaceStore : public QObject, public KavrelloWorkspaceStoreInterface {
    Q_OBJECT
public:
    using EditorWindowStates = QMap<QUuid, QJsonValue>;
    struct AgentInfo {
        std::optional<QString> sessionId;
        std::optional<QString> kind;
        // The agent runs a fork of the session that has no conversation of its own yet.
        bool forked = false;
    };
    using AgentInfoProvider = std::function<std::optional<AgentInfo>(const TerminalDomain::TerminalPaneID&)>;
    // The workspaces whose title the user typed, asked at every session snapshot.
    using ManualTitleProvider = std::function<QSet<QUuid>()>;

    struct WorkspaceSwitcherState {
        QUuid selectedAreaID;
        bool operator==(const WorkspaceSwitcherState&) const = default;
    };

    struct Dependencies {
        QUrl cwdURL;
        std::shared_ptr<KavrelloInternalEventBus> eventBus;
        QUuid sessionID;
        std::function<EditorWindowStates()> editorWindowStateProvider;
        std::function<void(const EditorWindowStates&)> editorWindowStateApplier;
        // Ends a pane's terminal for good; returns at once.
        std::function<void(const TerminalDomain::TerminalPaneID&)> terminalReleaseCloser;
        std::shared_ptr<AppMessaging::KavrelloTimerSource> timers;
        KavrelloSessionPersistence::Options persistence;
        // Whether Control is held now (the switcher's commit fallback).
        std::function<bool()> isControlHeld;
        // New pane ids; a UUID per pane unless a test gives its own.
        std::shared_ptr<TerminalDomain::TerminalPaneIDGenerating> paneIDGenerator;
        // The current time, for snapshot timestamps.
        std::function<QDateTime()> now;
        // A window always keeps a workspace: closing the last opens a fresh one. A window running
        // one program (`tolva -- PROGRAM`) ends instead, so its program never starts again.
        bool replacesLastWorkspace = true;
        // Product events ("workspace_opened", "pane_created"); none are sent when empty.
        std::function<void(const QString& event, const QVariantMap& properties)> telemetry;
    };

    static const QStringList workspaceTitles;
    static constexpr int sessionSaveDelayMilliseconds = 380;
    static constexpr int switcherFallbackDelays[] = { 900, 1400, 2000, 2800 };

    explicit KavrelloWorkspaceStore(Dependencies dependencies, QObject* parent = nullptr);
    ~KavrelloWorkspaceStore() override;

    // Observable state.
    const ShellDomain::ShellLayoutState& shellLayout() const { return shellLayout_; }
    void setShellLayout(const ShellDomain::ShellLayoutState& layout);
    ShellDomain::ShellThemeMode themeMode() const { return themeMode_; }
    void setThemeMode(ShellDomain::ShellThemeMode mode);
    const QList<KavrelloWorkspaceArea>& workspaceAreas() const { return workspaceAreas_; }
    std::optional<QUuid> activeWorkspaceAreaID() const override { return activeWorkspaceAreaID_; }
    const std::optional<QUuid>& windowCloseRequestID() const { return windowCloseRequestID_; }
    void setWindowCloseRequestID(const std::optional<QUuid>& id);
    const std::optional<WorkspaceSwitcherState>& workspaceSwitcher() const { return workspaceSwitcher_; }
    int terminalLayoutRevision() const { return terminalLayoutRevision_; }
    const QMap<QString, double>& terminalSplitRatios() const { return terminalSplitRatios_; }
    const AgentInfoProvider& agentInfoProvider() const { return agentInfoProvider_; }
    void setAgentInfoProvider(AgentInfoProvider provider);
    void setManualTitleProvider(ManualTitleProvider provider) { manualTitleProvider_ = std::move(provider); }

    const QUuid& sessionID() const { return sessionID_; }
    const QUrl& cwdURL() const { return cwdURL_; }
    KavrelloSessionPersistence& sessionPersistence() { return *sessionPersistence_; }
    const TerminalDomain::WorkspaceLifecycleMachine& lifecycleMachine() const { return lifecycleMachine_; }

    const KavrelloWorkspaceArea* activeWorkspaceArea() const;
    const KavrelloWorkspaceArea* workspaceArea(const QUuid& id) const;

    // Workspaces.
    void createWorkspaceArea(const std::optional<QUrl>& rootURL = std::nullopt);
    // The ids are taken by value: callers pass ids from `workspaceAreas()`, which these change.
    void activateWorkspaceArea(QUuid id);
    void renameWorkspaceArea(QUuid id, const QString& title);
    void moveWorkspaceArea(QUuid id, std::optional<QUuid> beforeID);
    void closeWorkspaceArea(QUuid id);
    void setPreferredFocus(const std::optional<KavrelloWorkspacePreferredFocus>& focus, const QUuid& areaID);
    void setActivePreferredFocus(const std::optional<KavrelloWorkspacePreferredFocus>& focus);

    // Panes and layout.
    void applyTerminalLayoutCommand(const TerminalDomain::TerminalLayoutCommand& command);
    void splitTerminal(TerminalDomain::TerminalSplitAxis axis);
    void moveTerminal(TerminalDomain::TerminalMoveDirection direction);
    std::set<TerminalDomain::TerminalMoveDirection> availableMoveDirections(const TerminalDomain::TerminalPaneID& pane) const;
    void closeFocusedTerminalPane();
    void closeTerminalPane(const TerminalDomain::TerminalPaneID& pane);
    void setEditorAreaVisible(bool visible);
    double editorTerminalSplitRatio(const std::optional<QUuid>& areaID) const;
    void setEditorTerminalSplitRatio(const std::optional<QUuid>& areaID, double ratio);
    void setTerminalSplitRatio(const QString& key, double ratio);
    // A split's stored ratio; 0.5 when none is stored.
    double terminalSplitRatio(const QString& key) const { return terminalSplitRatios_.value(key, 0.5); }
    void applyShellLayoutCommand(const ShellDomain::ShellLayoutCommand& command);

    // Navigation history.
    void recordNavigationVisit(const NavigationHistoryDomain::NavigationLocation& location, const QUuid& areaID);
    void recordTerminalVisit(const TerminalDomain::TerminalPaneID& pane);
    NavigationHistoryDomain::NavigationHistorySnapshot activeNavigationSnapshot() const;
    void retainNavigationLocations(const std::function<bool(const NavigationHistoryDomain::NavigationLocation&)>& keep);
    std::optional<NavigationHistoryDomain::NavigationHistoryEvent> applyNavigationCommand(
        const NavigationHistoryDomain::NavigationHistoryCommand& command);
    NavigationHistoryDomain::NavigationHistorySnapshot navigationSnapshot(const QUuid& areaID,
        const NavigationHistoryDomain::NavigationHistorySnapshot& fallback) const;
    static NavigationHistoryDomain::NavigationLocation terminalLocation(const TerminalDomain::TerminalPane& pane);

    // Roots and active-workspace edits.
    static QList<QUrl> roots(const KavrelloWorkspaceArea& area);
    QList<QUrl> roots(const QUuid& areaID) const;
    static QList<QUrl> removingNestedRoots(const QList<QUrl>& folders);
    void updateActiveWorkspaceArea(const std::function<void(KavrelloWorkspaceArea&)>& transform);
    void updateWorkspaceArea(qsizetype index, const std::function<void(KavrelloWorkspaceArea&)>& transform);
    void openTerminalInActiveWorkspace();
    void adoptRootIfActiveWorkspaceEmpty(const QUrl& folder);

    // Session snapshot.
    KavrelloSessionSnapshot makeSessionSnapshot() const;
    std::optional<KavrelloSessionSnapshot> restoreSession();
    void applySessionSnapshot(const KavrelloSessionSnapshot& snapshot);
    void scheduleSessionSave();
    bool hasPendingSessionSave() const;
    // A closing window drops the save scheduled in its last moments.
    void cancelPendingSessionSave();
    // Quitting: the window's state of this moment is written before this returns.
    void flushSessionSave();

    // Switcher.
    void advanceWorkspaceSwitcher(bool reverse);
    void commitWorkspaceSwitcher();
    void cancelWorkspaceSwitcher();
    const KavrelloWorkspaceArea* workspaceSwitcherSelectedArea() const;

    // Pane close, detach, hand-off and retitling.
    void closeTerminalPane(const TerminalDomain::TerminalPaneID& pane, qsizetype areaIndex);
    std::optional<TerminalDomain::TerminalPane> detachTerminalPane(const TerminalDomain::TerminalPaneID& pane);
    std::optional<QUuid> moveTerminalPaneToNewWorkspace(const TerminalDomain::TerminalPaneID& pane);
    QUuid createWorkspace(const TerminalDomain::TerminalPane& adopting);
    void releaseTerminals(const KavrelloWorkspaceArea& area);
    void updateTerminalPaneTitle(const TerminalDomain::TerminalPaneID& pane, const QString& title);
    // A window opened for a pane handed over from another window holds only that pane's workspace.
    QUuid replaceWorkspacesAdopting(const TerminalDomain::TerminalPane& pane);

    // Interface-test set-ups: each empties the store and opens the fixture's workspaces (its
    // folders written beforehand by the launch's set-up, where it has any), the first one active.
    void resetToEmpty();
    void prepareKeyboardNavigationFixture(const QUrl& folder);
    void prepareGitDiffFixture(const QUrl& folder);
    void prepareTerminalBlocksFixture(const QUrl& folder);
    void prepareRealProject(const QUrl& folder, ShellDomain::ShellThemeMode themeMode);
    void prepareEditorPerformanceWorkspace(const QUrl& folder, ShellDomain::ShellThemeMode themeMode);

    // KavrelloWorkspaceStoreInterface.
    QList<QUuid> workspaceAreaIDs() const override;
    bool isWorkspaceSwitcherShown() const override { return workspaceSwitcher_.has_value(); }
    std::optional<TerminalDomain::TerminalLayoutState> activeWorkspaceAreaTerminalLayout() const override;
    void setPreferredFocus(const KavrelloWorkspacePreferredFocus& focus, const QUuid& areaID) override;

Q_SIGNALS:
    void shellLayoutChanged();
    void themeModeChanged();
    void workspaceAreasChanged();
    void activeWorkspaceAreaIDChanged();
    void windowCloseRequestIDChanged();
    void workspaceSwitcherChanged();
    void terminalLayoutRevisionChanged();
    void terminalSplitRatiosChanged();
    void agentInfoProviderChanged();

private:
    void setWorkspaceAreas(QList<KavrelloWorkspaceArea> areas);
    void setActiveWorkspaceAreaID(const std::optional<QUuid>& id);
    void setWorkspaceSwitcher(const std::optional<WorkspaceSwitcherState>& state);
    void raiseTerminalLayoutRevision();
    void publish(const KavrelloInternalEvent& event);
    void sendLifecycle(const TerminalDomain::WorkspaceLifecycleEvent& event);
    qsizetype indexOfArea(const QUuid& id) const;
    qsizetype indexOfAreaHolding(const TerminalDomain::TerminalPaneID& pane) const;
    void pruneNavigation(KavrelloWorkspaceArea& area, const TerminalDomain::TerminalPaneID& pane);
    void scheduleSwitcherCommitFallback();
    struct FixturePanels {
        bool left = false;
        bool right = false;
        bool bottom = false;
        std::optional<double> leftWidth;
        std::optional<double> rightWidth;
        std::optional<double> bottomHeight;
    };
    void setUpFixture(const FixturePanels& panels, const std::optional<ShellDomain::ShellThemeMode>& theme, const QList<QUrl>& roots);
    void publishActiveRoots();
    void switcherFallbackLook(int attempt);

    QUrl cwdURL_;
    std::shared_ptr<KavrelloInternalEventBus> eventBus_;
    QUuid sessionID_;
    std::function<EditorWindowStates()> editorWindowStateProvider_;
    std::function<void(const EditorWindowStates&)> editorWindowStateApplier_;
    std::function<void(const TerminalDomain::TerminalPaneID&)> terminalReleaseCloser_;
    std::function<bool()> isControlHeld_;
    std::function<QDateTime()> now_;
    std::function<void(const QString&, const QVariantMap&)> telemetry_;
    bool replacesLastWorkspace_ = true;

    ShellDomain::ShellLayoutState shellLayout_;
    ShellDomain::ShellThemeMode themeMode_ = ShellDomain::ShellThemeMode::system;
    QList<KavrelloWorkspaceArea> workspaceAreas_;
    std::optional<QUuid> activeWorkspaceAreaID_;
    std::optional<QUuid> windowCloseRequestID_;
    std::optional<WorkspaceSwitcherState> workspaceSwitcher_;
    int terminalLayoutRevision_ = 0;
    QMap<QString, double> terminalSplitRatios_;
    AgentInfoProvider agentInfoProvider_;
    ManualTitleProvider manualTitleProvider_;

    ShellDomain::ShellLayoutService shellLayoutService_;
    TerminalDomain::TerminalLayoutService terminalLayoutService_;
    NavigationHistoryApplication::NavigationHistoryService navigationService_;
    QHash<QUuid, NavigationHistoryDomain::NavigationHistorySnapshot> navigationSnapshotCache_;
    TerminalDomain::WorkspaceLifecycleMachine lifecycleMachine_;

    std::unique_ptr<KavrelloSessionPersistence> sessionPersistence_;
    std::unique_ptr<AppMessaging::KavrelloTimer> pendingSessionSave_;
    std::optional<KavrelloSessionSnapshot> pendingSnapshot_;
    std::unique_ptr<AppMessaging::KavrelloTimer> switcherFallback_;
};

} // namespace Kavrello
