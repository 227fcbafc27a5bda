#pragma once

#include "Kavrello/Commands/KavrelloCommandActions.h"
#include "Kavrello/Automation/KavrelloLayoutFrames.h"
#include "Kavrello/Window/KavrelloRootObservedToken.h"
#include "Kavrello/Window/KavrelloWorktreeComparison.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

namespace Kavrello {

class KavrelloClaudePluginBanner;
class KavrelloAccessibilityStatusOverlay;
class KavrelloMainContent;
class KavrelloRootContext;
class KavrelloShellSplit;
class KavrelloToolbar;
class KavrelloWorkspaceSwitcherOverlay;
class KavrelloWorkspacePanelHost;
class KavrelloWorkspaceRail;
class WorkspaceNavigatorView;

// A window's layout and wiring: the toolbar across the top, then the three columns (the left
// panel's full form or rail, the main content, the right panel), and the workspace switcher over
// them while it is open. It registers the store's command
// handler on the window's bus, turns changes of the window's layout state into focus and
// session-save work through one observed token, closes the window when the store asks, and hands
// focus back to the focused target when the window is activated again. The Claude Code plug-in's
// capsule floats over it, centred below the top. Main thread only.
class KavrelloShellView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* alwaysCompactKey = "tolva.sidebar.alwaysCompact";
    static constexpr const char* editorThemeKey = "tolva.editor.theme";
    static constexpr const char* lineLayoutModeKey = "tolva.editor.lineLayoutMode";

    explicit KavrelloShellView(KavrelloRootContext& context, QWidget* parent = nullptr);
    ~KavrelloShellView() override;

    KavrelloToolbar* toolbar() const { return toolbar_; }
    KavrelloShellSplit* split() const { return split_; }
    KavrelloMainContent* mainContent() const { return mainContent_; }
    QWidget* leftPanel() const { return leftFull_; }
    // The navigator in the left panel; none in a window without a real navigator.
    WorkspaceNavigatorView* workspaceNavigatorView() const { return navigatorView_; }
    QWidget* leftRail() const { return leftRail_; }
    // The workspace rail inside the compact column.
    KavrelloWorkspaceRail* workspaceRail() const { return railView_; }
    KavrelloWorkspacePanelHost* rightPanel() const { return right_; }
    // Shown, centred over the window, while the workspace switcher is open.
    KavrelloWorkspaceSwitcherOverlay* workspaceSwitcher() const { return switcher_; }
    KavrelloClaudePluginBanner* claudePluginBanner() const { return claudePluginBanner_; }
    // The status views interface tests read; on their launches only.
    KavrelloAccessibilityStatusOverlay* accessibilityStatus() const { return accessibilityStatus_; }

    // The window's send function, as its menus hold it.
    const KavrelloCommandActions& commandActions() const { return actions_; }
    bool didRegisterCommandHandler() const { return didRegisterCommandHandler_; }
    const std::optional<KavrelloRootObservedToken>& lastObservedToken() const { return lastObservedToken_; }
    // Measured in automation launches only.
    const KavrelloLayoutFrames& layoutFrames() const { return layoutFrames_; }
    KavrelloRootObservedToken currentToken() const;

    // Set-up each time the view is shown.
    void appear();

Q_SIGNALS:
    // The token changed and its reaction ran.
    void tokenReacted(const KavrelloRootObservedToken::Reaction& reaction);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hostWorkspaceNavigator();
    // The root context's worktree comparison on the window's bus, for the views that offer it.
    KavrelloWorktreeComparisonOpener worktreeComparisonOpener() const;
    void registerCommandHandler();
    void observeToken();
    void refreshToolbar();
    void refreshSplit();
    void refreshSwitcher();
    void refreshRail();
    // The right panel follows the active workspace and the window's focus.
    void refreshRightPanel();
    void followCloseRequest();
    void reconcileKeyFocus();
    void measureLayoutFrames();

    KavrelloRootContext& context_;
    KavrelloCommandActions actions_;
    KavrelloToolbar* toolbar_;
    QWidget* leftFull_;
    WorkspaceNavigatorView* navigatorView_ = nullptr;
    QWidget* leftRail_;
    KavrelloWorkspaceRail* railView_;
    KavrelloMainContent* mainContent_;
    KavrelloWorkspacePanelHost* right_;
    KavrelloShellSplit* split_;
    KavrelloWorkspaceSwitcherOverlay* switcher_;
    KavrelloClaudePluginBanner* claudePluginBanner_;
    KavrelloAccessibilityStatusOverlay* accessibilityStatus_ = nullptr;
    bool didRegisterCommandHandler_ = false;
    std::optional<KavrelloRootObservedToken> lastObservedToken_;
    std::optional<QUuid> lastCloseRequestID_;
    KavrelloLayoutFrames layoutFrames_;
    QPointer<QWidget> observedWindow_;
};

} // namespace Kavrello
