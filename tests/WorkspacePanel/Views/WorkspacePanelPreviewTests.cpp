/*
 * Drives the whole preview through mouse, drag and key events and reads back what came of it: the
 * panel shown, the status line, the stores and, in the last test, the pixels. A fixture builds the
 * preview with fake timers and a recording confirmation, shows it, and finds tabs by panel and
 * tree rows by id. Input is delivered directly to the widgets, so its effects are checked on the
 * following lines without waiting for the event loop.
 */
#include "PanelViewTestSupport.h"

#include "Shell/ShellEnvironment.h"
#include "WorkspacePanel/Preview/WorkspacePanelPreview.h"
#include "WorkspacePanel/Views/FileTreeListModel.h"
#include "WorkspacePanel/Views/FileTreeListView.h"
#include "WorkspacePanel/Views/FileTreePanelView.h"
#include "WorkspacePanel/Views/GitPanelView.h"
#include "WorkspacePanel/Views/GitResourceListView.h"
#include "WorkspacePanel/Views/GitResourceRowView.h"
#include "WorkspacePanel/Views/SearchPanelSearchField.h"
#include "WorkspacePanel/Views/SearchPanelView.h"

#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace PanelTesting;
using namespace WorkspacePanel;
using Panel = WorkspacePanelPreview::Panel;

namespace {

// The services are declared before the preview because members are built in that order and the
// preview's constructor takes them.
struct Preview {
    ViewServices services;
    WorkspacePanelPreview preview;

    explicit Preview(WorkspacePanelTabBarPlacement placement = WorkspacePanelTabBarPlacement::leading)
        : preview(placement, services.services())
    {
        preview.resize(346, 560);
        preview.show();
    }
    void click(Panel panel) { QTest::mouseClick(preview.tabButton(panel), Qt::LeftButton); }
    // Valid only while the files panel is showing: with another panel selected the cast gives
    // null, and it is dereferenced unchecked.
    FileTreeListView& tree() { return *qobject_cast<FileTreePanelView*>(preview.panelView())->list(); }
    // The rectangle is in viewport coordinates, so clicks and drag events aimed at it have to go
    // to the tree's viewport, not to the tree.
    QRect treeRow(const QString& id)
    {
        const int row = static_cast<FileTreeListModel*>(tree().model())->rowOf(WorkspacePanelItemID { id });
        return tree().visualRect(tree().model()->index(row, 0));
    }
};

// The strongest difference in grey between the pixels of a column and a pixel of the panel
// beside it: how much a vertical edge drawn there stands out.
int edgeContrast(const QImage& image, int x, int top, int bottom, QPoint background)
{
    const int ground = qGray(image.pixel(background));
    int strongest = 0;
    // Both ends are included, and a single outstanding pixel decides the result: on a ground of
    // 240, a column of 238, 200 and 239 gives 40.
    for (int y = top; y <= bottom; ++y)
        strongest = std::max(strongest, std::abs(qGray(image.pixel(x, y)) - ground));
    return strongest;
}

} // namespace

TEST(WorkspacePanelPreview, TabsShowTheirPanelOnTheChosenSide)
{
    for (const auto placement : { WorkspacePanelTabBarPlacement::leading, WorkspacePanelTabBarPlacement::trailing }) {
        Preview p(placement);
        const bool leading = placement == WorkspacePanelTabBarPlacement::leading;
        EXPECT_EQ(p.preview.tabBar()->geometry().center().x() < p.preview.width() / 2, leading);
        // No tab has been clicked yet, so this also fixes the files panel as the one shown at the
        // start.
        EXPECT_NE(qobject_cast<FileTreePanelView*>(p.preview.panelView()), nullptr);
        p.click(Panel::git);
        EXPECT_EQ(p.preview.selectedPanel(), Panel::git);
        EXPECT_NE(qobject_cast<GitPanelView*>(p.preview.panelView()), nullptr);
        EXPECT_TRUE(p.preview.tabButton(Panel::git)->isChecked());
        EXPECT_FALSE(p.preview.tabButton(Panel::files)->isChecked());
        p.click(Panel::search);
        EXPECT_NE(qobject_cast<SearchPanelView*>(p.preview.panelView()), nullptr);
        EXPECT_EQ(p.preview.panelView()->findChild<SearchPanelSearchField*>()->text(), QStringLiteral("editor"));
    }
}

