/*
 * Places, finds and paints rows by arithmetic on one fixed pitch: a row's top is its index times
 * the pitch, less the scroll bar's value, and a point's row comes from the reverse division. The
 * scroll bar's value, in pixels, is the shared scroll state. updateGeometries sets its range from
 * the row count, so it has to run again after rows are inserted or removed. Painting then asks the
 * delegate for just the rows under the dirty area.
 */
#include "WorkspacePanel/Views/WorkspacePanelRowListView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace WorkspacePanel {

WorkspacePanelRowListView::WorkspacePanelRowListView(int rowPitch, QWidget* parent)
    : QListView(parent)
    , rowPitch_(rowPitch)
{
    setUniformItemSizes(true);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFrameShape(NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The offset arithmetic reads the bar's value as pixels; per-item scrolling would break it.
    setVerticalScrollMode(ScrollPerPixel);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
}

void WorkspacePanelRowListView::setModel(QAbstractItemModel* model)
{
    // Lets go of the former model first, so that its removals no longer reach this view and
    // setting one model twice does not connect twice.
    disconnect(rowsRemoved_);
    QListView::setModel(model);
    // The base class's virtual hook for removals runs before the rows are gone, when count() would
    // still include them; this signal comes after.
    if (model)
        rowsRemoved_ = connect(model, &QAbstractItemModel::rowsRemoved, this, &WorkspacePanelRowListView::rowsChanged);
}

int WorkspacePanelRowListView::count() const { return model() ? model()->rowCount(rootIndex()) : 0; }

int WorkspacePanelRowListView::verticalOffset() const { return verticalScrollBar()->value(); }

QRect WorkspacePanelRowListView::visualRect(const QModelIndex& index) const
{
    // The empty rectangle returned here is what makes scrollTo do nothing for an index that is not
    // a row of this list.
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || index.column() != 0)
        return {};
    // With a pitch of 22 and the bar at 100, row 10 starts at 220 - 100 = 120.
    return QRect(0, index.row() * rowPitch_ - verticalOffset(), viewport()->width(), rowPitch_);
}

QModelIndex WorkspacePanelRowListView::indexAt(const QPoint& point) const
{
    const int y = point.y() + verticalOffset();
    // A negative y is refused before the division, which rounds towards zero and would turn -5
    // into row 0.
    if (!model() || point.x() < 0 || point.x() >= viewport()->width() || y < 0)
        return {};
    const int row = y / rowPitch_;
    return row < count() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

void WorkspacePanelRowListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    QScrollBar* bar = verticalScrollBar();
    // visualRect is relative to the viewport; adding the bar's value gives the row's place in the
    // whole list.
    const int top = bar->value() + rect.top();
    const int height = viewport()->height();
    int value = bar->value();
    switch (hint) {
    case EnsureVisible:
        // Moves no further than needed, and a row taller than the viewport shows its top. With
        // pitch 22, height 100 and the bar at 0, row 5 ends at 132, so the value becomes 32.
        if (top < value || rowPitch_ > height)
            value = top;
        else if (top + rowPitch_ > value + height)
            value = top + rowPitch_ - height;
        break;
    case PositionAtTop:
        value = top;
        break;
    case PositionAtBottom:
        value = top + rowPitch_ - height;
        break;
    case PositionAtCenter:
        value = top - (height - rowPitch_) / 2;
        break;
    }
    // The bar clamps the value to its range, so rows near either end may miss the centre.
    bar->setValue(value);
}

void WorkspacePanelRowListView::doItemsLayout()
{
    // No per-row layout: the item view's own part (geometries, a repaint), not QListView's.
    QAbstractItemView::doItemsLayout();
}

void WorkspacePanelRowListView::updateGeometries()
{
    const int height = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(rowPitch_);
    bar->setPageStep(height);
    // Ten rows of 22 in a viewport of 100 scroll from 0 to 120; rows that fit give 0.
    bar->setRange(0, std::max(0, count() * rowPitch_ - height));
    // Skips QListView's version, which would set the range from its own layout.
    QAbstractItemView::updateGeometries();
}

QSize WorkspacePanelRowListView::viewportSizeHint() const { return { viewport()->width(), count() * rowPitch_ }; }

void WorkspacePanelRowListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    rowsChanged();
}

void WorkspacePanelRowListView::rowsChanged()
{
    updateGeometries();
    viewport()->update();
}

void WorkspacePanelRowListView::paintEvent(QPaintEvent* event)
{
    if (!model())
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QRect area = event->rect();
    const int offset = verticalOffset();
    // At offset 30 and pitch 22, an area from 0 to 99 covers rows 1 to 5. An empty model gives a
    // last row of -1, so nothing is painted.
    const int first = std::max(0, (area.top() + offset) / rowPitch_);
    const int last = std::min(count() - 1, (area.bottom() + offset) / rowPitch_);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = visualRect(index);
        option.index = index;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

} // namespace WorkspacePanel
