#pragma once

#include "Kavrello/Worktrees/BranchNodeRow.h"
#include "Kavrello/Worktrees/WorktreesPanelStore.h"
#include "WorkspacePanel/Views/WorkspacePanelViewContext.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QAbstractListModel;
class QLabel;
class QLineEdit;
class QListView;
class QPropertyAnimation;
class QToolButton;

namespace WorkspacePanel {
class WorkspacePanelFocusRegistration;
}

namespace Kavrello {

class BrailleSpinner;

// The worktrees tab: a search header over the list of branch rows (or a loading or empty
// message). Clicks and keys go to the store; a new selection is centred in the list. The list
// is the panel's focus widget, registered under the panel's focus target. It rebuilds when it
// comes on screen and refreshes whenever its window is activated.
class WorktreesPanelView : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerHeight = 34;
    static constexpr int scrollAnimationMilliseconds = 150;

    WorktreesPanelView(WorktreesPanelStore& store, WorkspacePanel::WorkspacePanelFocus focus, WorkspacePanel::WorkspacePanelViewServices services,
        QWidget* parent = nullptr);
    ~WorktreesPanelView() override;

    QListView* list() const { return list_; }
    QLineEdit* searchField() const { return search_; }
    QToolButton* clearButton() const { return clear_; }
    BrailleSpinner* spinner() const { return spinner_; }
    QLabel* messageTitle() const { return messageTitle_; }
    QLabel* messageHint() const { return messageHint_; }
    // The row as the list draws the node at `index` of the store's shown rows.
    BranchNodeRow row(qsizetype index) const;
    int rowHeight(qsizetype index, int width) const;
    // A press in the list at a viewport point, as a click does it.
    void clickAt(const QPoint& viewportPoint);
    // The key handling of the list: arrows, Return and keypad Enter without Shift, Ctrl, Alt or
    // Meta; true when taken.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void reloadRows();
    void updateMessage();
    void scrollToSelection();
    int hoveredRow() const { return hoveredRow_; }

    WorktreesPanelStore& store_;
    std::function<void()> onFocus_;
    QLineEdit* search_;
    BrailleSpinner* spinner_;
    QToolButton* clear_;
    QListView* list_;
    QAbstractListModel* model_;
    QWidget* message_;
    QLabel* messageTitle_;
    QLabel* messageHint_;
    QPropertyAnimation* scrollAnimation_;
    WorkspacePanel::WorkspacePanelFocusRegistration* registration_;
    QPointer<QWidget> observedWindow_;
    int hoveredRow_ = -1;
    mutable QHash<QString, QString> normalizedFolders_;
    QList<BranchNodeVM> builtNodes_;
    bool hasAppeared_ = false;
};

} // namespace Kavrello
