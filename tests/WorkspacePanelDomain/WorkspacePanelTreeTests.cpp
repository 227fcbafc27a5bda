/*
 * Exercises the tree service as functions from state to state: a test builds a state, usually with
 * tree() from the fixture, hands it to a call and compares the returned state, rows or ids with
 * literal expectations. Ids are slash-separated paths such as r1/src/lib, and r1 and r2 are the
 * two roots, shown as one and two. A result is a new state, so calls can be chained and the
 * starting state compared afterwards. Where a call has nothing to act on, the test expects the
 * input back unchanged.
 */
#include "PanelTreeFixture.h"

#include "WorkspacePanelDomain/WorkspacePanelTreeService.h"

#include <gtest/gtest.h>

#include <functional>

using namespace PanelTreeFixture;

namespace {

// Each entry is a row's depth and its name, from top to bottom. Open are r1, r1/src, r2 and
// r2/empty; lib and docs are closed, so nothing is listed below them. Other tests rely on the
// positions, with docs at index 5 and readme.md at 6.
const QStringList fixtureRows { "0 one", "1 src", "2 lib", "2 File 10", "2 file 2", "1 docs", "1 readme.md", "0 two", "1 app",
    "1 empty", "1 main.c" };

// A new-file draft under docs, which is closed again after the draft opened it.
WorkspacePanelState draftUnderClosedDocs()
{
    // startingNewFile opens the parent itself, so the folder has to be closed after the call, not
    // before it.
    WorkspacePanelState state = service.startingNewFile(id("r1/docs"), tree());
    state.expandedIDs.remove(id("r1/docs"));
    return state;
}

QString primary(const WorkspacePanelState& state)
{
    const auto found = state.selection.primaryID();
    return found ? found->rawValue : QStringLiteral("-");
}

} // namespace

TEST(WorkspacePanelTreeService, ListsRowsOfOpenFoldersWithDraftsAndRenames)
{
    EXPECT_EQ(describe(service.visibleItems(tree())), fixtureRows);

    // A draft under a folder closed afterwards shows right below it, without the folder's children.
    QStringList withDraft = fixtureRows;
    // docs is row 5 at depth 1, so its draft is row 6 at depth 2; the star marks a draft row.
    withDraft.insert(6, "2 untitled*");
    EXPECT_EQ(describe(service.visibleItems(draftUnderClosedDocs())), withDraft);

    // A rename shows its draft name on the item's row; the tree keeps the old name.
    WorkspacePanelState renaming = service.settingDraftName("renamed", service.startingRename(id("r1/readme.md"), tree()));
    QStringList renamedRows = fixtureRows;
    renamedRows[6] = "1 renamed";
    EXPECT_EQ(describe(service.visibleItems(renaming)), renamedRows);
    EXPECT_EQ(service.item(id("r1/readme.md"), renaming.rootItems)->name, "readme.md");

    // A draft whose parent is not in the tree has no row; items inside closed folders none either.
    EXPECT_EQ(describe(service.visibleItems(service.startingNewFolder(id("r9"), tree()))), fixtureRows);
}

TEST(WorkspacePanelTreeService, FindsItemsAndParents)
{
    const WorkspacePanelState state = tree();
    EXPECT_EQ(service.item(id("r1/docs/guide/intro.md"), state.rootItems)->name, "intro.md");
    EXPECT_EQ(service.item(id("r1/doc"), state.rootItems), std::nullopt); // a prefix of a name is no item
    EXPECT_EQ(service.parentID(id("r1/docs/guide/intro.md"), state.rootItems), id("r1/docs/guide"));
    EXPECT_EQ(service.parentID(id("r1/readme.md"), state.rootItems), id("r1"));
    // A root and an id that is not in the tree both give nullopt, so this result alone does not
    // tell them apart.
    EXPECT_EQ(service.parentID(id("r2"), state.rootItems), std::nullopt);
    EXPECT_EQ(service.parentID(id("r1/ghost"), state.rootItems), std::nullopt);
    EXPECT_TRUE(service.needsChildren(id("r1/src/lib"), state));
    EXPECT_FALSE(service.needsChildren(id("r1/src"), state));
    EXPECT_FALSE(service.needsChildren(id("r1/ghost"), state));
}

