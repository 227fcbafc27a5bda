#pragma once

#include "WorkspacePanel/Stores/GitPanelStore.h"
#include "WorkspacePanel/Views/GitResourceRowView.h"
#include "WorkspacePanel/Views/WorkspacePanelTabView.h"
#include "WorkspacePanel/Views/WorkspacePanelViewContext.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace WorkspacePanel {

class GitResourceListModel;
class GitResourceListView;
class WorkspacePanelHeader;
class WorkspacePanelKeyboardFocus;

// The Source Control tab: the header, a toolbar of git actions, then for one repository its
// summary, its changed files and a commit box with Amend, or for several repositories their
// files under each repository and one commit box for the current repository, which it names.
// Arrows, Return and Space (without modifiers) drive the list's selection. Both layouts show what
// is running and what failed; a failure stays beside its repository until the next action.
class GitPanelView : public WorkspacePanelTabView {
    Q_OBJECT
public:
    GitPanelView(GitPanelStore& store, WorkspacePanelFocus focus, WorkspacePanelViewServices services, QWidget* parent = nullptr);
    ~GitPanelView() override;

    GitPanelStore& store() const { return store_; }
    GitResourceListView* list() const { return list_; }
    // The "…" button's menu of further git actions.
    QMenu* moreMenu() const { return moreMenu_; }
    bool isMultiRepositoryLayout() const;

    // A file's six actions, for the repository of its section; rolling back asks first.
    GitResourceRowView::Actions actions(const GitListRow& row);
    bool handleKeyPress(const QKeyEvent& event);

    // "Sync (pull, then push)", or "Sync — pull 3 and push 0".
    static QString syncHelpText(int ahead, int behind);
    // The branch (or detached head) of the snapshot's repository; "No repository" without one.
    static QString summaryTitle(const GitPanelState& state);
    // The repository the toolbar acts on and shows counts for.
    static const GitDomain::GitRepository* activeRepository(const GitPanelState& state);
    // The repository the several-repository commit box commits to.
    static std::optional<GitRepositoryID> commitRepository(const GitPanelState& state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void stateChanged();
    // A click on the target inside the panel.
    void tappedOn(QObject* target);
    QToolButton* toolButton(const QString& symbol, const QString& help, const QString& identifier, std::function<void()> action);
    QWidget* makeToolbar();
    QWidget* makeSingleCommitBox();
    QWidget* makeRepositoryCommitBox();
    void refreshIcons();

    GitPanelStore& store_;
    WorkspacePanelFocus focus_;
    WorkspacePanelViewServices services_;
    WorkspacePanelHeader* header_ = nullptr;
    GitResourceListModel* model_ = nullptr;
    GitResourceListView* list_ = nullptr;

    QList<QToolButton*> toolbarButtons_;
    QList<QAction*> menuActions_;
    QMenu* moreMenu_ = nullptr;
    QToolButton* syncButton_ = nullptr;
    QLabel* behindLabel_ = nullptr;
    QLabel* aheadLabel_ = nullptr;
    QWidget* summary_ = nullptr;
    QLabel* summaryTitle_ = nullptr;
    QLabel* summaryCount_ = nullptr;
    QProgressBar* busy_ = nullptr;
    QWidget* singleBox_ = nullptr;
    QCheckBox* amend_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* commit_ = nullptr;
    QWidget* repositoryBox_ = nullptr;
    QLabel* repositoryTarget_ = nullptr;
    QPlainTextEdit* repositoryMessage_ = nullptr;
    QPushButton* repositoryCommit_ = nullptr;
    QLabel* repositoryStatus_ = nullptr;
    QProgressBar* repositoryBusy_ = nullptr;
    std::optional<GitRepositoryID> repositoryBoxID_;
    std::optional<QString> shownSelection_;
    std::optional<GitRepositoryID> shownSelectionRepository_;
};

} // namespace WorkspacePanel
