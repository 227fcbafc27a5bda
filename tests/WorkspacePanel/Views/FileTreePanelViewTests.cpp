/*
 * Drives a file tree panel with key presses, mouse clicks, menu entries and drag events, then
 * checks the state its store ends in and the commands that come out on a recording bus. A fixture
 * ties the recorder, the store, the test services and the shown view together, and a small tree
 * with known rows is its default content. Taking the recording empties it, so a test takes it once
 * to drop what the setup sent and again to read what one action sent. One test puts a real
 * directory behind the bus, so that a drop can be followed down to the files.
 */
#include "PanelViewTestSupport.h"

#include "WorkspacePanel/Adapters/WorkspacePanelMultiRootFileSystemAdapter.h"
#include "WorkspacePanel/Views/FileTreeInlineEditor.h"
#include "WorkspacePanel/Views/FileTreeItemRow.h"
#include "WorkspacePanel/Views/FileTreeListModel.h"
#include "WorkspacePanel/Views/FileTreeListView.h"
#include "WorkspacePanel/Views/FileTreePanelView.h"
#include "WorkspacePanel/Views/WorkspacePanelHeader.h"

#include <QToolButton>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace PanelTesting;
using namespace WorkspacePanel;
using C = WorkspacePanelCommand;
using WorkspacePanelDomain::WorkspacePanelFolderLoadState;
using WorkspacePanelDomain::WorkspacePanelItemKind;

namespace {

WorkspacePanelItemID itemID(const QString& raw) { return WorkspacePanelItemID { raw }; }

// The name is the part of the id after its last slash: "r/src" gives "src". A root such as "r" has
// no slash, so lastIndexOf gives -1, mid(0) takes the whole id and the name is "r". Folders count
// as loaded unless the caller says otherwise, so an empty child list then means an empty folder,
// not one still to be read.
WorkspacePanelItem folder(const QString& id, QList<WorkspacePanelItem> children,
    WorkspacePanelFolderLoadState load = WorkspacePanelFolderLoadState::loaded)
{
    return WorkspacePanelItem { itemID(id), id.mid(id.lastIndexOf(u'/') + 1), WorkspacePanelItemKind::folder, std::move(children), std::nullopt, load };
}

// No kind is passed, so it is the item type's default kind that makes this a file. The name is cut
// from the id as for a folder.
WorkspacePanelItem file(const QString& id) { return WorkspacePanelItem { itemID(id), id.mid(id.lastIndexOf(u'/') + 1) }; }

// r/ { src/ { a.txt, b.txt }, lazy/ (never loaded), notes.md }, with r and src open.
WorkspacePanelState sampleTree()
{
    WorkspacePanelState state;
    // With r and src open the rows read r 0, r/lazy 1, r/src 2, a.txt 3, b.txt 4, notes.md 5. The
    // key tests depend on this order: from a.txt, Up lands on src and Down on b.txt.
    state.rootItems = { folder("r",
        { folder("r/lazy", {}, WorkspacePanelFolderLoadState::notLoaded), folder("r/src", { file("r/src/a.txt"), file("r/src/b.txt") }),
            file("r/notes.md") }) };
    state.expandedIDs = { itemID("r"), itemID("r/src") };
    return state;
}

// The order of the members matters. They are built from top to bottom, so the bus exists before
// the store that sends on it, and the store and services before the view that is given them;
// destruction runs the other way and takes the view down first. The focus callback captures this,
// so a fixture has to stay where it was built.
struct TreeView {
    RecordingBus recording;
    FileTreePanelStore store;
    ViewServices services;
    int focused = 0;
    FileTreePanelView view;

    explicit TreeView(WorkspacePanelState state = sampleTree())
        : store(std::move(state), recording.bus)
        , view(store, { {}, {}, [this] { ++focused; } }, services.services())
    {
        // A set size and a shown view give the rows real rectangles, which the mouse and drag
        // events aim at.
        view.resize(300, 400);
        view.show();
    }
    FileTreeListView& list() { return *view.list(); }
    // The cast is unchecked, so the list's model has to be a FileTreeListModel itself and not a
    // proxy around one. The result is a position among the visible rows and goes stale when a
    // folder above opens or closes, so tests ask again by id.
    int rowOf(const QString& id) { return static_cast<FileTreeListModel*>(list().model())->rowOf(itemID(id)); }
    QRect rowRect(const QString& id) { return list().visualRect(list().model()->index(rowOf(id), 0)); }
    // An empty string means that nothing is selected.
    QString selected() const
    {
        const auto id = store.state().selection.primaryID();
        return id ? id->rawValue : QString();
    }
};

} // namespace