TEST(WorkspacePanelTreeService, SetChildrenSortsFoldersFirstInNaturalOrderAndStably)
{
    const QStringList given { "file 10", "B.txt", "File 2", "b", QStringLiteral("Éclair"), "a.txt", "a", "eclair", "file 1" };
    QList<WorkspacePanelItem> children;
    // The length of a name picks its kind: a and b become folders, the longer names files.
    for (const QString& name : given)
        children << (name.size() == 1 ? folder("r1/src/lib", name) : file("r1/src/lib", name));
    const WorkspacePanelState loaded = service.settingChildren(id("r1/src/lib"), children, tree());
    const WorkspacePanelItem lib = *service.item(id("r1/src/lib"), loaded.rootItems);
    // Folders come first. Within each group case is ignored and digits are compared as numbers, so
    // File 2 goes before file 10. eclair precedes Éclair although it was given later, so an accent
    // decides between names that are otherwise alike.
    EXPECT_EQ(names(lib.children),
        QStringList({ "a", "b", "a.txt", "B.txt", "eclair", QStringLiteral("Éclair"), "file 1", "File 2", "file 10" }));
    EXPECT_EQ(lib.folderLoadState, WorkspacePanelFolderLoadState::loaded);
    // Lists from outside keep their order until the service adds to them.
    EXPECT_EQ(names(service.item(id("r1/src"), loaded.rootItems)->children), QStringList({ "lib", "File 10", "file 2" }));

    // A file, or an id not in the tree, gets no children and no load state.
    for (const char* raw : { "r1/readme.md", "r1/ghost" }) {
        EXPECT_EQ(service.settingChildren(id(raw), children, tree()), tree()) << raw;
        EXPECT_EQ(service.markingLoading(id(raw), tree()), tree()) << raw;
    }
    EXPECT_EQ(service.item(id("r1/src/lib"), service.markingLoading(id("r1/src/lib"), tree()).rootItems)->folderLoadState,
        WorkspacePanelFolderLoadState::loading);
}

TEST(WorkspacePanelTreeService, AnEditCopiesOnlyThePathToWhatItChanges)
{
    const WorkspacePanelState before = tree();
    const WorkspacePanelState after = service.settingChildren(id("r1/src/lib"), { file("r1/src/lib", "x.c") }, before);
    // Returns the address of a child list's buffer. QList copies share a buffer until one is
    // written to, so equal addresses prove that nothing was copied. constData does not detach the
    // temporary's list, and the pointer outlives that temporary because the state still holds the
    // buffer.
    const auto childrenOf = [&](const WorkspacePanelState& state, const char* raw) {
        return service.item(id(raw), state.rootItems)->children.constData();
    };
    // Lists off the path are the very same lists; those on it are new.
    EXPECT_EQ(after.rootItems.at(1).children.constData(), before.rootItems.at(1).children.constData());
    // docs sits next to src under r1. The list of r1 is rebuilt, but docs is copied into it with
    // its old child list still shared.
    EXPECT_EQ(childrenOf(after, "r1/docs"), childrenOf(before, "r1/docs"));
    EXPECT_EQ(childrenOf(after, "r1/docs/guide"), childrenOf(before, "r1/docs/guide"));
    EXPECT_NE(childrenOf(after, "r1/src"), childrenOf(before, "r1/src"));
    EXPECT_NE(after, before);
    // The input is untouched.
    EXPECT_EQ(before, tree());
}

