#pragma once

#include "WorkspacePanel/Adapters/WorkspacePanelTabBarPlacement.h"
#include "WorkspacePanel/Stores/FileTreePanelStore.h"
#include "WorkspacePanel/Stores/GitPanelStore.h"
#include "WorkspacePanel/Stores/SearchPanelStore.h"
#include "WorkspacePanel/Views/WorkspacePanelViewContext.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace WorkspacePanel {

class FileTreePanelView;
class GitPanelView;
class SearchPanelView;

// The right panel's Files, Search and Source Control tabs over sample stores, with a tab bar on
// the chosen side and a status line naming the last command. File commands change the sample
// tree; the others are only shown.
class WorkspacePanelPreview : public QWidget {
    Q_OBJECT
public:
    enum class Panel { files, search, git };

    explicit WorkspacePanelPreview(WorkspacePanelTabBarPlacement placement, WorkspacePanelViewServices services = {}, QWidget* parent = nullptr);
    ~WorkspacePanelPreview() override;

    WorkspacePanelCommandBus& commandBus() const { return *commandBus_; }
    FileTreePanelStore& fileTreeStore() const { return *fileTreeStore_; }
    SearchPanelStore& searchStore();
    GitPanelStore& gitStore();

    Panel selectedPanel() const { return selected_; }
    void selectPanel(Panel panel);
    QToolButton* tabButton(Panel panel) const;
    QWidget* tabBar() const { return tabBar_; }
    QWidget* panelView() const;
    QString statusText() const;

protected:
    bool event(QEvent* event) override;

private:
    void showStatus();
    void refreshIcons();

    WorkspacePanelViewServices services_;
    std::shared_ptr<WorkspacePanelCommandBus> commandBus_;
    std::unique_ptr<FileTreePanelStore> fileTreeStore_;
    std::unique_ptr<SearchPanelStore> searchStore_;
    std::unique_ptr<GitPanelStore> gitStore_;
    Panel selected_ = Panel::files;
    QWidget* tabBar_ = nullptr;
    QList<QToolButton*> tabs_;
    QStackedWidget* stack_ = nullptr;
    QLabel* statusIcon_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace WorkspacePanel