TEST(FileTreePanelView, KeysReachTheStoreWithoutModifiersOnly)
{
    // handled is what the press reports back, and sent is the complete list of commands, so an
    // empty list asserts silence. Escape shows why both are needed: the list takes it yet sends
    // nothing, whereas a letter is not taken at all.
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* selectedBefore;
        bool handled;
        const char* selectedAfter;
        std::vector<WorkspacePanelCommand> sent;
    };
    const Case cases[] = {
        { "down", Qt::Key_Down, Qt::NoModifier, "r/src/a.txt", true, "r/src/b.txt", { C::SelectItem { itemID("r/src/b.txt") } } },
        { "up", Qt::Key_Up, Qt::NoModifier, "r/src/a.txt", true, "r/src", { C::SelectItem { itemID("r/src") } } },
        { "shift down", Qt::Key_Down, Qt::ShiftModifier, "r/src/a.txt", false, "r/src/a.txt", {} },
        { "ctrl up", Qt::Key_Up, Qt::ControlModifier, "r/src/a.txt", false, "r/src/a.txt", {} },
        { "keypad down", Qt::Key_Down, Qt::KeypadModifier, "r/src/a.txt", true, "r/src/b.txt", { C::SelectItem { itemID("r/src/b.txt") } } },
        { "escape", Qt::Key_Escape, Qt::NoModifier, "r/src/a.txt", true, "r/src/a.txt", {} },
        { "return on a file", Qt::Key_Return, Qt::NoModifier, "r/src/a.txt", true, "r/src/a.txt", { C::OpenItem { itemID("r/src/a.txt") } } },
        { "right on a folder never loaded", Qt::Key_Right, Qt::NoModifier, "r/lazy", true, "r/lazy", { C::LoadChildren { itemID("r/lazy") } } },
        { "a letter", Qt::Key_A, Qt::NoModifier, "r/src/a.txt", false, "r/src/a.txt", {} },
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps one key's effect out of the next. Selecting the
        // starting row can send a command of its own, so the recording is emptied before the key
        // is pressed.
        TreeView t;
        t.store.selectItem(itemID(c.selectedBefore));
        t.recording.take();
        EXPECT_EQ(press(&t.list(), c.key, c.modifiers), c.handled) << c.name;
        EXPECT_EQ(t.selected(), QString::fromLatin1(c.selectedAfter)) << c.name;
        EXPECT_EQ(t.recording.take(), c.sent) << c.name;
    }

    // Left closes the open folder it is on.
    TreeView t;
    t.store.selectItem(itemID("r/src"));
    EXPECT_TRUE(press(&t.list(), Qt::Key_Left));
    EXPECT_FALSE(t.store.state().expandedIDs.contains(itemID("r/src")));
}

// Deleting goes through the confirmation service, which records a request together with its
// callback. The test plays the user by calling onConfirm itself, so it can look at the bus between
// the question and the answer.
TEST(FileTreePanelView, DeletingAsksFirstAndTakesWhatWasAskedAbout)
{
    TreeView t;
    WorkspacePanelState state = t.store.state();
    // Two rows are selected by writing an edited copy of the whole state back, since selectItem
    // takes a single id.
    state.selection.selectedIDs = { itemID("r/src/a.txt"), itemID("r/src/b.txt") };
    t.store.setState(state);

    // The Delete key: the whole selection, once confirmed.
    EXPECT_TRUE(press(&t.list(), Qt::Key_Backspace));
    ASSERT_EQ(t.services.confirmation->asked.size(), 1u);
    EXPECT_EQ(t.services.confirmation->asked[0].request.title, QStringLiteral("Delete 2 items?"));
    EXPECT_EQ(t.services.confirmation->asked[0].request.detail, QStringLiteral("This can\u2019t be undone."));
    EXPECT_TRUE(t.recording.take().empty()) << "nothing goes before the user confirms";
    t.services.confirmation->asked[0].onConfirm();
    EXPECT_EQ(t.recording.take(), (std::vector<WorkspacePanelCommand> { C::DeleteItems { { itemID("r/src/a.txt"), itemID("r/src/b.txt") } } }));

    // The context menu: that row's item only, whatever else is selected.
    const int row = t.rowOf("r/notes.md");
    std::unique_ptr<QMenu> menu(t.view.row(row).contextMenu(t.view.actions(t.view.row(row).visibleItem), nullptr));
    entry(*menu, "Delete")->trigger();
    ASSERT_EQ(t.services.confirmation->asked.size(), 2u);
    // asked keeps the earlier requests, so this one is at index 1. A single item is named in the
    // title with its kind, while several are given as a count.
    EXPECT_EQ(t.services.confirmation->asked[1].request.title, QStringLiteral("Delete file \u201cnotes.md\u201d?"));
    t.services.confirmation->asked[1].onConfirm();
    EXPECT_EQ(t.recording.take(), std::vector<WorkspacePanelCommand> { C::DeleteItems { { itemID("r/notes.md") } } });
}

