/*
 * Lists the store's worktrees and keeps the list and the store in step. Picking a row calls the
 * store's select; its stateChanged signal comes back into refresh, which rebuilds the rows and
 * takes the highlighted one from the store. The label stands in for the list while there are no
 * worktrees.
 */
#include "WorkspaceSidebar/Views/WorktreesPanelView.h"

#include "WorkspacePanel/Views/WorkspacePanelFocusRegistration.h"
#include "WorkspacePanel/Views/WorkspacePanelTheme.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace Kavrello {

WorktreesPanelView::WorktreesPanelView(WorktreesPanelStore& store, WorkspacePanel::WorkspacePanelFocus focus,
    WorkspacePanel::WorkspacePanelViewServices services, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , onFocus_(focus.onFocus)
{
    setObjectName(QStringLiteral("rightPanel.worktrees"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);
    empty_ = new QLabel(QStringLiteral("No worktrees"), this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setFont(WorkspacePanel::WorkspacePanelTheme::font(12));
    list_ = new QListWidget(this);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setAttribute(Qt::WA_MacShowFocusRect, false);
    list_->installEventFilter(this);
    column->addWidget(empty_);
    column->addWidget(list_, 1);
    WorkspacePanel::WorkspacePanelTheme::followColorScheme(this);

    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list has no current item, which is no choice to pass on.
        if (row >= 0)
            store_.select(row);
    });
    connect(list_, &QListWidget::itemActivated, this, [this] { store_.activateSelection(); });
    connect(&store_, &WorktreesPanelStore::stateChanged, this, &WorktreesPanelView::refresh);

    registration_ = new WorkspacePanel::WorkspacePanelFocusRegistration(list_, services.timers);
    registration_->setParent(this);
    registration_->update({ focus.registry, focus.targetID, focus.onFocus });
    // The signal only tells of later changes, so the rows the store already holds are filled in
    // here.
    refresh();
}

void WorktreesPanelView::refresh()
{
    const QList<GitDomain::GitWorktreeListing>& worktrees = store_.worktrees();
    // Without this, clear() and setCurrentRow() would emit currentRowChanged and write a selection
    // back to the store in mid-rebuild.
    const QSignalBlocker blocker(list_);
    list_->clear();
    for (const GitDomain::GitWorktreeListing& worktree : worktrees) {
        // A branch name wins even for a bare worktree; isBare only matters without one.
        const QString name = worktree.branch.value_or(worktree.isBare ? QStringLiteral("bare") : QStringLiteral("detached"));
        auto* item = new QListWidgetItem(name + u'\n' + QDir::toNativeSeparators(worktree.path.toLocalFile()), list_);
        item->setToolTip(worktree.path.toLocalFile());
    }
    if (const auto selected = store_.selectedIndex())
        list_->setCurrentRow(int(*selected));
    empty_->setVisible(worktrees.isEmpty());
    list_->setVisible(!worktrees.isEmpty());
}

bool WorktreesPanelView::eventFilter(QObject* watched, QEvent* event)
{
    // The list's own focus-in (a click) counts as the panel taking focus.
    if (watched == list_ && event->type() == QEvent::FocusIn && onFocus_)
        onFocus_();
    // The focus-in is only observed: the base class's answer lets the list handle it as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace Kavrello
