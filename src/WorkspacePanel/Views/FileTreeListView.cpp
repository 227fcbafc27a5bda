/*
 * Turns mouse, key and drag events on the tree into calls on the panel's row actions, and paints
 * rows through a delegate that asks the panel for a fresh row value each time. The view does its
 * own press, click and drag tracking instead of using the base class's mouse handling. Pressed,
 * drop and editor rows are kept as persistent indexes, because an action can change the store and
 * with it the model's rows in the middle of a gesture. A drag runs from mouseMoveEvent through
 * startDrag, while the drag and drop handlers preview and perform the move.
 */
#include "WorkspacePanel/Views/FileTreeListView.h"

#include "WorkspacePanel/Views/FileTreeInlineEditor.h"
#include "WorkspacePanel/Views/FileTreeListModel.h"
#include "WorkspacePanel/Views/FileTreePanelView.h"
#include "WorkspacePanel/Views/WorkspacePanelTheme.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace WorkspacePanel {

namespace {

// Draws each row from the panel's row value and puts the name editor on the editing row.
class FileTreeItemDelegate final : public QStyledItemDelegate {
public:
    FileTreeItemDelegate(FileTreePanelView& panel, QObject* parent)
        : QStyledItemDelegate(parent)
        , panel_(panel)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        panel_.row(index.row()).paint(*painter, rowRect(option.rect), option.widget);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return { 0, FileTreeListView::rowPitch }; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The editor writes straight to the store: each change of text updates the draft there,
        // and commit and cancel are store calls too. Qt's own commit path through setModelData is
        // therefore left empty.
        auto* editor = new FileTreeInlineEditor(parent);
        FileTreePanelStore& store = panel_.store();
        editor->onDraftChange = [&store](const QString& text) { store.updateInlineEditName(text); };
        editor->onCommitDraft = [&store] { store.commitInlineEdit(); };
        editor->onCancelDraft = [&store] { store.cancelInlineEdit(); };
        editor->showName(index.data(Qt::DisplayRole).toString());
        const auto& edit = store.state().inlineEdit;
        // True only when renaming something that is not a folder; a new item or a folder gets
        // false.
        editor->setSelectsBaseName(edit && edit->mode.as<WorkspacePanelDomain::WorkspacePanelInlineEditMode::Rename>() != nullptr
            && !panel_.row(index.row()).visibleItem.item().isFolder());
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<FileTreeInlineEditor*>(editor)->showName(index.data(Qt::DisplayRole).toString());
    }
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        editor->setGeometry(panel_.row(index.row()).editorRect(rowRect(option.rect)));
    }

protected:
    // The editor handles its own keys, and losing focus neither commits nor cancels.
    bool eventFilter(QObject*, QEvent*) override { return false; }

private:
    static QRect rowRect(const QRect& cell)
    {
        // Centres the row in its cell: (26 - 24) / 2 leaves 1 point above and 1 below. Painting
        // and editor placement both use this rectangle, so the editor lines up with the drawn row.
        return QRect(cell.left(), cell.top() + (FileTreeListView::rowPitch - FileTreeItemRow::height) / 2, cell.width(), FileTreeItemRow::height);
    }

    FileTreePanelView& panel_;
};

} // namespace