TEST(FileTreePanelView, ContextMenusFollowTheItemsKind)
{
    TreeView t;
    // Builds the menu of the row with this id. The local row is gone when the lambda returns and
    // the menu is used afterwards, so its entries have to carry the item themselves. The caller
    // owns the menu; in a call such as entry(*menuOf(id), text)->trigger() it lives to the end of
    // that statement, long enough for the action to run.
    const auto menuOf = [&](const QString& id) {
        const FileTreeItemRow row = t.view.row(t.rowOf(id));
        return std::unique_ptr<QMenu>(row.contextMenu(t.view.actions(row.visibleItem), nullptr));
    };
    // The two lists differ by "Open in Terminal" alone, which a folder has and a file lacks. They
    // are compared whole, so the order of the entries counts too.
    EXPECT_EQ(entries(*menuOf("r/src")), QStringList({ "New File", "New Folder", "-", "Rename", "Delete", "-", "Reveal in File Manager",
                                              "Open in Terminal", "Copy Path" }));
    EXPECT_EQ(entries(*menuOf("r/notes.md")),
        QStringList({ "New File", "New Folder", "-", "Rename", "Delete", "-", "Reveal in File Manager", "Copy Path" }));

    // "New File" on a file creates beside it; the others name the row's item.
    entry(*menuOf("r/src/a.txt"), "New File")->trigger();
    ASSERT_TRUE(t.store.state().inlineEdit);
    EXPECT_EQ(t.store.state().inlineEdit->mode.createParent()->rawValue, QStringLiteral("r/src"));
    // Ends the edit that "New File" opened and empties the recording, so the list below holds the
    // commands of the next three entries alone, in the order they were triggered.
    t.store.cancelInlineEdit();
    t.recording.take();
    entry(*menuOf("r/src"), "Open in Terminal")->trigger();
    entry(*menuOf("r/notes.md"), "Reveal in File Manager")->trigger();
    entry(*menuOf("r/notes.md"), "Copy Path")->trigger();
    EXPECT_EQ(t.recording.take(), (std::vector<WorkspacePanelCommand> { C::OpenItemInTerminal { itemID("r/src") },
                                      C::RevealItem { itemID("r/notes.md") }, C::CopyPath { itemID("r/notes.md") } }));
}

TEST(FileTreePanelView, ClicksSelectThenActivateAndFocusTheList)
{
    TreeView t;
    // Focusing the list with nothing selected selects its first row.
    QTest::mouseClick(t.list().viewport(), Qt::LeftButton, {}, QPoint(10, 390));
    EXPECT_EQ(t.selected(), QStringLiteral("r"));
    EXPECT_EQ(t.focused, 1) << "a click on the list's empty space is a tap";
    // The first click may have sent the selection of r. Dropping it leaves the exact comparison
    // below to the second click.
    t.recording.take();
    QTest::mouseClick(t.list().viewport(), Qt::LeftButton, {}, t.rowRect("r/src/b.txt").center() + QPoint(80, 0));
    // The order is part of the check: the row is selected first and opened second.
    EXPECT_EQ(t.recording.take(), (std::vector<WorkspacePanelCommand> { C::SelectItem { itemID("r/src/b.txt") }, C::OpenItem { itemID("r/src/b.txt") } }));
    EXPECT_EQ(t.focused, 2);
    EXPECT_TRUE(t.view.hasKeyboardFocus());
    // A click on a closed folder opens it and asks for its children.
    QTest::mouseClick(t.list().viewport(), Qt::LeftButton, {}, t.rowRect("r/lazy").center());
    EXPECT_TRUE(t.store.state().expandedIDs.contains(itemID("r/lazy")));
    // Looks at the last command alone, as a selection may go out ahead of the load.
    EXPECT_EQ(t.recording.take().back(), C::LoadChildren { itemID("r/lazy") });
    // Header buttons with nothing selected create in the first root.
    WorkspacePanelState none = t.store.state();
    // With no selection to take a parent from, the new file goes to r, the first root. The rest of
    // the state is copied, so the open folders stay as they are.
    none.selection = {};
    t.store.setState(none);
    QTest::mouseClick(t.view.header()->newFileButton(), Qt::LeftButton);
    ASSERT_TRUE(t.store.state().inlineEdit);
    EXPECT_EQ(t.store.state().inlineEdit->mode.createParent()->rawValue, QStringLiteral("r"));
}

