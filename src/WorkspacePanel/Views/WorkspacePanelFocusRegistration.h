#pragma once

#include "AppMessaging/KavrelloTimerSource.h"
#include "FocusManagement/FocusRegistry.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace WorkspacePanel {

// Ties a panel into its window's focus registry: registered under the panel's target id (again on
// every update), it takes the focus requests addressed to the panel, calls `onFocus` and, when it
// should claim, gives its anchor (the panel's focusable list) keyboard focus at once and twice more,
// 40 and 120 ms later, unless another widget has taken focus meanwhile. The keyboard already in the
// panel (a field the user clicked) stays there. Unregistered when it goes.
class WorkspacePanelFocusRegistration : public QObject, public FocusManagement::FocusableTarget {
    Q_OBJECT
public:
    struct Configuration {
        std::weak_ptr<FocusManagement::FocusRegistry> registry;
        std::optional<FocusManagement::FocusTargetID> targetID;
        std::function<void()> onFocus;
        bool shouldClaimFirstResponder = true;
    };
    static constexpr std::array<int, 3> claimDelays { 0, 40, 120 };

    WorkspacePanelFocusRegistration(QWidget* panel, QWidget* anchor, std::shared_ptr<AppMessaging::KavrelloTimerSource> timers);
    ~WorkspacePanelFocusRegistration() override;

    // Takes the closures; registers under the id whenever both a registry and an id are given,
    // after unregistering from a different registry or id.
    void update(Configuration configuration);
    void focus(const FocusManagement::FocusRequest& request) override;

    const std::optional<FocusManagement::FocusTargetID>& targetID() const { return targetID_; }

private:
    void unregister();
    void claimFirstResponder();

    QPointer<QWidget> panel_;
    QPointer<QWidget> anchor_;
    std::shared_ptr<AppMessaging::KavrelloTimerSource> timers_;
    std::weak_ptr<FocusManagement::FocusRegistry> registry_;
    std::optional<FocusManagement::FocusTargetID> targetID_;
    std::function<void()> onFocus_;
    bool shouldClaimFirstResponder_ = true;
    // Kept only so they fire: claims are never cancelled.
    std::vector<std::unique_ptr<AppMessaging::KavrelloTimer>> claims_;
};

// While its panel has keyboard focus, checks 50, 140, 280 and 450 ms after each update that the
// window still has a focus widget, and gives one (its central widget) to a window left without.
// Each update of an active reinforcer starts the series again.
class PanelFocusReinforcer {
public:
    static constexpr std::array<int, 4> panelDelays { 50, 140, 280, 450 };

    PanelFocusReinforcer(QWidget* view, std::shared_ptr<AppMessaging::KavrelloTimerSource> timers);

    void update(bool isActive);

private:
    QPointer<QWidget> view_;
    std::shared_ptr<AppMessaging::KavrelloTimerSource> timers_;
    std::vector<std::unique_ptr<AppMessaging::KavrelloTimer>> items_;
};

// Whether a widget of the window other than the window and its central widget holds its focus:
// someone who took focus on purpose, which a late claim must leave alone.
bool windowFocusIsHeldElsewhere(const QWidget* window);
// The window's own content: its central widget, or the window itself.
QWidget* windowContent(QWidget* window);

} // namespace WorkspacePanel