FileTreeListView::FileTreeListView(FileTreePanelView& panel, FileTreeListModel& model)
    : WorkspacePanelRowListView(rowPitch, &panel)
    , panel_(panel)
    , model_(model)
{
    setObjectName(QStringLiteral("rightPanel.files.tree"));
    setAccessibleName(objectName());
    setModel(&model);
    // setItemDelegate does not take ownership, so the view is made the delegate's parent to have
    // it deleted.
    setItemDelegate(new FileTreeItemDelegate(panel, this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragEnabled(true);
    setViewportMargins(0, verticalPadding, 0, verticalPadding);
    setAutoFillBackground(false);
    edgeScrollTimer_.setInterval(40);
    connect(&edgeScrollTimer_, &QTimer::timeout, this, &FileTreeListView::edgeScroll);
}

QMimeData* FileTreeListView::beginRowDrag(int row)
{
    // Copied, because onBeginDrag calls into the store and the model's rows may be replaced before
    // the id is read below.
    const WorkspacePanelVisibleItem item = model_.row(row);
    panel_.actions(item).onBeginDrag();
    auto* payload = new QMimeData;
    payload->setText(item.id().rawValue);
    return payload;
}

void FileTreeListView::startDrag(Qt::DropActions)
{
    if (!pressed_.isValid())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(beginRowDrag(pressed_.row()));
    // Cleared before exec, which runs its own event loop until the drag ends; the press is used up
    // and cannot turn into a click or a second drag.
    pressed_ = QPersistentModelIndex();
    // The view may be destroyed while exec is running, so members are touched afterwards only if
    // this pointer still holds.
    const QPointer<FileTreeListView> self(this);
    drag->exec(Qt::MoveAction);
    // Dropped on a row, outside the tree or nowhere: a later plain-text drop must move nothing.
    if (self)
        panel_.store().endDrag();
}

// Needs the model to hold the store's current rows, so the panel updates the model first. When the
// edited item has no row, the target is invalid: the open editor is closed and none replaces it.
void FileTreeListView::syncInlineEditor()
{
    const auto& edit = panel_.store().state().inlineEdit;
    const int row = edit ? model_.rowOf(edit->itemID, editorRow_.isValid() ? editorRow_.row() : 0) : -1;
    const QModelIndex target = row >= 0 ? model_.index(row) : QModelIndex();
    if (editorRow_.isValid() && editorRow_ != target)
        closePersistentEditor(editorRow_);
    // The second test reopens the editor when the row is the same but the view no longer has an
    // editor on it. When one is open there it is left alone, which keeps its cursor and text
    // selection while the draft changes.
    if (target.isValid() && (editorRow_ != target || !isPersistentEditorOpen(target)))
        openPersistentEditor(target);
    editorRow_ = target;
}

void FileTreeListView::keyPressEvent(QKeyEvent* event)
{
    // An ignored key event travels on to the parent widget, so keys the panel does not want are
    // still available outside the list.
    if (panel_.handleKeyPress(*event))
        event->accept();
    else
        event->ignore();
}

void FileTreeListView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    // Said explicitly because setFocus sends no focus-in event when the list already has the
    // focus.
    panel_.setHasKeyboardFocus(true);
    pressed_ = indexAt(event->position().toPoint());
    pressPosition_ = event->position().toPoint();
    dragging_ = false;
    // Only a left press may become a click or a drag; any other button forgets the row.
    if (event->button() != Qt::LeftButton)
        pressed_ = QPersistentModelIndex();
    event->accept();
}

void FileTreeListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Each click of a double click is a click of its own.
    mousePressEvent(event);
}

void FileTreeListView::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is the sum of both axes: with a drag distance of 10, moving 6 across and 4 down
    // starts the drag. The dragging_ flag lets one press start at most one drag.
    if (pressed_.isValid() && (event->buttons() & Qt::LeftButton) && !dragging_
        && (event->position().toPoint() - pressPosition_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        startDrag(Qt::MoveAction);
    }
    event->accept();
}

void FileTreeListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex released = indexAt(event->position().toPoint());
    const bool click = event->button() == Qt::LeftButton && !dragging_;
    // Taken out before any action runs, so the gesture is over even if an action leads back into
    // this view.
    const QPersistentModelIndex pressed = std::exchange(pressed_, QPersistentModelIndex());
    dragging_ = false;
    event->accept();
    if (!click)
        return;
    // Press and release must meet on the same row: pressing row 3 and releasing on row 4 does
    // nothing. A press that holds no row goes to the panel's tapped() instead, wherever the
    // release lands.
    if (pressed.isValid() && released == pressed) {
        // The actions hold their own copies of the id and the row, so onActivate still fits if
        // onSelect makes the model replace its rows.
        const FileTreeItemRow::Actions actions = panel_.actions(model_.row(released.row()));
        actions.onSelect();
        actions.onActivate();
    } else if (!pressed.isValid()) {
        panel_.tapped();
    }
}