// The edit itself lives in the store as inlineEdit, and the field in the list is its view.
// Beginning a rename makes the field appear, typing goes back to the store as draftName, and a
// commit or a cancel empties inlineEdit.
TEST(FileTreePanelView, TheInlineEditorLivesOnItsRowThroughChanges)
{
    TreeView t;
    t.store.beginRename(itemID("r/src/a.txt"));
    auto* editor = t.list().findChild<FileTreeInlineEditor*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("a.txt"));
    EXPECT_TRUE(t.list().visualRect(t.list().model()->index(t.rowOf("r/src/a.txt"), 0)).intersects(editor->geometry()));
    // Focus arrives through the event loop, so events have to be processed until it does.
    EXPECT_TRUE(Testing::processEventsUntil([&] { return editor->hasFocus(); })) << "the field takes focus a moment after it appears";

    // Typing changes the draft, and the editor (and its caret) survive the changes it makes.
    QTest::keyClicks(editor, "bc");
    // Compared with the editor's own text and not a fixed string, because where the typed letters
    // land depends on the caret and selection the field starts with.
    EXPECT_EQ(t.store.state().inlineEdit->draftName, editor->text());
    // The same pointer means the same widget. A field rebuilt on each draft change would lose its
    // caret while the user types.
    EXPECT_EQ(t.list().findChild<FileTreeInlineEditor*>(), editor);
    // Arrow keys and Return reaching the list are not the list's while the edit is open.
    EXPECT_FALSE(press(&t.list(), Qt::Key_Down));
    // Tab commits like Return.
    t.recording.take();
    // Copied before Tab, because the commit ends the edit and the editor may be gone when the
    // command is compared.
    const QString typed = editor->text();
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(t.recording.take(), (std::vector<WorkspacePanelCommand> { C::RenameItem { itemID("r/src/a.txt"), typed } }));
    EXPECT_FALSE(t.store.state().inlineEdit);

    // Escape from the list cancels.
    t.store.beginNewFolder(itemID("r"));
    // Escape is still taken by the list while an edit is open, although Down was turned away
    // above.
    EXPECT_TRUE(press(&t.list(), Qt::Key_Escape));
    EXPECT_FALSE(t.store.state().inlineEdit);
}

