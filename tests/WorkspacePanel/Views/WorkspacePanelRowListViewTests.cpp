/*
 * Tests a list view whose rows share one fixed height, so that a row's place is its index times
 * the pitch, less the scroll position. The fixture joins a string model, a delegate that records
 * what it is asked to paint, and the view under test. The first test changes the rows and reads
 * the geometry at once; the second scrolls, then lets events run until a paint arrives and
 * compares the painted rows with the arithmetic.
 */
#include "WorkspacePanel/Views/WorkspacePanelRowListView.h"

#include "../../EventLoopTestSupport.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>

#include <gtest/gtest.h>

#include <set>

using namespace WorkspacePanel;

namespace {

constexpr int pitch = 20;

// Remembers the rows it was asked to draw, and where.
class RecordingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter*, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painted.insert(index.row());
        // With offset 1007, row 50 belongs at 50 * 20 - 1007 = -7, partly above the viewport. The
        // offset must be set by the test to match the scroll bar.
        if (option.rect.height() != pitch || option.rect.top() != index.row() * pitch - offset)
            misplaced.insert(index.row());
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override { return new QLineEdit(parent); }

    // Mutable because paint() is const.
    mutable std::set<int> painted;
    mutable std::set<int> misplaced;
    int offset = 0;
};

struct RowList {
    explicit RowList(int rows)
        : view(pitch, nullptr)
    {
        QStringList names;
        for (int i = 0; i < rows; ++i)
            names << QStringLiteral("row %1").arg(i);
        model.setStringList(names);
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.resize(200, 300);
        view.show();
    }
    int maximum() const { return view.verticalScrollBar()->maximum(); }
    int viewportHeight() const { return view.viewport()->height(); }

    // The view is declared last so that it is destroyed first: it points to the model and the
    // delegate but does not own them.
    QStringListModel model;
    RecordingDelegate delegate;
    WorkspacePanelRowListView view;
};

} // namespace

TEST(WorkspacePanelRowListView, RowsSitAtTheirIndexThroughInsertsAndRemovals)
{
    RowList list(100);
    EXPECT_EQ(list.maximum(), 100 * pitch - list.viewportHeight());
    EXPECT_EQ(list.view.indexAt(QPoint(5, 2 * pitch + 5)).row(), 2);

    // An editor on row 10; five rows arrive above it. No layout pass runs in between: the scroll
    // range and the editor follow at once.
    const QModelIndex edited = list.model.index(10);
    list.view.openPersistentEditor(edited);
    // Found by type in the viewport, where the view puts its editors; the delegate creates no
    // other line edit.
    auto* editor = list.view.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    list.model.insertRows(0, 5);
    EXPECT_EQ(list.maximum(), 105 * pitch - list.viewportHeight());
    EXPECT_EQ(list.view.visualRect(list.model.index(15)), QRect(0, 15 * pitch, list.view.viewport()->width(), pitch));
    EXPECT_EQ(editor->geometry().top(), 15 * pitch);

    // Rows removed shrink the range; a point below the last row holds none.
    list.model.removeRows(3, 100);
    // Of 105 rows, 3 to 102 go, leaving the first three and the last two. Their 100 pixels fit the
    // viewport, hence a scroll maximum of 0.
    EXPECT_EQ(list.model.rowCount(), 5);
    EXPECT_EQ(list.maximum(), 0);
    EXPECT_EQ(list.view.indexAt(QPoint(5, 4 * pitch + 1)).row(), 4);
    EXPECT_FALSE(list.view.indexAt(QPoint(5, 5 * pitch + 1)).isValid());
    EXPECT_FALSE(list.view.indexAt(QPoint(-1, 5)).isValid());
}

TEST(WorkspacePanelRowListView, ScrollsToARowAndPaintsOnlyTheRowsInView)
{
    RowList list(1000);
    const int height = list.viewportHeight();
    struct Case {
        QAbstractItemView::ScrollHint hint;
        int row;
        // Where the row's top lands in the viewport.
        int top;
    };
    // The order matters, as each case starts from the scroll position the one before left. With a
    // height of 300, centring row 500 puts it at 140 and row 501 at 160; row 200 then lies above
    // the view and comes to the top edge, and row 999 lies below and comes to the bottom edge.
    const Case cases[] = {
        { QAbstractItemView::PositionAtTop, 500, 0 },
        { QAbstractItemView::PositionAtBottom, 500, height - pitch },
        { QAbstractItemView::PositionAtCenter, 500, (height - pitch) / 2 },
        { QAbstractItemView::EnsureVisible, 501, (height - pitch) / 2 + pitch }, // already in view: no scroll
        { QAbstractItemView::EnsureVisible, 200, 0 },
        { QAbstractItemView::EnsureVisible, 999, height - pitch },
    };
    for (const Case& c : cases) {
        list.view.scrollTo(list.model.index(c.row), c.hint);
        EXPECT_EQ(list.view.visualRect(list.model.index(c.row)).top(), c.top) << c.row << " " << int(c.hint);
    }

    list.view.verticalScrollBar()->setValue(50 * pitch + 7);
    list.delegate.offset = 50 * pitch + 7;
    // Forgets earlier paints, so that the wait below ends on a new one.
    list.delegate.painted.clear();
    list.view.viewport()->update();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !list.delegate.painted.empty(); }));
    std::set<int> expected;
    // The last row is the one holding the viewport's bottom pixel: for a height of 300, (1007 +
    // 299) / 20 = 65, so rows 50 to 65 are expected, the partly visible ones included.
    for (int row = 50; row <= (50 * pitch + 7 + height - 1) / pitch; ++row)
        expected.insert(row);
    EXPECT_EQ(list.delegate.painted, expected);
    EXPECT_TRUE(list.delegate.misplaced.empty());
    // Point 13 plus the scroll of 1007 is 1020, the very first pixel of row 51.
    EXPECT_EQ(list.view.indexAt(QPoint(5, pitch - 7)).row(), 51);
}
