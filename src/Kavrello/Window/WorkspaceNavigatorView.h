#pragma once

#include "Kavrello/Agents/AgentKind.h"
#include "Kavrello/Commands/KavrelloCommandActions.h"
#include "Kavrello/Sidebar/KavrelloWorkspaceTabsPanel.h"
#include "Kavrello/Window/KavrelloWorktreeComparison.h"

#include <QWidget>

#include <map>

namespace Settings {
class SettingsStore;
}

namespace Shell {
class WindowDragSurface;
}

class QScrollArea;
class QVBoxLayout;

namespace Kavrello {

class KavrelloStore;
class WorkspaceNavigatorStore;
class NavigatorHooksBannerView;

// The left panel: a strip the window is dragged by, the offers to install the hooks of Codex,
// Grok, Gemini, Cursor and Kiro (each while that agent runs without them), and the workspace tabs
// panel with each workspace's panes, their programs and agents. While shown it keeps the navigator polling. The background is a tinted
// translucent fill or an opaque one, as "tolva.sidebar.translucency" says, switched at once.
// Main thread only.
class WorkspaceNavigatorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int dragStripHeight = 34;

    // A row's Open Diff shows its folder's changes through `openWorktreeComparison`.
    WorkspaceNavigatorView(KavrelloStore& store, WorkspaceNavigatorStore& navigator, std::function<void(KavrelloCommand)> send,
        KavrelloWorktreeComparisonOpener openWorktreeComparison, Settings::SettingsStore& settings, QWidget* parent = nullptr);

    // The window's focus is on the left panel.
    void setPanelFocused(bool focused);
    bool isPanelFocused() const { return isFocused_; }
    bool isTranslucent() const;
    // The background as drawn now (tests).
    QColor backgroundColor() const;
    QWidget* codexBannerView() const;
    // The offer of Codex, Grok, Gemini, Cursor or Kiro; null for another kind.
    QWidget* bannerView(AgentKind kind) const;
    KavrelloWorkspaceTabsPanel* tabsPanel() const { return tabs_; }
    // What the tabs panel is given now, from the stores.
    KavrelloWorkspaceTabsPanel::Inputs tabsInputs() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshTabs();

    KavrelloStore& store_;
    WorkspaceNavigatorStore& navigator_;
    std::function<void(KavrelloCommand)> send_;
    KavrelloWorktreeComparisonOpener openWorktreeComparison_;
    Settings::SettingsStore& settings_;
    Shell::WindowDragSurface* dragStrip_;
    QScrollArea* scroll_;
    std::map<AgentKind, NavigatorHooksBannerView*> banners_;
    KavrelloWorkspaceTabsPanel* tabs_;
    bool isFocused_ = false;
};

} // namespace Kavrello
