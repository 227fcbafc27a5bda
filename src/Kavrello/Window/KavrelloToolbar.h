#pragma once

#include "Kavrello/Commands/KavrelloCommand.h"
#include "NavigationHistoryDomain/NavigationHistorySnapshot.h"
#include "ShellDomain/ShellLayoutState.h"

#include <QWidget>

#include <functional>

namespace Shell {
class ShellChromeButton;
class ShellToolbarView;
} // namespace Shell

namespace OstrelDirectUpdateUI {
class DirectUpdateToolbarButton;
}

namespace Kavrello {

// The strip across the top of a window: the sidebar toggle and the active workspace's back and
// forward on the left, the update slot, search and the workspace-panel toggle on the right, with
// the space between them moving the window. Every button sends a command; the toolbar changes
// nothing itself. It tells where its two groups end, in window coordinates, so pane headers can
// keep clear of them. Main thread only.
class KavrelloToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 34;

    explicit KavrelloToolbar(std::function<void(KavrelloCommand)> send, QWidget* parent = nullptr);

    // The state the buttons show: the panels' visibility and the active workspace's history.
    void setState(const ShellDomain::ShellLayoutState& layout, const NavigationHistoryDomain::NavigationHistorySnapshot& history);

    // The right edge of the left group and the left edge of the right group, in the window's
    // coordinates; 0 and infinity before the toolbar is laid out.
    double leftControlsMaxX() const;
    double rightControlsMinX() const;

    Shell::ShellChromeButton* sidebarButton() const { return sidebar_; }
    Shell::ShellChromeButton* backButton() const { return back_; }
    Shell::ShellChromeButton* forwardButton() const { return forward_; }
    Shell::ShellChromeButton* searchButton() const { return search_; }
    Shell::ShellChromeButton* rightPanelButton() const { return rightPanel_; }
    // Where the self-update button goes.
    QWidget* updateSlot() const { return updateSlot_; }
    OstrelDirectUpdateUI::DirectUpdateToolbarButton* updateButton() const { return updateButton_; }
    Shell::ShellToolbarView* band() const { return band_; }

Q_SIGNALS:
    void controlsExtentChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(KavrelloCommand)> send_;
    Shell::ShellToolbarView* band_;
    QWidget* leftGroup_;
    QWidget* rightGroup_;
    Shell::ShellChromeButton* sidebar_;
    Shell::ShellChromeButton* back_;
    Shell::ShellChromeButton* forward_;
    QWidget* updateSlot_;
    OstrelDirectUpdateUI::DirectUpdateToolbarButton* updateButton_;
    Shell::ShellChromeButton* search_;
    Shell::ShellChromeButton* rightPanel_;
};

} // namespace Kavrello