void FileTreeListView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    const FileTreeItemRow row = panel_.row(index.row());
    const FileTreeItemRow::Actions actions = panel_.actions(row.visibleItem);
    // The menu acts on the row under the pointer, so that row is the one shown selected; a row
    // already in a selection of several keeps that selection.
    if (!panel_.store().selectedIDs().contains(row.visibleItem.id()))
        actions.onSelect();
    QMenu* menu = row.contextMenu(actions, this);
    // popup returns at once, so the menu has to outlive this call and deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void FileTreeListView::focusInEvent(QFocusEvent* event)
{
    WorkspacePanelRowListView::focusInEvent(event);
    panel_.setHasKeyboardFocus(true);
}

void FileTreeListView::focusOutEvent(QFocusEvent* event)
{
    WorkspacePanelRowListView::focusOutEvent(event);
    panel_.setHasKeyboardFocus(false);
}

void FileTreeListView::dragEnterEvent(QDragEnterEvent* event)
{
    // Any plain text reaches the rows; the store's dragged set decides what a drop moves.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileTreeListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    const QPoint position = event->position().toPoint();
    const QModelIndex over = indexAt(position);
    // The old row is left before the new one is entered; the other way round, clearing the old
    // preview would come after the new one was set.
    if (over != dropRow_)
        leaveDropRow();
    if (over.isValid()) {
        const FileTreeItemDropDelegate target = FileTreeItemDropDelegate::of(panel_.actions(model_.row(over.row())));
        // The row may have moved under the pointer with a scroll: find it again after the call.
        if (dropRow_ == over) {
            target.dropUpdated();
        } else {
            target.dropEntered();
            dropRow_ = indexAt(position);
        }
    }
    const int y = position.y();
    // Half a row per tick, 13 up or down. In a viewport 300 high, y from 0 to 19 scrolls up, 20 to
    // 280 stands still and 281 onward scrolls down. The timer keeps going while the pointer rests
    // in the zone, and it is not restarted when active, since frequent moves would keep putting
    // off the tick.
    edgeScrollStep_ = y < edgeScrollZone ? -rowPitch / 2 : y > viewport()->height() - edgeScrollZone ? rowPitch / 2 : 0;
    if (edgeScrollStep_ != 0 && !edgeScrollTimer_.isActive())
        edgeScrollTimer_.start();
    else if (edgeScrollStep_ == 0)
        edgeScrollTimer_.stop();
    // Accepted even where there is no row, so the drag can go on through gaps and edges; dropEvent
    // refuses a drop without a row.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void FileTreeListView::edgeScroll()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + edgeScrollStep_);
    // setValue clamps to the bar's range, so reaching either end shows as equality. A list too
    // short to scroll stops at the first tick.
    if (bar->value() == bar->minimum() || bar->value() == bar->maximum())
        edgeScrollTimer_.stop();
}

void FileTreeListView::leaveDropRow()
{
    // Emptied before dropExited runs, because clearing the preview changes the store, which can
    // call back into this view. A row that has since gone from the model leaves an invalid index
    // and no call is made.
    const QPersistentModelIndex left = std::exchange(dropRow_, QPersistentModelIndex());
    if (left.isValid())
        FileTreeItemDropDelegate::of(panel_.actions(model_.row(left.row()))).dropExited();
}

void FileTreeListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    edgeScrollTimer_.stop();
    leaveDropRow();
    event->accept();
}

void FileTreeListView::dropEvent(QDropEvent* event)
{
    edgeScrollTimer_.stop();
    const QModelIndex onto = indexAt(event->position().toPoint());
    // Only forgotten, without dropExited, so the preview is not cancelled ahead of performDrop.
    dropRow_ = QPersistentModelIndex();
    if (!onto.isValid() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    if (FileTreeItemDropDelegate::of(panel_.actions(model_.row(onto.row()))).performDrop()) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace WorkspacePanel
