#pragma once

#include <QListView>

namespace WorkspacePanel {

// A QListView of rows of one height, one below the other, over a flat model. Each row's place is
// its index times the pitch, so nothing is laid out per row: QListView's own layout keeps a
// position for every row and redoes all of them after any insert or removal, which a tree of
// 100,000 rows feels each time a folder opens. It stays a QListView for what builds on one
// (accessibility's list of rows, persistent editors, hover).
class WorkspacePanelRowListView : public QListView {
    Q_OBJECT
public:
    WorkspacePanelRowListView(int rowPitch, QWidget* parent);

    int rowPitch() const { return rowPitch_; }

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    QSize viewportSizeHint() const override;
    // The panels take the keys and keep the selection.
    QModelIndex moveCursor(CursorAction, Qt::KeyboardModifiers) override { return {}; }
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }

private:
    int count() const;
    void rowsChanged();

    const int rowPitch_;
    QMetaObject::Connection rowsRemoved_;
};

} // namespace WorkspacePanel
