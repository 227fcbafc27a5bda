// The Files tab in tolva's window on a private X display, dragged through the X server: a file
// dragged out of the tree and let go where nothing takes it is dragged no more, so a text dragged
// from another window onto a folder row afterwards moves nothing.
#include "../MainWindowFixture.h"

#include "WorkspacePanel/Views/FileTreeListView.h"
#include "Kavrello/SidebarModel/KavrelloWorkspacePanelModel.h"
#include "Kavrello/Sidebar/KavrelloWorkspacePanelHost.h"
#include "Kavrello/Window/KavrelloShellView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

namespace Kavrello::Testing {

namespace {

// Another window's words: a press and a move drag them as plain text, and the drop's answer is kept.
class TextDragSource : public QWidget {
public:
    std::optional<Qt::DropAction> answer;

protected:
    void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!pressedAt_ || (event->position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance())
            return;
        pressedAt_.reset();
        auto* drag = new QDrag(this);
        auto* words = new QMimeData;
        words->setText(QStringLiteral("just words"));
        drag->setMimeData(words);
        answer = drag->exec(Qt::CopyAction | Qt::MoveAction);
    }

private:
    std::optional<QPoint> pressedAt_;
};

class FileTreeDrag : public MainWindowFixture {
protected:
    KavrelloWorkspacePanelModel& model() const { return *window->rootView().context().workspacePanelModel(); }
    KavrelloWorkspacePanelHost& host() const { return *window->rootView().shellView().rightPanel(); }
    static QModelIndex rowNamed(const WorkspacePanel::FileTreeListView& tree, const QString& name)
    {
        const QAbstractItemModel* rows = tree.model();
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QModelIndex index = rows->index(row, 0);
            if (index.data(Qt::DisplayRole).toString() == name)
                return index;
        }
        return {};
    }
    static QPoint centreOf(const WorkspacePanel::FileTreeListView& tree, const QModelIndex& row)
    {
        return tree.viewport()->mapToGlobal(tree.visualRect(row).center());
    }
    // Press at `from`, move past the drag distance, over `to` and let go there: one run of xdotool,
    // as the drag's own loop takes the events while it lasts.
    bool drag(QPoint from, QPoint to) const
    {
        const auto at = [](QPoint point) { return QStringList { QString::number(point.x()), QString::number(point.y()) }; };
        return tool(QStringList { QStringLiteral("mousemove") } + at(from) + QStringList { QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove") }
            + at(from + QPoint(0, 16)) + QStringList { QStringLiteral("mousemove") } + at(to + QPoint(0, 2)) + QStringList { QStringLiteral("mousemove") }
            + at(to) + QStringList { QStringLiteral("mouseup"), QStringLiteral("1") });
    }
};

} // namespace

TEST_F(FileTreeDrag, AFileLetGoOutsideTheTreeIsNotMovedByALaterTextDrop)
{
    const QDir home(folders->home.path());
    ASSERT_TRUE(home.mkdir(QStringLiteral("docs")));
    QFile notes(home.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly) && notes.write("keep me\n") > 0);
    notes.close();

    ASSERT_TRUE(untilWithTimers([&] { return focusedPrompt(); }));
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
    // The Files tab's chord from the terminal shows the panel on the workspace's folder.
    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("ctrl+alt+shift+e") }));
    ASSERT_TRUE(untilWithTimers([&] { return host().isVisible(); }));
    auto* tree = window->findChild<WorkspacePanel::FileTreeListView*>();
    ASSERT_NE(tree, nullptr);
    // The folder's row, opened with Right from the keyboard the chord gave the tree.
    ASSERT_TRUE(untilWithTimers([&] { return host().isFocused() && tree->model()->rowCount() > 0; }));
    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("Right") }));
    ASSERT_TRUE(untilWithTimers([&] { return tree->isVisible() && rowNamed(*tree, "notes.txt").isValid() && rowNamed(*tree, "docs").isValid(); }))
        << tree->model()->rowCount() << " " << tree->model()->index(0, 0).data(Qt::DisplayRole).toString().toStdString();

    // Out of the window, onto the bare screen where nothing takes it.
    const QPoint outside(window->screen()->geometry().right() - 8, window->screen()->geometry().bottom() - 8);
    ASSERT_FALSE(window->frameGeometry().contains(outside));
    ASSERT_TRUE(drag(centreOf(*tree, rowNamed(*tree, "notes.txt")), outside));
    EXPECT_TRUE(model().fileTreeStore().activeDraggedItemIDs().isEmpty()) << "the drag is over";

    // Words from another window dragged onto the folder row: the folder refuses them, and the
    // file stays where it was.
    TextDragSource words;
    words.resize(240, 28);
    words.move(window->frameGeometry().left() + 40, window->frameGeometry().bottom() + 40);
    words.show();
    ASSERT_TRUE(processEventsUntil([&] { return words.windowHandle() != nullptr && words.windowHandle()->isExposed(); }));
    ASSERT_TRUE(drag(words.mapToGlobal(QPoint(30, words.height() / 2)), centreOf(*tree, rowNamed(*tree, "docs"))));
    // xdotool may be done before the window has read its events (a busy machine): the drag then
    // starts, and ends, once they are handled.
    ASSERT_TRUE(processEventsUntil([&] { return words.answer.has_value(); })) << "the words were dragged";
    EXPECT_EQ(*words.answer, Qt::IgnoreAction) << "the folder refused the words";
    EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("notes.txt"))));
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("docs/notes.txt"))));
}

} // namespace Kavrello::Testing
