/*
 * Turns mouse, key and focus events on the list of changed files into calls on the panel and its
 * store. Painting builds a GitResourceRowView for each line from the model's row and the store's
 * state, and hit testing takes its rectangles from the same type, so what is drawn and what reacts
 * stay together. A press just takes focus and the release acts. On a file's content the release
 * starts a timer, which a double click stops before it opens the diff.
 */
#include "WorkspacePanel/Views/GitResourceListView.h"

#include "WorkspacePanel/Views/GitPanelView.h"
#include "WorkspacePanel/Views/GitResourceListModel.h"
#include "WorkspacePanel/Views/GitResourceRowView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

#include <utility>

namespace WorkspacePanel {

namespace {

// Keeps no row data: each paint asks the list for a freshly built view, so a repaint is enough to
// show a changed selection, hover or fold.
class GitResourceDelegate final : public QStyledItemDelegate {
public:
    GitResourceDelegate(const GitResourceListView& list, QObject* parent)
        : QStyledItemDelegate(parent)
        , list_(list)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        list_.rowView(index.row()).paint(*painter, option.rect, option.widget);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return { 0, GitResourceRowView::height }; }

private:
    const GitResourceListView& list_;
};

} // namespace

// timers_ is declared before singleClick_, so the source is already in place when makeTimer()
// runs; the two members must keep that order.
GitResourceListView::GitResourceListView(GitPanelView& panel, GitResourceListModel& model, std::shared_ptr<AppMessaging::KavrelloTimerSource> timers)
    : WorkspacePanelRowListView(GitResourceRowView::height, &panel)
    , panel_(panel)
    , model_(model)
    , timers_(std::move(timers))
    , singleClick_(timers_->makeTimer())
{
    setObjectName(QStringLiteral("rightPanel.sourceControl.list"));
    setAccessibleName(objectName());
    setModel(&model);
    setItemDelegate(new GitResourceDelegate(*this, this));
}

// Needs a valid row number. The row is copied into the view but section is a borrowed pointer, so
// a view is built for one use and not stored.
GitResourceRowView GitResourceListView::rowView(int index) const
{
    const GitListRow& row = model_.row(index);
    const GitPanelState& state = panel_.store().state();
    GitResourceRowView view { row, model_.isSelected(row), hovered_.isValid() && hovered_.row() == index };
    // Folding is looked up by group alone, so with several repositories a collapsed group shows as
    // collapsed under each of them.
    if (row.kind == GitListRow::Kind::group)
        view.isCollapsed = state.collapsedGroups.contains(row.group);
    if (row.kind == GitListRow::Kind::repository && row.repositoryID) {
        view.isCollapsed = state.collapsedRepositoryIDs.contains(*row.repositoryID);
        view.isSelectedRepository = state.selectedRepositoryID == row.repositoryID;
        view.section = panel_.store().section(*row.repositoryID);
        if (state.failure && state.failure->repositoryID == row.repositoryID)
            view.failure = state.failure->summary();
    }
    return view;
}

void GitResourceListView::keyPressEvent(QKeyEvent* event)
{
    // The base class's key handling is never called. An ignored event goes on to the parent
    // widget.
    if (panel_.handleKeyPress(*event))
        event->accept();
    else
        event->ignore();
}

void GitResourceListView::mousePressEvent(QMouseEvent* event)
{
    // A new press clears the mark, so a double click whose release never arrived cannot swallow
    // the next click.
    releaseEndsDoubleClick_ = false;
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void GitResourceListView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Not a click of its own: a reveal after it would take the diff's place.
    if (std::exchange(releaseEndsDoubleClick_, false))
        return;
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    const QRect cell = visualRect(index);
    // A copy, so the row stays intact even if a store call below makes the model rebuild its rows.
    const GitListRow row = model_.row(index.row());
    GitPanelStore& store = panel_.store();
    switch (row.kind) {
    case GitListRow::Kind::repository:
        store.toggleRepositoryCollapsed(*row.repositoryID);
        store.selectRepository(*row.repositoryID);
        return;
    case GitListRow::Kind::group:
        // The box is tested first because it lies inside the range that folds. With the cell at x
        // = 0 the chevron starts at 12 and the box covers 34 to 47: a click at 40 on the box
        // stages or unstages, one at 60 folds, one at 5 does nothing.
        if (GitResourceRowView::groupCheckBox(cell).contains(position)) {
            // The box always shows off: turning it on takes the whole group.
            if (row.mode == GitSectionMode::unstage)
                store.unstageResources(row.resources, row.repositoryID);
            else
                store.stageResources(row.resources, row.repositoryID);
        } else if (position.x() >= GitResourceRowView::groupChevron(cell).left()) {
            store.toggleGroupCollapsed(row.group);
        }
        return;
    case GitListRow::Kind::resource: {
        const GitResourceRowView::Actions actions = panel_.actions(row);
        if (GitResourceRowView::checkBox(cell).contains(position)) {
            if (row.mode == GitSectionMode::unstage)
                actions.onUnstage();
            else
                actions.onStage();
            return;
        }
        if (!GitResourceRowView::background(cell).contains(position))
            return;
        // A single click waits until it cannot be the first half of a double click.
        singleClick_->start(QApplication::doubleClickInterval(), [onReveal = actions.onReveal] { onReveal(); });
        return;
    }
    }
}

void GitResourceListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    const GitListRow row = model_.row(index.row());
    const QRect cell = visualRect(index);
    if (row.kind != GitListRow::Kind::resource || GitResourceRowView::checkBox(cell).contains(position)
        || !GitResourceRowView::background(cell).contains(position)) {
        // Headers and boxes take each click of a double click as a click.
        mouseReleaseEvent(event);
        return;
    }
    // The first release started this timer; left running, it would reveal the file after the diff
    // opened. The mark keeps the release still to come from starting it again.
    singleClick_->stop();
    releaseEndsDoubleClick_ = true;
    panel_.actions(row).onOpen();
}

void GitResourceListView::setHovered(const QModelIndex& index)
{
    // Moves within one row stop here, so the viewport is repainted just when the hovered row
    // changes.
    if (hovered_ == index)
        return;
    hovered_ = index;
    viewport()->update();
}

void GitResourceListView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    setHovered(index.isValid() && model_.row(index.row()).kind == GitListRow::Kind::resource ? index : QModelIndex());
    event->accept();
}

void GitResourceListView::leaveEvent(QEvent* event)
{
    setHovered({});
    WorkspacePanelRowListView::leaveEvent(event);
}

void GitResourceListView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || model_.row(index.row()).kind != GitListRow::Kind::resource)
        return;
    const GitResourceRowView view = rowView(index.row());
    // popup() returns at once, so the menu deletes itself on closing; the list is its parent and
    // frees it if it goes first.
    QMenu* menu = view.contextMenu(panel_.actions(view.row), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void GitResourceListView::focusInEvent(QFocusEvent* event)
{
    WorkspacePanelRowListView::focusInEvent(event);
    panel_.setHasKeyboardFocus(true);
}

void GitResourceListView::focusOutEvent(QFocusEvent* event)
{
    WorkspacePanelRowListView::focusOutEvent(event);
    panel_.setHasKeyboardFocus(false);
}

} // namespace WorkspacePanel
