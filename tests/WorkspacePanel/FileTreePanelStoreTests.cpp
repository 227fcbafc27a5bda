/*
 * Drives the file tree store through its public methods and compares the two things that come out:
 * the state it holds and the commands it puts on a recording bus. A fixture builds the store on a
 * sample tree and counts its publishes, and draining the recorder between steps keeps each check
 * to what was sent since the last one. User actions may send commands, while new roots, pruning
 * and applied commands change the state and send nothing. The store updates its own state before
 * it sends, so the tests can read the result straight after a call.
 */
#include "RecordingBus.h"

#include "../WorkspacePanelDomain/PanelTreeFixture.h"
#include "WorkspacePanel/Stores/FileTreePanelStore.h"

#include <gtest/gtest.h>

using namespace PanelTesting;
using namespace PanelTreeFixture;
using WorkspacePanel::FileTreePanelStore;
using C = WorkspacePanelCommand;

namespace {

// The order of the members matters. The store is given the bus of recording, and members are built
// in the order of declaration and destroyed in reverse, so the bus is there before the store and
// outlives it.
struct Fixture {
    RecordingBus recording;
    FileTreePanelStore store;
    // The number of stateChanged signals so far. A test may set it back to zero to count from a
    // later point.
    int publishes = 0;

    explicit Fixture(WorkspacePanelState state = tree())
        : store(std::move(state), recording.bus)
    {
        // Connected once the store is built, so nothing emitted during its construction is
        // counted. The lambda holds this, so the fixture must stay at its address while the store
        // lives.
        QObject::connect(&store, &FileTreePanelStore::stateChanged, [this] { ++publishes; });
    }

    // Gives "-" when nothing is selected, so tests can compare plain strings without unwrapping an
    // optional.
    QString primary() const
    {
        const auto id = store.state().selection.primaryID();
        return id ? id->rawValue : QStringLiteral("-");
    }
};

} // namespace

TEST(FileTreePanelStore, PublishesBeforeItSends)
{
    Fixture f;
    std::vector<QString> selectedWhenSent;
    // Runs during the send and so records the selection as it is at that moment. If the store sent
    // first, the list would hold the selection from before each step.
    f.recording.onSend = [&](const WorkspacePanelCommand&) { selectedWhenSent.push_back(f.primary()); };

    f.store.selectItem(id("r1/src"));
    f.store.moveSelection(1);
    f.store.toggleExpansion(id("r1/src/lib"));
    EXPECT_EQ(f.recording.take(), (std::vector<WorkspacePanelCommand> { C::SelectItem { id("r1/src") },
                                      C::SelectItem { id("r1/src/lib") }, C::LoadChildren { id("r1/src/lib") } }));
    // The third command comes from opening lib, which leaves the selection where it was, so lib
    // appears twice.
    EXPECT_EQ(selectedWhenSent, (std::vector<QString> { "r1/src", "r1/src/lib", "r1/src/lib" }));
    // The folder is loading by the time its load goes out.
    EXPECT_EQ(f.store.selectedItem()->folderLoadState, WorkspacePanelFolderLoadState::loading);
}

TEST(FileTreePanelStore, MovesTheSelectionAndSendsOnlyChanges)
{
    Fixture f;
    f.store.selectFirstItemIfNeeded();
    EXPECT_EQ(f.recording.take(), std::vector<WorkspacePanelCommand> { C::SelectItem { id("r1") } });
    f.store.selectFirstItemIfNeeded(); // a selection already
    f.store.moveSelection(-1);         // the first row already
    EXPECT_TRUE(f.recording.take().empty());
    // Of the four calls only the first changed anything; the others neither send nor publish.
    EXPECT_EQ(f.publishes, 1);

    // The rows are listed once per change of the tree and shared meanwhile.
    const auto rows = f.store.visibleRows();
    // A step past the end stops at the last row. The further step below then changes nothing, so
    // the two moves together send one command.
    f.store.moveSelection(10);
    EXPECT_EQ(f.primary(), "r2/main.c");
    // Moving the selection does not list the rows again.
    EXPECT_EQ(f.store.visibleRows(), rows);
    f.store.moveSelection(1);
    EXPECT_EQ(f.recording.take(), std::vector<WorkspacePanelCommand> { C::SelectItem { id("r2/main.c") } });
    f.store.toggleExpansion(id("r1/docs"));
    EXPECT_NE(f.store.visibleRows(), rows);
    // The number before each name is the depth. Opening docs put two rows at depth 2 from index 6
    // on, and readme.md, at depth 1, moved down behind them.
    EXPECT_EQ(describe(f.store.visibleRows()->toList()).mid(6, 3), QStringList({ QStringLiteral("2 Éclair"), "2 guide", "1 readme.md" }));
    // Moves start from the selected row wherever it went: shifted by the rows opened above it,
    // or selected by a click far from the last move.
    f.store.moveSelection(-1);
    // The selected r2/main.c now stands two rows lower. A step from its old index would have
    // missed r2/empty, the row just above it.
    EXPECT_EQ(f.primary(), "r2/empty");
    f.store.selectItem(id("r1"));
    f.store.moveSelection(1);
    EXPECT_EQ(f.primary(), "r1/src");

    // No rows: nothing to select.
    Fixture empty { WorkspacePanelState {} };
    empty.store.selectFirstItemIfNeeded();
    empty.store.moveSelection(1);
    EXPECT_TRUE(empty.recording.take().empty());
    EXPECT_EQ(empty.publishes, 0);
}

