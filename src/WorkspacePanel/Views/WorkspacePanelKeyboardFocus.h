#pragma once

#include "AppMessaging/KavrelloTimerSource.h"
#include "WorkspacePanel/Views/WorkspacePanelViewContext.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace WorkspacePanel {

class PanelFocusReinforcer;
class WorkspacePanelFocusRegistration;

// The keyboard focus of a panel tab, alike for the Files, Search and Source Control tabs: whether
// the panel has the keyboard, its registration under the tab's focus target (a request gives the
// panel the keyboard), a click into the panel, and for a tab whose list claims the keyboard, the
// reinforcer that keeps its window from being left without a focus widget. Each tab keeps its own
// keys and says what it does when it gains the keyboard. A child of the panel. Main thread only.
class WorkspacePanelKeyboardFocus final : public QObject {
    Q_OBJECT
public:
    struct Behaviour {
        // A focus request gives the anchor (the panel's list) the keyboard, and while the panel
        // has it, the window keeps a focus widget; without, the tab places the keyboard itself.
        bool claimsAnchor = true;
        // The panel has just gained the keyboard.
        std::function<void()> onGained;
        // A focus request reached the panel, now marked as having the keyboard.
        std::function<void()> onRequested;
    };

    WorkspacePanelKeyboardFocus(QWidget* panel, QWidget* anchor, WorkspacePanelFocus focus,
        std::shared_ptr<AppMessaging::KavrelloTimerSource> timers, Behaviour behaviour);
    ~WorkspacePanelKeyboardFocus() override;

    bool hasKeyboardFocus() const { return hasKeyboardFocus_; }
    void setHasKeyboardFocus(bool focused);
    // A click into the panel: it has the keyboard, and the host is told.
    void tapped();
    // Registers again (someone may have taken the target's id since) and, while the panel has the
    // keyboard, starts the reinforcer's checks again: after each change the panel shows.
    void refresh();

private:
    WorkspacePanelFocus focus_;
    Behaviour behaviour_;
    QPointer<WorkspacePanelFocusRegistration> registration_;
    std::unique_ptr<PanelFocusReinforcer> reinforcer_;
    bool hasKeyboardFocus_ = false;
};

} // namespace WorkspacePanel