TEST(WorkspacePanelTreeService, MovesTheSelectionOverRowsWithoutWrapping)
{
    struct Case {
        const char* selected; // "-" for none
        int delta;
        const char* expected;
    };
    // Rows are stepped by index and the result is held within the list: r1/src is row 1, so a
    // delta of 3 gives row 4, file 2, and r1 plus 100 stops at row 10, the last. With no selected
    // row, 0 and 1 give the first row and -1 the last.
    const Case cases[] = {
        { "-", 1, "r1" },
        { "-", 0, "r1" },
        { "-", -1, "r2/main.c" },
        { "r1", -1, "r1" },
        { "r2/main.c", 1, "r2/main.c" },
        { "r1/src/lib", 1, "r1/src/File 10" },
        { "r1/src", 3, "r1/src/file 2" },
        { "r1", 100, "r2/main.c" },
        { "r1/docs/guide", 1, "r1" },       // inside a closed folder: no row
        { "r1/docs/guide", -1, "r2/main.c" },
    };
    for (const Case& c : cases) {
        // Wrapped in QByteArray because == on two const char pointers compares addresses, not
        // text.
        const WorkspacePanelState state = QByteArray(c.selected) == "-" ? tree() : selecting(tree(), c.selected);
        const WorkspacePanelState moved = service.movingSelection(c.delta, state);
        EXPECT_EQ(primary(moved), c.expected) << c.selected << " by " << c.delta;
        EXPECT_EQ(moved.selection.selectedIDs.size(), 1);
    }

    // An open draft is selected but has no selectable row; a move skips the draft's row.
    const WorkspacePanelState draft = draftUnderClosedDocs();
    // The selected id is the draft's own, which counts as no selection for a move, so the step
    // starts from an end of the list.
    EXPECT_EQ(primary(service.movingSelection(1, draft)), "r1");
    EXPECT_EQ(primary(service.movingSelection(-1, draft)), "r2/main.c");
    // docs is row 5 and the draft row 6, so one step down passes over the draft to row 7.
    EXPECT_EQ(primary(service.movingSelection(1, selecting(draft, "r1/docs"))), "r1/readme.md");
    EXPECT_EQ(service.movingSelection(1, WorkspacePanelState {}), WorkspacePanelState {});
}

TEST(WorkspacePanelTreeService, ExpandsAndCollapsesTheSelection)
{
    struct Case {
        const char* selected;
        bool expand;
        const char* selectedAfter;
        QStringList expandedAfter; // the fixture's open folders, changed
    };
    const QStringList open = rawIDs(tree().expandedIDs);
    // The expected lists are sorted, so an added id has to be sorted into place: r1/docs belongs
    // between r1 and r1/src. Taking one out keeps the order, so minus needs no sort.
    const auto plus = [&](const char* raw) { QStringList ids = open; ids << raw; ids.sort(); return ids; };
    const auto minus = [&](const char* raw) { QStringList ids = open; ids.removeAll(raw); return ids; };
    // One call does one step, either a change to the open folders or a move of the selection.
    // Expanding a closed folder opens it and leaves the selection there; collapsing an open one
    // closes it, and only a closed one passes the selection to its parent. A file has nothing to
    // open but still has a parent to go to.
    const Case cases[] = {
        { "r1/src", true, "r1/src/lib", open },      // open folder: its first child
        { "r2/empty", true, "r2/empty", open },      // open and empty: nothing
        { "r1/docs", true, "r1/docs", plus("r1/docs") },
        { "r1/readme.md", true, "r1/readme.md", open },
        { "r1/src", false, "r1/src", minus("r1/src") },
        { "r1/docs", false, "r1", open },            // closed folder: its parent
        { "r1/src/file 2", false, "r1/src", open },
        { "r1/ghost", false, "r1/ghost", open },
    };
    for (const Case& c : cases) {
        const WorkspacePanelState after = service.expandOrCollapseSelection(c.expand, selecting(tree(), c.selected));
        EXPECT_EQ(primary(after), c.selectedAfter) << c.selected << (c.expand ? " expand" : " collapse");
        EXPECT_EQ(rawIDs(after.expandedIDs), c.expandedAfter) << c.selected << (c.expand ? " expand" : " collapse");
    }
    // Collapsing a top-level closed folder changes nothing.
    WorkspacePanelState closedRoot = selecting(tree(), "r2");
    closedRoot.expandedIDs.remove(id("r2"));
    // Neither half of a collapse applies: r2 is already closed and, being a root, has no parent to
    // select.
    EXPECT_EQ(service.expandOrCollapseSelection(false, closedRoot), closedRoot);
    EXPECT_EQ(service.expandOrCollapseSelection(true, tree()), tree());

    // Toggling opens and closes folders only.
    EXPECT_TRUE(service.togglingExpansion(id("r1/docs"), tree()).expandedIDs.contains(id("r1/docs")));
    EXPECT_FALSE(service.togglingExpansion(id("r1/src"), tree()).expandedIDs.contains(id("r1/src")));
    EXPECT_EQ(service.togglingExpansion(id("r1/readme.md"), tree()), tree());
    EXPECT_EQ(service.togglingExpansion(id("r1/ghost"), tree()), tree());
}