TEST(FileTreePanelStore, AsksForAFolderOnceWhileItLoads)
{
    Fixture f(selecting(tree(), "r2/app"));
    f.store.expandOrCollapseSelection(true);
    EXPECT_EQ(f.publishes, 2) << "open, then loading";
    EXPECT_EQ(f.recording.take(), std::vector<WorkspacePanelCommand> { C::LoadChildren { id("r2/app") } });

    // Closing the folder does not end its loading state, which is how the second opening knows not
    // to ask again.
    f.store.toggleExpansion(id("r2/app")); // close
    f.store.toggleExpansion(id("r2/app")); // open again while loading
    f.store.activateSelection();           // Return on the folder closes it
    // The fourth change since the load was sent leaves the folder open, which the step to its
    // first child further down needs.
    f.store.activateSelection();
    EXPECT_TRUE(f.recording.take().empty());

    // Given as z.c and then y, the children are stored sorted, and the folder goes from loading to
    // loaded.
    f.store.setLoadedChildren({ file("r2/app", "z.c"), folder("r2/app", "y") }, id("r2/app"));
    EXPECT_EQ(names(f.store.selectedItem()->children), QStringList({ "y", "z.c" }));
    EXPECT_EQ(f.store.selectedItem()->folderLoadState, WorkspacePanelFolderLoadState::loaded);
    f.store.expandOrCollapseSelection(true); // open and loaded: to its first child
    EXPECT_EQ(f.primary(), "r2/app/y");
    EXPECT_TRUE(f.recording.take().empty());

    // An id that lives in the store's own rows: the rows and the tree it names are replaced
    // while the folder opens and is marked loading.
    f.store.toggleExpansion(f.store.visibleRows()->at(2).id()); // "lib", never loaded
    EXPECT_EQ(f.recording.take(), std::vector<WorkspacePanelCommand> { C::LoadChildren { id("r1/src/lib") } });

    // Return on a file opens it; clicking a row selects it first.
    f.store.activateRow(f.store.visibleRows()->at(4)); // "file 2"
    // The selection moves to the file without a SelectItem of its own; only OpenItem goes out.
    EXPECT_EQ(f.recording.take(), std::vector<WorkspacePanelCommand> { C::OpenItem { id("r1/src/file 2") } });
    EXPECT_EQ(f.primary(), "r1/src/file 2");
}

