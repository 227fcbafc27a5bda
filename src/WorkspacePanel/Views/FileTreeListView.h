#pragma once

#include "WorkspacePanel/Views/WorkspacePanelRowListView.h"

#include <QPersistentModelIndex>
#include <QPoint>
#include <QTimer>

class QMimeData;

namespace WorkspacePanel {

class FileTreePanelView;
class FileTreeListModel;

// The scrolling list of the file tree ("rightPanel.files.tree"): uniform 24-point rows drawn from
// the panel's row values, clicks and keys handed to the panel, the inline editor on its row, the
// context menu, and drags of rows (the item id as plain text) onto rows, scrolling at the edges.
class FileTreeListView : public WorkspacePanelRowListView {
    Q_OBJECT
public:
    static constexpr int rowPitch = 26; // a 24-point row and 2 points between rows
    static constexpr int verticalPadding = 6;
    static constexpr int edgeScrollZone = 20;

    FileTreeListView(FileTreePanelView& panel, FileTreeListModel& model);

    // Starts a drag of the row: the row's drag action first, then the payload it carries.
    QMimeData* beginRowDrag(int row);
    // Opens or closes the inline editor to match the panel's state.
    void syncInlineEditor();
    // The row under the pointer of the drag in progress, -1 without one.
    int dropRow() const { return dropRow_.isValid() ? dropRow_.row() : -1; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void leaveDropRow();
    void edgeScroll();

    FileTreePanelView& panel_;
    FileTreeListModel& model_;
    QPersistentModelIndex pressed_;
    QPoint pressPosition_;
    bool dragging_ = false;
    QPersistentModelIndex dropRow_;
    QPersistentModelIndex editorRow_;
    QTimer edgeScrollTimer_;
    int edgeScrollStep_ = 0;
};

} // namespace WorkspacePanel
