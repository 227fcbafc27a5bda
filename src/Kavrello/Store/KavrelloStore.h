#pragma once

#include "AppMessagingDomain/AppCommandHandlingResult.h"
#include "FocusManagement/FocusRegistry.h"
#include "Kavrello/Commands/KavrelloCommand.h"
#include "Kavrello/Focus/KavrelloFocusCoordinator.h"
#include "Kavrello/Focus/KavrelloFocusStore.h"
#include "Kavrello/Focus/KavrelloInternalEventBus.h"
#include "Kavrello/Workspace/KavrelloWorkspaceStore.h"
#include "Terminal/TerminalProcesses.h"

#include <QObject>

#include <memory>
#include <optional>

namespace Kavrello {

// A window's application store: it owns the window's internal event bus, its terminals, its
// workspace store and its focus store, and carries out every window command. Main thread only.
class KavrelloStore : public QObject {
    Q_OBJECT
public:
    struct PendingTerminalClose {
        QString processName;
        bool operator==(const PendingTerminalClose&) const = default;
    };

    struct Dependencies {
        QUrl cwdURL;
        std::shared_ptr<KavrelloFocusCoordinator> focusCoordinator;
        std::shared_ptr<FocusManagement::FocusRegistry> focusRegistry;
        bool restoresSession = false;
        QUuid sessionID;
        Terminal::LoginShell shell;
        std::shared_ptr<KavrelloTimerSource> timers;
        KavrelloSessionPersistence::Options persistence;
        std::function<bool()> isControlHeld;
    };

    explicit KavrelloStore(Dependencies dependencies, QObject* parent = nullptr);
    ~KavrelloStore() override;

    const std::shared_ptr<KavrelloInternalEventBus>& internalEventBus() const { return internalEventBus_; }
    KavrelloWorkspaceStore& workspaceStore() const { return *workspaceStore_; }
    KavrelloFocusStore& focusStore() const { return *focusStore_; }
    Terminal::TerminalProcesses& terminalProcesses() const { return *terminalProcesses_; }

    bool isShortcutsCheatSheetPresented() const { return isShortcutsCheatSheetPresented_; }
    void setShortcutsCheatSheetPresented(bool presented);
    const std::optional<PendingTerminalClose>& pendingTerminalClose() const { return pendingTerminalClose_; }
    // Events the store's own subscription has handled (diagnostics and tests).
    int handledEventCount() const { return handledEventCount_; }

    // The window's command dispatcher: unhandled only for the right panel's two commands.
    AppMessagingDomain::AppCommandHandlingResult perform(const KavrelloCommand& command);

    // Closing the focused pane asks first while a program runs in it.
    void closeFocusedTerminal();
    void confirmPendingTerminalClose();
    void cancelPendingTerminalClose();

    // The one sequence that gives a pane the keyboard.
    void requestTerminalFocus(const TerminalDomain::TerminalPaneID& pane);
    void openTerminal(const QUrl& folder);
    // Whether a target can take focus now.
    bool isFocusTargetAvailable(const KavrelloFocusTarget& target) const;

    // Quitting: the window's state of this moment goes to its session file before any shell ends.
    void prepareForTermination();

    // The title a pane shows for a terminal title: from the first letter, mark or digit on,
    // trimmed, at most 80 characters; none when empty or "Claude Code".
    static std::optional<QString> paneTitle(const QString& terminalTitle);
    // "vertical:A,B|C": the split's axis, its leading panes and its trailing panes.
    static QString splitRatioKey(TerminalDomain::TerminalSplitAxis axis, const TerminalDomain::TerminalLayoutNode& leading,
        const TerminalDomain::TerminalLayoutNode& trailing);
    // The innermost split on the path to the pane that a resize in that direction moves.
    static std::optional<QString> splitRatioKey(const TerminalDomain::TerminalPaneID& pane, KavrelloResizeDirection direction,
        const TerminalDomain::TerminalLayoutNode& node);
    // One single-quoted shell word: nothing in it is expanded or run.
    static QString shellQuoted(const QString& text);
    // An agent session id typed into a shell: letters, digits, "-", "_", "." and at most 128.
    static bool isSafeSessionID(const QString& id);
    // "cd '<folder>' && <command>", or none when the command line is empty.
    static std::optional<QString> resumeText(const QString& folder, const QString& commandLine);

Q_SIGNALS:
    void shortcutsCheatSheetPresentedChanged();
    void pendingTerminalCloseChanged();

private:
    void handleEvent(const KavrelloInternalEvent& event);
    void focusFallBack();
    void reconcileFocus();
    void applyFocusAfterLayoutChange();
    void navigate(const NavigationHistoryDomain::NavigationHistoryCommand& command);
    void applyShellCommand(const ShellDomain::ShellLayoutCommand& command);
    std::optional<TerminalDomain::TerminalPaneID> focusedPane() const;
    void setPendingTerminalClose(const std::optional<PendingTerminalClose>& pending);

    bool isQuitting_ = false;
    std::shared_ptr<KavrelloInternalEventBus> internalEventBus_;
    std::unique_ptr<Terminal::TerminalProcesses> terminalProcesses_;
    KavrelloInternalEventBus::Stream subscription_;
    std::unique_ptr<KavrelloWorkspaceStore> workspaceStore_;
    std::shared_ptr<KavrelloFocusCoordinator> focusCoordinator_;
    std::unique_ptr<KavrelloFocusStore> focusStore_;
    bool isShortcutsCheatSheetPresented_ = false;
    std::optional<PendingTerminalClose> pendingTerminalClose_;
    int handledEventCount_ = 0;
};

} // namespace Kavrello