TEST(FileTreePanelStore, CommitsInlineEditsAsCommands)
{
    // One inline edit: begin opens it on a new store, typed replaces the draft name, and sent is
    // the command expected on commit, or empty when the edit has to end without one.
    struct Case {
        const char* label;
        std::function<void(FileTreePanelStore&)> begin;
        QString typed;
        std::optional<WorkspacePanelCommand> sent;
    };
    // The name is trimmed before use, so " notes.md\n" goes out as "notes.md". A name that is
    // blank after trimming, or the same as before, closes the edit and sends nothing.
    const Case cases[] = {
        { "new file in the selected folder", [](FileTreePanelStore& s) { s.selectItem(id("r1/docs")); s.beginNewFile(std::nullopt); },
            " notes.md\n", C::CreateFile { id("r1/docs"), "notes.md" } },
        { "new folder beside the selected file", [](FileTreePanelStore& s) { s.selectItem(id("r1/src/file 2")); s.beginNewFolder(std::nullopt); },
            "build", C::CreateFolder { id("r1/src"), "build" } },
        { "new file with nothing selected: the first root", [](FileTreePanelStore& s) { s.beginNewFile(std::nullopt); }, "a", C::CreateFile { id("r1"), "a" } },
        { "rename to the same name", [](FileTreePanelStore& s) { s.beginRename(id("r1/readme.md")); }, "readme.md", std::nullopt },
        { "rename to spaces", [](FileTreePanelStore& s) { s.beginRename(id("r1/readme.md")); }, "  ", std::nullopt },
        { "rename of the selection", [](FileTreePanelStore& s) { s.selectItem(id("r1/readme.md")); s.beginRename(std::nullopt); },
            "README", C::RenameItem { id("r1/readme.md"), "README" } },
    };
    for (const Case& c : cases) {
        Fixture f;
        c.begin(f.store);
        // Throws away the SelectItem that some of the begin steps send, so that the last take
        // holds only what the commit sent.
        f.recording.take();
        f.store.updateInlineEditName(c.typed);
        // Copied before the commit, to show that closing the edit leaves the selection alone.
        const WorkspacePanelItemIDSet selected = f.store.state().selection.selectedIDs;
        f.store.activateSelection(); // Return commits an open edit
        EXPECT_FALSE(f.store.state().inlineEdit) << c.label;
        EXPECT_FALSE(f.store.state().selection.editingID) << c.label;
        EXPECT_EQ(f.store.state().selection.selectedIDs, selected) << c.label;
        const std::vector<WorkspacePanelCommand> sent = f.recording.take();
        EXPECT_EQ(sent, c.sent ? std::vector { *c.sent } : std::vector<WorkspacePanelCommand> {}) << c.label;
    }

    // No folder to create in: nothing selected and no root folder, or a file at the top level.
    WorkspacePanelState files;
    files.rootItems = { file("", "loose.txt") };
    Fixture loose(files);
    loose.store.beginNewFile(std::nullopt);
    loose.store.selectItem(id("/loose.txt"));
    loose.store.beginNewFolder(std::nullopt);
    EXPECT_FALSE(loose.store.state().inlineEdit);

    Fixture cancelled;
    cancelled.store.beginNewFolder(id("r2"));
    cancelled.store.cancelInlineEdit();
    EXPECT_FALSE(cancelled.store.state().inlineEdit);
    // Covers the beginning as well as the cancelling: opening an edit sends nothing until it is
    // committed.
    EXPECT_TRUE(cancelled.recording.take().empty());
}

TEST(FileTreePanelStore, RootUpdatesPruneWhatIsGoneAndKeepALiveRename)
{
    Fixture f;
    // The children of docs are already there, so opening it asks for no load. The check further
    // down that nothing was sent depends on this.
    f.store.toggleExpansion(id("r1/docs"));
    f.store.beginRename(id("r1/readme.md"));
    f.store.updateInlineEditName("README.md");
    // Starts the count again, so that the next check sees the root update alone.
    f.publishes = 0;

    // Without docs: its open state goes, the rename of readme.md stays with what was typed.
    QList<WorkspacePanelItem> roots = tree().rootItems;
    QList<WorkspacePanelItem> children = roots[0].children;
    // Index 1 is docs; src and readme.md stay.
    children.removeAt(1);
    roots[0].children = children;
    f.store.setRootItems(roots);
    // Replacing the roots and pruning what is gone reach listeners as a single change.
    EXPECT_EQ(f.publishes, 1);
    EXPECT_FALSE(f.store.state().expandedIDs.contains(id("r1/docs")));
    EXPECT_EQ(f.store.state().inlineEdit->draftName, "README.md");
    EXPECT_EQ(f.store.state().selection.editingID, id("r1/readme.md"));

    // Without readme.md the rename ends; a draft ends at any update.
    f.store.setRootItems({ roots[1] });
    // Only r2 is left, so the item being renamed went away together with r1.
    EXPECT_FALSE(f.store.state().inlineEdit);
    EXPECT_TRUE(f.store.state().selection.selectedIDs.isEmpty());
    f.store.beginNewFile(id("r2"));
    // A new file's draft names no item of the tree yet, so it ends here even though its folder r2
    // is still present.
    f.store.setRootItems({ roots[1] });
    EXPECT_FALSE(f.store.state().inlineEdit);
    EXPECT_TRUE(f.recording.take().empty()) << "updates send nothing";

    // Pruning after a state written whole.
    WorkspacePanelState stale = tree();
    // This id names nothing in the tree and is put in both the open folders and the selection.
    // Afterwards the state has to equal the sample tree again, so pruning must remove both and
    // touch nothing else.
    stale.expandedIDs.insert(id("r1/gone"));
    stale.selection.selectedIDs = { id("r1/gone") };
    f.store.setState(stale);
    f.store.pruneMissingItems();
    EXPECT_EQ(f.store.state(), tree());
}

