#pragma once

#include "WorkspacePanel/Views/WorkspacePanelViewContext.h"
#include "WorkspaceSidebar/Model/WorktreesPanelStore.h"

#include <QWidget>

class QLabel;
class QListWidget;

namespace WorkspacePanel {
class WorkspacePanelFocusRegistration;
}

namespace Kavrello {

// The Worktrees tab: one row per working tree (its branch, or "detached", over its folder), the
// store's selection highlighted. Return or a double click opens the worktree. It registers under
// its focus target like the other panels.
class WorktreesPanelView : public QWidget {
    Q_OBJECT
public:
    WorktreesPanelView(WorktreesPanelStore& store, WorkspacePanel::WorkspacePanelFocus focus,
        WorkspacePanel::WorkspacePanelViewServices services, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    WorktreesPanelStore& store_;
    QListWidget* list_;
    QLabel* empty_;
    WorkspacePanel::WorkspacePanelFocusRegistration* registration_;
    std::function<void()> onFocus_;
};

} // namespace Kavrello