TEST(FileTreePanelView, RowsChangeByDifferenceKeepingTheScrollPosition)
{
    // 200 files under one open folder, scrolled half way down.
    QList<WorkspacePanelItem> many;
    // Numbers are padded to three digits, r/f000 to r/f199, so the names also sort in the order
    // they are made.
    for (int i = 0; i < 200; ++i)
        many << file(QStringLiteral("r/f%1").arg(i, 3, 10, QLatin1Char('0')));
    WorkspacePanelState state;
    state.rootItems = { folder("r", many), folder("z", {}, WorkspacePanelFolderLoadState::notLoaded) };
    state.expandedIDs = { itemID("r") };
    TreeView t(state);
    int resets = 0;
    QObject::connect(t.list().model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    t.list().verticalScrollBar()->setValue(2000);
    // The scroll bar clamps a value to its range, so the position is read back and not assumed to
    // be 2000. It has to be above 0, or a view that jumped to the top would go unnoticed.
    const int scrolled = t.list().verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    // A folder below opens and gets children; the rows above stay, and so does the view.
    t.store.toggleExpansion(itemID("z"));
    t.store.setLoadedChildren({ file("z/x"), file("z/y") }, itemID("z"));
    // One row for r, 200 for its files, one for z and two for its children make 204, which puts y
    // in the last row, 203.
    EXPECT_EQ(t.list().model()->rowCount(), 204);
    EXPECT_EQ(t.list().verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(t.list().model()->index(203, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("rightPanel.files.item.y"));
    EXPECT_EQ(t.list().model()->index(203, 0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("notSelected"));
}

// Opening or closing a folder reaches the list as its own rows put in or taken out right below
// it, whichever row is selected, and the list then reads as the store's rows, row for row.
TEST(FileTreePanelView, AFolderOpenedOrClosedInsertsOrRemovesOnlyItsRows)
{
    WorkspacePanelState state;
    QList<WorkspacePanelItem> folders;
    // Three folders of 30 files. The middle one starts closed between two open ones, so its rows
    // have to go in ahead of d2 and not at the end.
    for (int f = 0; f < 3; ++f) {
        QList<WorkspacePanelItem> files;
        for (int i = 0; i < 30; ++i)
            files << file(QStringLiteral("r/d%1/f%2").arg(f).arg(i, 2, 10, QLatin1Char('0')));
        folders << folder(QStringLiteral("r/d%1").arg(f), files);
    }
    state.rootItems = { folder("r", folders) };
    state.expandedIDs = { itemID("r"), itemID("r/d0"), itemID("r/d2") };
    TreeView t(state);
    // This is the last row, 63. Changes higher up shift it, and closing d2 hides it, so the steps
    // below also run with a selection that moves or is out of sight.
    t.store.selectItem(itemID("r/d2/f29"));
    QAbstractItemModel& model = *t.list().model();
    // Each signal becomes one string: "+33-62" for rows 33 to 62 put in, "-2-31" for rows 2 to 31
    // taken out, both ends included. Comparing the whole list checks the kind, the place and the
    // number of changes at once, and a reset cannot pass for an insertion.
    QStringList changes;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        changes << QStringLiteral("+%1-%2").arg(first).arg(last);
    });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) {
        changes << QStringLiteral("-%1-%2").arg(first).arg(last);
    });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { changes << "reset"; });
    // Reads the rows through the model, as a view would, while stored asks the store afresh. A
    // signal with the right range over the wrong content shows up as a difference between the two.
    const auto shown = [&] {
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row)
            rows << model.index(row, 0).data(Qt::AccessibleTextRole).toString();
        return rows;
    };
    const auto stored = [&] {
        QStringList rows;
        for (const WorkspacePanelVisibleItem& row : t.store.visibleRows()->toList())
            rows << FileTreeItemRow { row }.accessibilityIdentifier();
        return rows;
    };
    // Each step starts from the rows the one before it left. Opening d1 at row 32 fills 33 to 62
    // and moves d2 to 63. Closing d0 takes out 2 to 31 and brings d2 back to 33, so closing d2
    // removes 34 to 63. Opening d0 again moves d1 from 2 to 32, and its files leave from 33 to 62.
    struct Step {
        const char* folder;
        const char* change;
    };
    // r is row 0, d0 row 1 (30 rows below it), d1 row 32, d2 row 33.
    for (const Step& step : { Step { "r/d1", "+33-62" }, Step { "r/d0", "-2-31" }, Step { "r/d2", "-34-63" }, Step { "r/d0", "+2-31" },
             Step { "r/d1", "-33-62" } }) {
        changes.clear();
        t.store.toggleExpansion(itemID(step.folder));
        EXPECT_EQ(changes, QStringList { step.change }) << step.folder;
        ASSERT_EQ(shown(), stored()) << step.folder;
    }
    // What remains is r, the three folders and the 30 files of d0.
    EXPECT_EQ(model.rowCount(), 1 + 3 + 30);
    // The rows of folders opened and closed over and over stay in a few stretches.
    EXPECT_LE(t.store.visibleRows()->pieceCount(), 3);
}

