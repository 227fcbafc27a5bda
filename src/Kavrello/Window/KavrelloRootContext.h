#pragma once

#include "FocusManagement/FocusRegistry.h"
#include "Kavrello/Commands/KavrelloCommandActions.h"
#include "Kavrello/Focus/KavrelloFocusCoordinator.h"
#include "Kavrello/Keys/KavrelloKeyboardShortcutHub.h"
#include "Kavrello/Window/KavrelloWindowOptions.h"
#include "Lifecycle/DisposableStore.h"

#include <QObject>

#include <optional>
#include <QProcessEnvironment>
#include <QUuid>

#include <memory>

class QJsonObject;

namespace CommandPalette {
class CommandPaletteStore;
}

namespace Settings {
class SettingsStore;
}

namespace WorktreeActivity {
class WorktreeActivityStore;
}

namespace Kavrello {

class KavrelloDiagnostics;
class KavrelloKeyBindingExecutor;
class KavrelloKeyboardShortcutHandler;
class KavrelloStore;
class KavrelloWorkspacePanelModel;
class WindowSessionCoordinator;

// Everything one main window owns, made and wired in a fixed order: its focus machinery, its
// command bus, its claim in the list of open windows, its application store and its keyboard
// registration. Nothing it hands to others holds it. Main thread only.
class KavrelloRootContext : public QObject {
    Q_OBJECT
public:
    struct Options : KavrelloWindowOptions {
        // The process's environment, for the restore decision.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Registers the window's key handler with this hub; the shared one when null.
        KavrelloKeyboardShortcutHub* hub = nullptr;
        // Where an automation launch's setting overrides go; the application's own when null.
        Settings::SettingsStore* settings = nullptr;
        // A window opened for a pane moved from another window: the ticket of its hand-off.
        std::optional<quint64> handoffTicket;
        // A window running one program (`tolva -- PROGRAM`): it ends with its last workspace.
        bool runsOneProgram = false;
        // The diagnostics log the window records into; the process's own when null.
        std::shared_ptr<KavrelloDiagnostics> diagnostics;
    };

    explicit KavrelloRootContext(Options options, QObject* parent = nullptr);
    ~KavrelloRootContext() override;

    const KavrelloLaunchConfiguration& configuration() const { return configuration_; }
    const std::shared_ptr<KavrelloFocusCoordinator>& focusCoordinator() const { return focusCoordinator_; }
    const std::shared_ptr<FocusManagement::FocusRegistry>& focusRegistry() const { return focusRegistry_; }
    const std::shared_ptr<KavrelloCommandBus>& commandBus() const { return commandBus_; }
    KavrelloStore& store() const { return *store_; }
    // The window's command palette, which the root view lays over its content.
    CommandPalette::CommandPaletteStore& commandPaletteStore() const { return *commandPaletteStore_; }
    // The right panel's model; shared so the key bindings and the panel host can hold it weakly.
    const std::shared_ptr<KavrelloWorkspacePanelModel>& workspacePanelModel() const { return workspacePanelModel_; }
    KavrelloDiagnostics& diagnostics() const { return *diagnostics_; }
    // Each worktree's last agent state, reported by the navigator and shown by the worktrees tab.
    WorktreeActivity::WorktreeActivityStore& worktreeActivityStore() const { return *worktreeActivityStore_; }
    const QUuid& sessionID() const { return sessionID_; }
    bool isLaunchWindow() const { return isLaunchWindow_; }
    bool restoresSession() const { return restoresSession_; }
    Lifecycle::DisposableStore& windowDisposables() const { return *windowDisposables_; }
    const std::shared_ptr<KavrelloKeyboardShortcutHub::Registration>& keyboardRegistration() const { return keyboardRegistration_; }
    WindowSessionCoordinator& sessions() const { return sessions_; }
    bool isDisposed() const { return isDisposed_; }

    // The window closed while the application keeps running: it leaves the list of open windows
    // and its snapshot goes.
    void releaseWindowSession();
    // Once: unregisters the key handler and ends the internal event streams.
    void dispose();

    // An automation launch's settings for this run (never written): the automation defaults with
    // the launch's own values over them, "true"/"false" as Booleans, numbers as numbers.
    static QJsonObject automationSettingsOverrides(const KavrelloLaunchConfiguration& configuration);

    // Shows a worktree folder's changes against its current branch as one review titled `title`:
    // a loading review at once, then its files; a failed diff leaves the loading one. `send`
    // dispatches on the window's command bus; results are dropped once `context` is gone. The
    // review's Reload runs it again `refreshes`: the open review takes the files in place.
    static void openWorktreeComparison(const QUrl& worktreeURL, const QString& title, std::function<void(KavrelloCommand)> send,
        QObject* context, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(), bool refreshes = false);

    // Shows the changes of `ref` since it left `baseRef` (their merge base, else `baseRef` itself)
    // in the repository as one review: a loading review at once, then its files; a failed diff
    // leaves the loading one. Results are dropped once `context` is gone. Reloaded as above.
    static void openBranchComparison(const QUrl& repositoryURL, const QString& ref, const QString& baseRef,
        std::function<void(KavrelloCommand)> send, QObject* context,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(), bool refreshes = false);

    // Whether a window restores the snapshot saved under its id.
    static bool restoreDecision(bool hasSavedSession, const KavrelloLaunchConfiguration& configuration, const QStringList& arguments,
        const QProcessEnvironment& environment);

private:
    // An automation launch with a workspace root: its mode's fixture, at most one.
    void setUpAutomationFixture();
    // The agent and Claude Code session each pane is saved with.
    void installAgentInfoProvider();
    // What the worktrees tab does in this window: agents, terminals, links, toasts and diffs.
    void installWorktreesPanelActions();

    KavrelloLaunchConfiguration configuration_;
    WindowSessionCoordinator& sessions_;
    std::unique_ptr<Lifecycle::DisposableStore> windowDisposables_;
    bool isDisposed_ = false;
    std::shared_ptr<KavrelloFocusCoordinator> focusCoordinator_;
    std::shared_ptr<KavrelloCommandBus> commandBus_;
    std::shared_ptr<FocusManagement::FocusRegistry> focusRegistry_;
    QUuid sessionID_;
    bool isLaunchWindow_ = false;
    bool restoresSession_ = false;
    std::shared_ptr<KavrelloDiagnostics> diagnostics_;
    std::shared_ptr<WorktreeActivity::WorktreeActivityStore> worktreeActivityStore_;
    std::shared_ptr<KavrelloWorkspacePanelModel> workspacePanelModel_;
    std::unique_ptr<CommandPalette::CommandPaletteStore> commandPaletteStore_;
    std::unique_ptr<KavrelloStore> store_;
    std::shared_ptr<KavrelloKeyBindingExecutor> keyExecutor_;
    std::shared_ptr<KavrelloKeyboardShortcutHandler> keyHandler_;
    std::shared_ptr<KavrelloKeyboardShortcutHub::Registration> keyboardRegistration_;
};

} // namespace Kavrello