TEST(FileTreePanelStore, DropsMoveOnlyWhatTheVerdictAllows)
{
    Fixture f;
    f.store.updateDropPreview(id("r1/docs")); // no drag under way
    EXPECT_FALSE(f.store.state().dropPreview);

    f.store.beginDrag({ id("r1/docs") });
    f.store.updateDropPreview(id("r1/docs/guide"));
    // A refused target still gets a preview, which carries the reason to show.
    EXPECT_EQ(f.store.state().dropPreview->reason, "Cannot move into a child");
    // The argument is the row being left. A leave that arrives after the next row has set its
    // preview therefore does not wipe it.
    f.store.clearDropPreview(id("r1/src")); // leaving another row keeps it
    EXPECT_TRUE(f.store.state().dropPreview);
    // A refused drop ends the drag all the same: the preview and the dragged ids are cleared, and
    // a new drag has to begin before the next drop.
    EXPECT_FALSE(f.store.performDrop(id("r1/docs/guide")));
    EXPECT_FALSE(f.store.state().dropPreview);
    EXPECT_TRUE(f.store.activeDraggedItemIDs().isEmpty());
    EXPECT_TRUE(f.recording.take().empty());

    f.store.beginDrag({ id("r1/readme.md") });
    f.store.updateDropPreview(id("r2/app"));
    EXPECT_EQ(f.store.state().dropPreview->reason, "Cannot move between roots");
    f.store.updateDropPreview(id("r1/src"));
    EXPECT_TRUE(f.store.state().dropPreview->isValid);
    f.store.clearDropPreview(id("r1/src"));
    EXPECT_FALSE(f.store.state().dropPreview);
    // The preview was cleared just above and the drop still succeeds, so the verdict is reached
    // from the dragged ids and the target, not from the preview.
    EXPECT_TRUE(f.store.performDrop(id("r1/src")));
    const std::vector<WorkspacePanelCommand> sent = f.recording.take();
    EXPECT_EQ(sent, (std::vector<WorkspacePanelCommand> { C::MoveItems { { id("r1/readme.md") }, id("r1/src") } }));
    EXPECT_EQ(f.store.state().rootItems, tree().rootItems) << "the tree changes when the folder is reloaded";

    // The mirror applies the sent move: the item moves and is selected in its new place.
    f.store.apply(sent.front());
    EXPECT_EQ(f.primary(), "r1/src/readme.md");
    f.store.apply(C::CreateFile { id("r2"), "new.c" });
    // Index 1 is r2. The new file is put in its sorted place and no reload is needed.
    EXPECT_EQ(names(f.store.state().rootItems.at(1).children), QStringList({ "app", "empty", "main.c", "new.c" }));
    f.store.apply(C::RevealItem { id("r2") });
    EXPECT_TRUE(f.recording.take().empty()) << "the mirror sends nothing";
}

TEST(FileTreePanelStore, SendsItemCommandsAsGiven)
{
    Fixture f;
    // An empty set and an empty selection both send nothing, not a delete command without items.
    f.store.deleteItems(WorkspacePanelItemIDSet {});
    f.store.deleteSelectedItems();
    EXPECT_TRUE(f.recording.take().empty());
    f.store.selectItem(id("r1/src"));
    // Drops the SelectItem, so that the list below begins with the first delete.
    f.recording.take();
    f.store.deleteSelectedItems();
    // Both ids travel in one command, not one command for each.
    f.store.deleteItems(QList { id("r1/a"), id("r1/b") });
    f.store.revealItem(id("r1/a"));
    f.store.copyPath(id("r1/a"));
    f.store.openItemInTerminal(id("r1"));
    EXPECT_EQ(f.recording.take(),
        (std::vector<WorkspacePanelCommand> { C::DeleteItems { { id("r1/src") } }, C::DeleteItems { { id("r1/a"), id("r1/b") } },
            C::RevealItem { id("r1/a") }, C::CopyPath { id("r1/a") }, C::OpenItemInTerminal { id("r1") } }));
    // Sending the delete does not change the selection: src stays selected.
    EXPECT_EQ(f.store.selectedIDs(), QList { id("r1/src") });
}