TEST(FileTreePanelView, ARowDroppedOnAFolderMovesOnDisk)
{
    // The directory is deleted with this object. Declared first, it outlasts the adapter and the
    // view that work on it.
    QTemporaryDir disk;
    QDir(disk.path()).mkpath("work/docs");
    QFile(disk.path() + "/work/a.txt").open(QIODevice::WriteOnly);
    const auto adapter = std::make_shared<const WorkspacePanelMultiRootFileSystemAdapter>(
        WorkspacePanelMultiRootFileSystemAdapter::local({ QUrl::fromLocalFile(disk.path() + "/work") }));
    const WorkspacePanelItemID root = adapter->rootIDs().value(0);
    WorkspacePanelState state;
    state.rootItems = adapter->loadTree({ root });
    // The root has to be open for a.txt and docs to have rows to drag from and drop on.
    state.expandedIDs = { root };
    TreeView t(state);
    // What the window's panel model does with a move: the adapter, then the tree from disk again.
    t.recording.onSend = [&](const WorkspacePanelCommand& command) {
        if (const auto* move = command.as<C::MoveItems>()) {
            // ASSERT_TRUE leaves this lambda and not the test: a failed move skips the reload, and
            // the checks on disk further down then fail too.
            ASSERT_TRUE(adapter->move(move->items, move->destination).has_value());
            t.store.setRootItems(adapter->loadTree(t.store.state().expandedIDs));
        }
    };
    const QString a = root.rawValue + "/a.txt";
    const QString docs = root.rawValue + "/docs";
    // The unique_ptr keeps the payload alive for all three events, which hold a plain pointer to
    // it.
    std::unique_ptr<QMimeData> payload(t.list().beginRowDrag(t.rowOf(a)));
    EXPECT_EQ(payload->text(), a);
    QWidget* viewport = t.list().viewport();
    const QPoint over = t.rowRect(docs).center();
    // The events go straight to the viewport in the order of a real drag: enter, move, drop. The
    // preview has to be checked before the drop, which clears it.
    QDragEnterEvent enter(over, Qt::MoveAction, payload.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(over, Qt::MoveAction, payload.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    ASSERT_TRUE(t.store.state().dropPreview);
    EXPECT_TRUE(t.store.state().dropPreview->isValid);
    EXPECT_EQ(t.view.row(t.rowOf(docs)).dropLabelText(), QStringLiteral("Move here"));
    QDropEvent drop(over, Qt::MoveAction, payload.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Both places are checked, so a copy would not pass for a move.
    EXPECT_TRUE(QFile::exists(disk.path() + "/work/docs/a.txt"));
    EXPECT_FALSE(QFile::exists(disk.path() + "/work/a.txt"));
    EXPECT_FALSE(t.store.state().dropPreview);
}

TEST(FileTreePanelView, ADropOnAFileIsRefusedWithARedDashedBorder)
{
    TreeView t;
    std::unique_ptr<QMimeData> payload(t.list().beginRowDrag(t.rowOf("r/src/a.txt")));
    const QRect target = t.rowRect("r/notes.md");
    QDragEnterEvent enter(target.center(), Qt::MoveAction, payload.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(t.list().viewport(), &enter);
    QDragMoveEvent move(target.center(), Qt::MoveAction, payload.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(t.list().viewport(), &move);
    // A refused target still has a preview, marked as not valid. The border has to be sampled
    // while it stands, before the leave event clears it.
    ASSERT_TRUE(t.store.state().dropPreview);
    EXPECT_FALSE(t.store.state().dropPreview->isValid);

    // Along the row's top edge the border alternates red and the background.
    const QImage shot = t.list().viewport()->grab().toImage();
    // A row is height tall within a slot of rowPitch, so half the difference is the gap above it
    // and y falls on its top edge. A pitch of 26 and a height of 24, for example, would put it 1
    // below the slot's top.
    const int y = target.top() + (FileTreeListView::rowPitch - FileTreeItemRow::height) / 2;
    int red = 0, plain = 0;
    // Twelve pixels at either end are left out to stay off the corners. A pixel counts as red when
    // its red is more than 60 above both green and blue: (220, 60, 60) does, a grey (200, 200,
    // 200) does not.
    for (int x = target.left() + 12; x < target.right() - 12; ++x) {
        const QColor pixel = shot.pixelColor(x, y);
        if (pixel.red() > pixel.green() + 60 && pixel.red() > pixel.blue() + 60)
            ++red;
        else
            ++plain;
    }
    // A solid border would leave plain near 0 and a missing one would leave red at 0, so both
    // counts have to pass 20.
    EXPECT_GT(red, 20) << "a red border";
    EXPECT_GT(plain, 20) << "with gaps: dashed";

    // Leaving the row clears its preview; dropping anyway moves nothing.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(t.list().viewport(), &leave);
    EXPECT_FALSE(t.store.state().dropPreview);
    // Emptied after the leave, so the last check speaks of the drop alone.
    t.recording.take();
    QDropEvent drop(target.center(), Qt::MoveAction, payload.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(t.list().viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_TRUE(t.recording.take().empty());
}
