#pragma once

#include "AppMessaging/KavrelloTimerSource.h"
#include "WorkspacePanel/Views/WorkspacePanelRowListView.h"

#include <QPersistentModelIndex>

#include <memory>

namespace WorkspacePanel {

class GitPanelView;
class GitResourceListModel;
struct GitResourceRowView;

// The list of changed files ("rightPanel.sourceControl.list"): uniform 30-point lines, a click on a
// file reveals it in all changes (once a double click is ruled out), a double click opens its
// diff, its check box stages or unstages it, headers fold their group or repository, and the
// context menu offers the rest. Keys go to the panel.
class GitResourceListView : public WorkspacePanelRowListView {
    Q_OBJECT
public:
    GitResourceListView(GitPanelView& panel, GitResourceListModel& model, std::shared_ptr<AppMessaging::KavrelloTimerSource> timers);

    GitResourceRowView rowView(int row) const;
    int hoveredRow() const { return hovered_.isValid() ? hovered_.row() : -1; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setHovered(const QModelIndex& index);

    GitPanelView& panel_;
    GitResourceListModel& model_;
    std::shared_ptr<AppMessaging::KavrelloTimerSource> timers_;
    std::unique_ptr<AppMessaging::KavrelloTimer> singleClick_;
    // The release still to come is the second half of a double click that opened a diff.
    bool releaseEndsDoubleClick_ = false;
    QPersistentModelIndex hovered_;
};

} // namespace WorkspacePanel
