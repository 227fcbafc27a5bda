#pragma once

#include "FocusManagement/FocusRegistry.h"
#include "Kavrello/Workspace/KavrelloWorkspaceArea.h"
#include "WorkspacePanel/Views/WorkspacePanelViewContext.h"
#include "WorkspacePanelDomain/WorkspacePanelTab.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QAbstractButton;

namespace Kavrello {

class KavrelloDiagnostics;
class KavrelloWorkspacePanelModel;

// The window's right-hand panel: a 34-point tab bar (four icon buttons, or a menu of the four
// tabs when the panel is too narrow for them) over the selected tab's panel, and a line on the
// leading edge that widens to the focus colour while the panel has keyboard focus. It keeps the
// model's roots in step with the shown workspace's panes, and turns tab and focus changes into
// focus requests for the selected panel. Its state is the model's. Main thread only.
class KavrelloWorkspacePanelHost : public QWidget {
    Q_OBJECT
public:
    static constexpr int tabBarHeight = 34;
    // Four 26-point buttons, three 4-point gaps and the 8-point leading padding.
    static constexpr int minimumTabRowWidth = 4 * 26 + 3 * 4 + 8;

    struct Inputs {
        std::shared_ptr<KavrelloWorkspacePanelModel> model;
        std::weak_ptr<FocusManagement::FocusRegistry> focusRegistry;
        WorkspacePanel::WorkspacePanelViewServices services;
        KavrelloDiagnostics* diagnostics = nullptr;
        // A hosted panel took keyboard focus.
        std::function<void()> onFocus;
        // After a tab pick: the window applies its current focus again.
        std::function<void()> onReconcileFocus;
    };

    explicit KavrelloWorkspacePanelHost(Inputs inputs, QWidget* parent = nullptr);
    ~KavrelloWorkspacePanelHost() override;

    static FocusManagement::FocusTargetID focusTargetID(WorkspacePanelDomain::WorkspacePanelTab tab);
    static QString helpText(WorkspacePanelDomain::WorkspacePanelTab tab);

    // The shown workspace; a change of its terminal layout asks the model for new roots.
    void setWorkspaceArea(const std::optional<KavrelloWorkspaceArea>& area);
    void setFocused(bool focused);
    bool isFocused() const { return isFocused_; }

    QAbstractButton* tabButton(WorkspacePanelDomain::WorkspacePanelTab tab) const;
    QComboBox* tabMenu() const { return menu_; }
    bool showsTabMenu() const;
    // The selected tab's panel.
    QWidget* panelView() const { return panel_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickTab(WorkspacePanelDomain::WorkspacePanelTab tab);
    void showSelectedTab();
    void refreshTabChooser();
    void requestPanelFocus();
    void updateSourceControlShown();

    Inputs inputs_;
    std::optional<KavrelloWorkspaceArea> area_;
    bool isFocused_ = false;
    bool hasAppeared_ = false;
    QWidget* tabBar_;
    QList<QAbstractButton*> buttons_;
    QComboBox* menu_;
    QPointer<QWidget> panel_;
    std::optional<WorkspacePanelDomain::WorkspacePanelTab> shownTab_;
};

} // namespace Kavrello