TEST(WorkspacePanelTreeService, DraftsOpenTheirParentAndCommitToCommands)
{
    WorkspacePanelState closedRoot = tree();
    closedRoot.expandedIDs.remove(id("r2"));
    const WorkspacePanelState folderDraft = service.startingNewFolder(id("r2"), closedRoot);
    // Seven rows belong to the first root, so row 7 is two. The draft comes right below its
    // parent, ahead of the existing children.
    EXPECT_EQ(describe(service.visibleItems(folderDraft)).mid(7, 3), QStringList({ "0 two", "1 New Folder*", "1 app" }));
    // A draft's id is its parent's id with a fixed last part, one for files and another for
    // folders. The draft is selected and is also the id being edited.
    EXPECT_EQ(rawIDs(folderDraft.selection.selectedIDs), QStringList { "r2/.__draft-folder" });
    EXPECT_EQ(folderDraft.selection.editingID, id("r2/.__draft-folder"));
    EXPECT_EQ(service.startingNewFile(id("r2"), closedRoot).inlineEdit->itemID, id("r2/.__draft-file"));

    using C = WorkspacePanelCommand;
    struct Case {
        std::function<WorkspacePanelState()> start;
        QString typed;
        std::optional<WorkspacePanelCommand> expected;
    };
    const auto newFile = [] { return service.startingNewFile(id("r1/src"), tree()); };
    const auto newFolder = [] { return service.startingNewFolder(id("r1/src"), tree()); };
    const auto rename = [] { return service.startingRename(id("r1/readme.md"), tree()); };
    // The typed name is trimmed before it is judged. An empty result gives no command, and neither
    // does a rename to the current name, with or without spaces around it. README.md differs in
    // case alone and still counts as a rename.
    const Case cases[] = {
        { newFile, "  notes.md \n", C::CreateFile { id("r1/src"), "notes.md" } },
        { newFile, "\n\t ", std::nullopt },
        { newFolder, "build", C::CreateFolder { id("r1/src"), "build" } },
        { rename, "readme.md", std::nullopt },
        { rename, " readme.md ", std::nullopt },
        { rename, "README.md", C::RenameItem { id("r1/readme.md"), "README.md" } },
        { rename, "guide.md", C::RenameItem { id("r1/readme.md"), "guide.md" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(service.commandForInlineEdit(service.settingDraftName(c.typed, c.start())), c.expected) << c.typed.toStdString();
    EXPECT_EQ(service.commandForInlineEdit(tree()), std::nullopt);

    // A rename replaces an open draft: the draft row goes, the item's row shows its own name.
    const WorkspacePanelState replaced = service.startingRename(id("r1/src/file 2"), newFile());
    // The rows equal the plain fixture because the draft name of a rename starts as the item's
    // current name.
    EXPECT_EQ(describe(service.visibleItems(replaced)), fixtureRows);
    EXPECT_EQ(replaced.inlineEdit->draftName, "file 2");
    EXPECT_EQ(replaced.selection.editingID, id("r1/src/file 2"));
    EXPECT_EQ(service.startingRename(id("r1/ghost"), tree()), tree());
    EXPECT_EQ(service.settingDraftName("x", tree()), tree());
    const WorkspacePanelState cancelled = service.cancellingInlineEdit(replaced);
    // inlineEdit and editingID describe the same edit and are cleared together.
    EXPECT_FALSE(cancelled.inlineEdit);
    EXPECT_FALSE(cancelled.selection.editingID);
}

TEST(WorkspacePanelTreeService, JudgesDrops)
{
    struct Case {
        QStringList dragged;
        const char* destination;
        const char* reason; // null when valid
    };
    // The order of the checks shows where two reasons apply: an empty drag onto a file reads
    // Nothing to move, not Drop on a folder. Already in this folder needs all items to be there:
    // file 2 lies in src but readme.md does not, so the pair may go. One item from another root
    // refuses the whole drag. r1/ghost is accepted, so a dragged id need not exist in the tree,
    // while the destination must.
    const Case cases[] = {
        { {}, "r1/readme.md", "Nothing to move" },
        { { "r1/readme.md" }, "r1/src/file 2", "Drop on a folder" },
        { { "r1/readme.md" }, "r1/nowhere", "Drop on a folder" },
        { { "r1/src" }, "r1/src", "Cannot move into itself" },
        { { "r1/docs" }, "r1/docs/guide", "Cannot move into a child" },
        { { "r1" }, "r1/docs/guide", "Cannot move into a child" },
        { { "r1/src/File 10", "r1/src/file 2" }, "r1/src", "Already in this folder" },
        { { "r1/src/file 2", "r1/readme.md" }, "r1/src", nullptr },
        { { "r1/src/file 2" }, "r1/docs", nullptr },
        { { "r1/ghost" }, "r1/src", nullptr },
        { { "r1/readme.md" }, "r2/app", "Cannot move between roots" },
        { { "r2" }, "r1/src", "Cannot move between roots" },
        { { "r1/ghost", "r2/main.c" }, "r1/src", "Cannot move between roots" },
    };
    for (const Case& c : cases) {
        WorkspacePanelItemIDSet dragged;
        for (const QString& raw : c.dragged)
            dragged.insert(id(raw));
        const WorkspacePanelDropPreviewState preview = service.dropPreview(dragged, id(c.destination), tree());
        EXPECT_EQ(preview.reason, c.reason ? std::optional<QString>(c.reason) : std::nullopt) << c.dragged.join(',').toStdString();
        EXPECT_EQ(preview.isValid, c.reason == nullptr);
        EXPECT_EQ(preview.draggedIDs, dragged);
        EXPECT_EQ(preview.destinationID, id(c.destination));
    }
    const WorkspacePanelState previewed = service.previewingDrop({ id("r1/src") }, id("r1/src"), tree());
    EXPECT_EQ(previewed.dropPreview->reason, "Cannot move into itself");
    // The preview is the only thing previewingDrop adds, so clearing it gives back the starting
    // state.
    EXPECT_EQ(service.clearingDropPreview(previewed), tree());
}

TEST(WorkspacePanelTreeService, InsertsInDisplayOrderOnce)
{
    const WorkspacePanelState inserted = service.inserting(file("r2", "a.txt"), id("r2"), selecting(tree(), "r1"));
    // app and empty are folders, so a.txt goes after them though its name sorts first.
    EXPECT_EQ(names(inserted.rootItems.at(1).children), QStringList({ "app", "empty", "a.txt", "main.c" }));
    EXPECT_EQ(primary(inserted), "r2/a.txt");

    // An id the folder already holds: the children stay, the id is still selected and the folder opened.
    WorkspacePanelState closedDocs = tree();
    const WorkspacePanelState again = service.inserting(file("r1/docs", QStringLiteral("Éclair")), id("r1/docs"), closedDocs);
    // Only the items are compared, since the selection and the open folders do change.
    EXPECT_EQ(again.rootItems, tree().rootItems);
    EXPECT_EQ(primary(again), QStringLiteral("r1/docs/Éclair"));
    EXPECT_TRUE(again.expandedIDs.contains(id("r1/docs")));
}

TEST(WorkspacePanelTreeService, RenamesInPlaceWithTheSubtreeFollowing)
{
    const WorkspacePanelState file = service.renaming(id("r1/src/file 2"), "a.c", tree());
    // a.c keeps the place file 2 had. Sorting would put it ahead of File 10, but a rename leaves
    // the list's order alone.
    EXPECT_EQ(names(file.rootItems.at(0).children.at(0).children), QStringList({ "lib", "File 10", "a.c" }));
    EXPECT_EQ(primary(file), "r1/src/a.c");
    EXPECT_TRUE(service.item(id("r1/src/a.c"), file.rootItems));

    // A renamed open folder is listed closed; what it holds moves to ids under its new name, so
    // opening or deleting a child names a path that exists.
    WorkspacePanelState openDocs = tree();
    openDocs.expandedIDs.insert(id("r1/docs"));
    const WorkspacePanelState folder = service.renaming(id("r1/docs"), "papers", openDocs);
    // Only the renamed part of an id changes: r1/docs/guide/intro.md becomes
    // r1/papers/guide/intro.md, and the names of the items below stay.
    const std::optional<WorkspacePanelItem> intro = service.item(id("r1/papers/guide/intro.md"), folder.rootItems);
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->name, "intro.md");
    EXPECT_FALSE(service.item(id("r1/docs/guide/intro.md"), folder.rootItems));
    // guide would be a row at depth 2 if papers were open.
    EXPECT_FALSE(service.visibleItems(folder).contains(WorkspacePanelVisibleItem(*service.item(id("r1/papers/guide"), folder.rootItems), 2)));

    // A top-level id holds no "/": the new name is the id.
    EXPECT_EQ(service.renaming(id("r2"), "r3", tree()).rootItems.at(1).id, id("r3"));
    // A sibling's name is taken: nothing changes.
    EXPECT_EQ(service.renaming(id("r1/src/file 2"), "File 10", tree()), tree());
    EXPECT_EQ(service.renaming(id("r1/ghost"), "x", tree()), tree());
}

TEST(WorkspacePanelTreeService, RemovesSubtreesAndTheirSelection)
{
    WorkspacePanelState state = tree();
    state.selection.selectedIDs = { id("r1/docs"), id("r1/docs/guide/intro.md") };
    const WorkspacePanelState removed = service.removing({ id("r1/docs"), id("r2/main.c") }, state);
    EXPECT_EQ(names(removed.rootItems.at(0).children), QStringList({ "src", "readme.md" }));
    EXPECT_EQ(names(removed.rootItems.at(1).children), QStringList({ "app", "empty" }));
    // A selected child of a removed folder stays selected unless it was removed by name.
    EXPECT_EQ(rawIDs(removed.selection.selectedIDs), QStringList { "r1/docs/guide/intro.md" });
    // Neither removed id was open, so the set of open folders comes back equal.
    EXPECT_EQ(removed.expandedIDs, state.expandedIDs);
    EXPECT_EQ(service.removing({}, state), state);
}

TEST(WorkspacePanelTreeService, MovesItemsWithNewIdsIntoTheOpenedDestination)
{
    // intro.md lies inside guide, which is moved too, so it travels with its folder and is neither
    // placed in src nor selected on its own.
    const WorkspacePanelState moved = service.moving({ id("r1/docs/guide"), id("r1/docs/guide/intro.md") }, id("r1/src"), tree());
    // Adding to src puts its whole list in display order, so file 2 now comes before File 10.
    EXPECT_EQ(names(moved.rootItems.at(0).children.at(0).children), QStringList({ "guide", "lib", "file 2", "File 10" }));
    ASSERT_TRUE(service.item(id("r1/src/guide/intro.md"), moved.rootItems));
    EXPECT_EQ(names(service.item(id("r1/docs"), moved.rootItems)->children), QStringList { QStringLiteral("Éclair") });
    EXPECT_EQ(rawIDs(moved.selection.selectedIDs), QStringList { "r1/src/guide" });
    EXPECT_TRUE(moved.expandedIDs.contains(id("r1/src")));

    // The items come from different folders; each new id is the destination's id followed by the
    // item's name. É has a higher code than r, so it comes second in the expected list.
    const WorkspacePanelState two = service.moving({ id("r1/readme.md"), id(QStringLiteral("r1/docs/Éclair")) }, id("r1/src/lib"), tree());
    EXPECT_EQ(rawIDs(two.selection.selectedIDs), QStringList({ "r1/src/lib/readme.md", QStringLiteral("r1/src/lib/Éclair") }));

    // Unchanged: no items, a file or unknown destination, a destination inside a moved item, and
    // a name the destination already holds.
    EXPECT_EQ(service.moving({}, id("r1/src"), tree()), tree());
    EXPECT_EQ(service.moving({ id("r1/readme.md") }, id("r1/src/file 2"), tree()), tree());
    EXPECT_EQ(service.moving({ id("r1/readme.md") }, id("r1/nowhere"), tree()), tree());
    EXPECT_EQ(service.moving({ id("r1/docs") }, id("r1/docs/guide"), tree()), tree());
    // Puts a readme.md into src first. Inserting also changes the selection, so the result is
    // compared with clash and not with tree().
    const WorkspacePanelState clash = service.inserting(file("r1/src", "readme.md"), id("r1/src"), tree());
    EXPECT_EQ(service.moving({ id("r1/readme.md") }, id("r1/src"), clash), clash);
}