TEST(WorkspacePanelPreview, FileCommandsChangeTheSampleTreeAndEveryCommandIsShown)
{
    Preview p;
    EXPECT_EQ(p.preview.statusText(), QStringLiteral("No command yet"));

    // A click on a row: the command on the status line.
    QTest::mouseClick(p.tree().viewport(), Qt::LeftButton, {}, p.treeRow("Sources").center());
    EXPECT_EQ(p.preview.statusText(), QStringLiteral("selectItem(Sources)"));

    // App dragged onto Editor moves into it in the sample tree.
    std::unique_ptr<QMimeData> payload(p.tree().beginRowDrag(static_cast<FileTreeListModel*>(p.tree().model())->rowOf(WorkspacePanelItemID { "Sources/App" })));
    const QPoint over = p.treeRow("Sources/Editor").center();
    // A drop is played as Qt would deliver it: enter, then move, then drop, with the same payload
    // and position. The unique_ptr keeps the payload alive through the three events.
    QDragEnterEvent enter(over, Qt::MoveAction, payload.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(p.tree().viewport(), &enter);
    QDragMoveEvent move(over, Qt::MoveAction, payload.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(p.tree().viewport(), &move);
    QDropEvent drop(over, Qt::MoveAction, payload.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(p.tree().viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // value(0) yields an empty item when there is no root, so the size check below fails cleanly
    // instead of reading past the end. The const reference keeps that returned item alive.
    const auto& sources = p.preview.fileTreeStore().state().rootItems.value(0);
    ASSERT_EQ(sources.children.size(), 1);
    QStringList moved;
    for (const WorkspacePanelItem& child : sources.children[0].children)
        moved << child.id.rawValue;
    // The move rewrites the id along with the place: Sources/App becomes Sources/Editor/App,
    // sorted ahead of the child already there. Editor is then the one child left in Sources.
    EXPECT_EQ(moved, QStringList({ "Sources/Editor/App", "Sources/Editor/ZirkoTextEditor" }));
    EXPECT_EQ(p.preview.statusText(), QStringLiteral("moveItems([Sources/App], Sources/Editor)"));

    // A git action is only shown: the sample changes stay as they were.
    p.click(Panel::git);
    auto* git = qobject_cast<GitPanelView*>(p.preview.panelView());
    // Plain auto takes a copy, not a reference into the store, so the later comparison is with the
    // state before the keys.
    const auto before = p.preview.gitStore().state().snapshot;
    press(git->list(), Qt::Key_Down);
    press(git->list(), Qt::Key_Space);
    EXPECT_EQ(p.preview.statusText(), p.preview.commandBus().lastCommand()->description());
    EXPECT_TRUE(p.preview.statusText().startsWith(QStringLiteral("git("))) << p.preview.statusText().toStdString();
    EXPECT_EQ(p.preview.gitStore().state().snapshot, before);
}

TEST(WorkspacePanelPreview, FieldsAndBoxesStandOutInBothSchemes)
{
    Preview p;
    p.click(Panel::search);
    // This pointer and the git one below are fetched once and used in both passes of the loop, so
    // the test depends on a panel view surviving while another tab is shown.
    auto* search = qobject_cast<SearchPanelView*>(p.preview.panelView());
    p.click(Panel::git);
    auto* git = qobject_cast<GitPanelView*>(p.preview.panelView());
    for (const auto scheme : { Shell::ColorScheme::light, Shell::ColorScheme::dark }) {
        const char* name = scheme == Shell::ColorScheme::dark ? "dark" : "light";
        // Switched while shown, as when the desktop changes its preference.
        Shell::ShellEnvironment::setColorScheme(&p.preview, scheme);

        p.click(Panel::search);
        const QWidget* frame = search->searchField()->parentWidget();
        // The outline belongs to the field's parent. Its position is mapped to the preview because
        // the screenshot covers the whole preview.
        const QRect field(frame->mapTo(&p.preview, QPoint()), frame->size());
        QImage shot = p.preview.grab().toImage();
        // Four pixels left of the frame lies the bare panel, which serves as the reference for the
        // outline.
        const QPoint ground(field.left() - 4, field.center().y());
        // Checked before the contrast, since an outline could stand out well enough in a panel
        // that had kept the wrong scheme.
        EXPECT_EQ(qGray(shot.pixel(ground)) < 128, scheme == Shell::ColorScheme::dark) << name << ": the panel takes the scheme";
        // The scan stays four pixels clear of the top and bottom edges, which would otherwise be
        // measured as part of the vertical one.
        EXPECT_GT(edgeContrast(shot, field.left(), field.top() + 4, field.bottom() - 4, ground), 24) << name << ": the search input's outline";

        p.click(Panel::git);
        GitResourceListView& list = *git->list();
        const QRect cell = list.visualRect(list.model()->index(0, 0)); // the Staged group's header
        // groupCheckBox works from the cell, which is in viewport coordinates, so the box is
        // shifted by the viewport's place in the preview before its pixels are read.
        const QRect box = GitResourceRowView::groupCheckBox(cell).translated(list.viewport()->mapTo(&p.preview, QPoint()));
        // The earlier shot shows the search panel; a new one is needed after the tab switch.
        shot = p.preview.grab().toImage();
        EXPECT_GT(edgeContrast(shot, box.left(), box.top() + 3, box.bottom() - 3, QPoint(box.left() - 3, box.center().y())), 24)
            << name << ": the group's check box";
    }
}
