/*
 * Computes each new state of the tree from an old one: the edits copy the state, whose lists stay
 * shared until written, and change the copy through the path-guided helpers at the top. Those
 * helpers pick their way by comparing ids, so an edit that renames or moves an item has to rebuild
 * the ids of its subtree. RowLister flattens the open part of the tree into rows that point into
 * it, and when a single folder was toggled an earlier list is patched instead. An inline edit and
 * a drop preview live beside the tree in the state and never put items into it.
 */
#include "WorkspacePanelDomain/WorkspacePanelTreeService.h"

#include "FileSystemDomain/NaturalOrder.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace WorkspacePanelDomain {

namespace {

using Item = WorkspacePanelItem;
using ItemID = WorkspacePanelItemID;
using Items = QList<WorkspacePanelItem>;
using State = WorkspacePanelState;

// The result points into `items` and lasts only as long as that list is neither changed nor freed.
// The search does not backtrack: for a/b/c it enters a, then a/b, and a miss there is final.
const Item* find(const Items& items, const ItemID& id)
{
    for (const Item& item : items) {
        if (item.id == id)
            return &item;
        // Only the item whose id leads to the one sought can hold it.
        if (id.isInside(item.id))
            return find(item.children, id);
    }
    return nullptr;
}

// For a/b/c the walk enters a, does not find the id among its children, goes on into them and
// answers a/b, whose children hold it. A top-level id lies inside no item of its own list and
// falls through to none.
std::optional<ItemID> findParent(const Items& items, const ItemID& id)
{
    for (const Item& item : items) {
        if (!id.isInside(item.id))
            continue;
        for (const Item& child : item.children) {
            if (child.id == id)
                return item.id;
        }
        return findParent(item.children, id);
    }
    return std::nullopt;
}

// Changes the item with the id in place, detaching only the lists on its path. `change` edits a
// copy and answers whether it changed anything; false leaves `items` untouched.
template <typename Change>
bool rewrite(Items& items, const ItemID& id, Change&& change)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Read through as_const, since the plain operator[] of a non-const QList detaches a shared
        // list even for a read.
        const Item& item = std::as_const(items)[i];
        if (item.id == id) {
            Item changed = item;
            if (!change(changed))
                return false;
            // `item` must not be used from here on: items[i] may detach the list and leave the
            // reference on the old data.
            items[i] = std::move(changed);
            return true;
        }
        if (id.isInside(item.id)) {
            // The recursion works on a second handle to the child list, so a refusal further down
            // returns before `items` is detached. On success the changed lists are put back level
            // by level on the way up.
            Items children = item.children;
            if (!rewrite(children, id, change))
                return false;
            items[i].children = std::move(children);
            return true;
        }
    }
    return false;
}

// Drops the item with the id and its subtree.
bool removeItem(Items& items, const ItemID& id)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item& item = std::as_const(items)[i];
        if (item.id == id) {
            items.removeAt(i);
            return true;
        }
        if (id.isInside(item.id)) {
            // As in rewrite, a miss below returns before this list is touched.
            Items children = item.children;
            if (!removeItem(children, id))
                return false;
            items[i].children = std::move(children);
            return true;
        }
    }
    return false;
}

// Lets detach pass over a subtree none of the ids can be in; it costs one pass over the set for
// each item asked about.
bool holdsAnyInside(const WorkspacePanelItemIDSet& ids, const ItemID& ancestor)
{
    return std::any_of(ids.cbegin(), ids.cend(), [&](const ItemID& id) { return id.isInside(ancestor); });
}

// Takes the items of the set out, depth first in list order, not entering an item it took.
bool detach(Items& items, const WorkspacePanelItemIDSet& ids, Items& taken)
{
    // The list is rebuilt on the side and assigned only after a change, so an untouched one stays
    // shared. With the ids a and a/b, a is taken whole and a/b travels within it, not as an entry
    // of its own.
    Items kept;
    bool changed = false;
    for (const Item& item : std::as_const(items)) {
        if (ids.contains(item.id)) {
            taken.append(item);
            changed = true;
            continue;
        }
        if (holdsAnyInside(ids, item.id)) {
            Item copy = item;
            // An id may lie inside this item and still name nothing. Then nothing is taken, the
            // copy is dropped and the original item is kept below.
            if (detach(copy.children, ids, taken)) {
                kept.append(std::move(copy));
                changed = true;
                continue;
            }
        }
        kept.append(item);
    }
    if (changed)
        items = std::move(kept);
    return changed;
}

// The item under a new id, every descendant's id following from its parent's.
Item reidentified(const Item& item, const ItemID& id)
{
    // Child ids are built from the new parent id and the child's name, not from the old ids: a/b
    // holding c, given the id x/b, ends up holding x/b/c. The item's own name stays as it was, so
    // a rename has to set it separately.
    Item copy = item;
    copy.id = id;
    if (!item.children.isEmpty()) {
        Items children;
        children.reserve(item.children.size());
        for (const Item& child : item.children)
            children.append(reidentified(child, ItemID { id.rawValue + u'/' + child.name }));
        copy.children = std::move(children);
    }
    return copy;
}

ItemID childID(const ItemID& parent, const QString& name) { return ItemID { parent.rawValue + u'/' + name }; }

// Compares whole ids of direct children; under one parent, equal ids mean equal names, which makes
// this the test for a name clash.
bool hasChild(const Items& children, const ItemID& id)
{
    return std::any_of(children.cbegin(), children.cend(), [&](const Item& child) { return child.id == id; });
}

// Walks the open part of the tree depth first and appends a row for each item it meets. The edit
// fields stay null unless there is an inline edit, and have to be filled in before count and list
// run. It refers to the state without owning it, so it must not outlive it.
struct RowLister {
    const State& state;
    // Holds the tree while any of its rows lives.
    std::shared_ptr<const Items> tree;
    QList<WorkspacePanelVisibleItem> rows;
    const WorkspacePanelInlineEditState* edit = nullptr;
    const ItemID* draftParent = nullptr;
    std::shared_ptr<const Item> draft;

    // The number of rows `list` emits, so the list is allocated once.
    qsizetype count(const Items& items) const
    {
        // Has to follow the same conditions as `list`. An open folder with two files, next to one
        // more file, gives 2 + 2 = 4 rows, and a draft in that folder makes it 5.
        qsizetype rows = items.size();
        for (const Item& item : items) {
            if (draftParent && item.id == *draftParent)
                ++rows;
            if (item.isFolder() && !item.children.isEmpty() && state.expandedIDs.contains(item.id))
                rows += count(item.children);
        }
        return rows;
    }

    void list(const Items& items, int depth)
    {
        for (const Item& item : items) {
            if (edit && item.id == edit->itemID) {
                // The row under edit shows the draft name, so it gets a copy of the item and the
                // tree keeps the stored name.
                Item shown = item;
                shown.name = edit->draftName;
                rows.emplaceBack(std::move(shown), depth);
            } else {
                // The aliasing constructor: the pointer addresses the item while the ownership is
                // the whole tree's, so no item is copied. This holds only if `items` is part of
                // `tree`.
                rows.emplaceBack(std::shared_ptr<const Item>(tree, &item), depth);
            }
            if (draftParent && item.id == *draftParent)
                rows.emplaceBack(draft, depth + 1, true);
            if (item.isFolder() && !item.children.isEmpty() && state.expandedIDs.contains(item.id))
                list(item.children, depth + 1);
        }
    }
};

// The one folder opened or closed between two states that share their tree and have no inline
// edit; none for any other difference.
std::optional<ItemID> onlyToggledFolder(const State& from, const State& to)
{
    // Equal data pointers prove a shared tree without comparing items. Two equal but separate
    // trees count as different, which costs no more than a full listing.
    if (from.rootItems.constData() != to.rootItems.constData() || from.rootItems.size() != to.rootItems.size() || from.inlineEdit
        || to.inlineEdit)
        return std::nullopt;
    const bool opened = to.expandedIDs.size() == from.expandedIDs.size() + 1;
    if (!opened && from.expandedIDs.size() != to.expandedIDs.size() + 1)
        return std::nullopt;
    const WorkspacePanelItemIDSet& more = opened ? to.expandedIDs : from.expandedIDs;
    const WorkspacePanelItemIDSet& fewer = opened ? from.expandedIDs : to.expandedIDs;
    std::optional<ItemID> toggled;
    // Sizes one apart do not prove a single toggle: from {a} to {b, c} both b and c are new, and
    // the second ends the search. With just one extra id, the rest of the larger set must be the
    // whole of the smaller.
    for (const ItemID& id : more) {
        if (fewer.contains(id))
            continue;
        if (toggled)
            return std::nullopt;
        toggled = id;
    }
    return toggled;
}

State withSelection(State state, const ItemID& id)
{
    state.selection.selectedIDs = WorkspacePanelItemIDSet { id };
    return state;
}

// The draft is not added to rootItems. It exists as the inline edit, whose id the selection and
// editingID repeat, and visibleItems makes a row for it. The parent is opened so that its children
// are listed below the draft.
State startingDraft(const ItemID& parent, WorkspacePanelItemKind kind, State state)
{
    using Mode = WorkspacePanelInlineEditMode;
    const ItemID draft = WorkspacePanelTreeService::draftID(parent, kind);
    if (kind == WorkspacePanelItemKind::folder)
        state.inlineEdit.emplace(draft, QStringLiteral("New Folder"), Mode(Mode::CreateFolder { parent }));
    else
        state.inlineEdit.emplace(draft, QStringLiteral("untitled"), Mode(Mode::CreateFile { parent }));
    state.selection.selectedIDs = WorkspacePanelItemIDSet { draft };
    state.selection.editingID = draft;
    state.expandedIDs.insert(parent);
    return state;
}

// The top-level item whose subtree holds the id, as an index into `items`; -1 when none does.
qsizetype rootIndex(const Items& items, const ItemID& id)
{
    // Lying inside a root's id is not enough: the item must really be in the tree, so an unknown
    // id gives -1 even when it begins with a root's id.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item& root = items.at(i);
        if (root.id == id || (id.isInside(root.id) && find(root.children, id)))
            return i;
    }
    return -1;
}

// A null reason means the drop is valid.
WorkspacePanelDropPreviewState verdict(const WorkspacePanelItemIDSet& dragged, const ItemID& destination, const char* reason)
{
    if (!reason)
        return { dragged, destination, true, std::nullopt };
    return { dragged, destination, false, QString::fromLatin1(reason) };
}

} // namespace

ItemID WorkspacePanelTreeService::draftID(const ItemID& parent, WorkspacePanelItemKind kind)
{
    // The suffix begins with a slash, so the draft's id lies inside the parent's: under src it is
    // src/.__draft- followed by the kind's raw value.
    return ItemID { parent.rawValue + draftIDSuffix.toString() + rawValue(kind) };
}

void WorkspacePanelTreeService::sortInDisplayOrder(Items& items)
{
    // One collation key per name: a sort compares each name many times.
    struct Key {
        bool isFolder;
        QCollatorSortKey name;
    };
    std::vector<Key> keys;
    keys.reserve(items.size());
    for (const Item& item : std::as_const(items))
        keys.push_back({ item.isFolder(), FileSystemDomain::NaturalOrder::sortKey(item.name) });
    // Indices are sorted instead of items, which keeps the keys lined up with the list. For b.txt,
    // a folder z and a.txt the order becomes 1, 2, 0.
    std::vector<qsizetype> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (keys[a].isFolder != keys[b].isFolder)
            return keys[a].isFolder;
        return keys[a].name.compare(keys[b].name) < 0;
    });
    // Ascending indices mean the list was in order already. Returning here leaves it undetached
    // from the states that share it.
    if (std::is_sorted(order.begin(), order.end()))
        return;
    Items sorted;
    sorted.reserve(items.size());
    for (qsizetype index : order)
        sorted.append(std::as_const(items)[index]);
    items = std::move(sorted);
}

QList<WorkspacePanelVisibleItem> WorkspacePanelTreeService::visibleItems(const State& state) const
{
    // Copying the QList copies only a handle, so the holder's items are the state's own in memory.
    // The patching overload of visibleRows depends on this when it looks a folder's row up by
    // address.
    RowLister lister { state, std::make_shared<const Items>(state.rootItems) };
    if (state.inlineEdit) {
        lister.edit = &*state.inlineEdit;
        // The assignment in the condition is meant: without a create parent no draft row is made,
        // and `edit` alone swaps the name shown in an existing row.
        if ((lister.draftParent = state.inlineEdit->mode.createParent())) {
            const bool folder = state.inlineEdit->mode.as<WorkspacePanelInlineEditMode::CreateFolder>() != nullptr;
            lister.draft = std::make_shared<const Item>(Item { state.inlineEdit->itemID, state.inlineEdit->draftName,
                folder ? WorkspacePanelItemKind::folder : WorkspacePanelItemKind::file });
        }
    }
    // The rows point into the list the holder shares with the state, so walk the holder's.
    lister.rows.reserve(lister.count(*lister.tree));
    lister.list(*lister.tree, 0);
    return std::move(lister.rows);
}

std::shared_ptr<const WorkspacePanelVisibleRows> WorkspacePanelTreeService::visibleRows(const State& state) const
{
    return std::make_shared<const WorkspacePanelVisibleRows>(visibleItems(state));
}

std::shared_ptr<const WorkspacePanelVisibleRows> WorkspacePanelTreeService::visibleRows(const State& state, const State& listed,
    const std::shared_ptr<const WorkspacePanelVisibleRows>& rows, qsizetype near) const
{
    // `rows` must have been listed for `listed`; that is not checked here. Null rows leave nothing
    // to patch and lead to a full listing.
    const std::optional<ItemID> toggled = rows ? onlyToggledFolder(listed, state) : std::nullopt;
    if (!toggled)
        return visibleRows(state);
    // The rows point into the state's very tree (the two states share it): the folder's row is the
    // one pointing at its item, found without reading the items of the rows passed over.
    const Item* folder = find(state.rootItems, *toggled);
    const std::optional<qsizetype> at = folder ? rows->rowIndex(folder, near) : std::nullopt;
    // A folder inside a closed one has no row, and an empty one shows nothing below it.
    if (!at || !rows->at(*at).item().isFolder() || rows->at(*at).item().children.isEmpty())
        return rows;
    const int depth = rows->at(*at).depth();
    if (state.expandedIDs.contains(*toggled)) {
        // The state's tree is the very tree the rows point into: the folder's children are listed
        // in place, under a holder of that tree.
        RowLister lister { state, std::make_shared<const Items>(state.rootItems) };
        const Items& children = rows->at(*at).item().children;
        // Folders further down whose ids stayed in expandedIDs show open again, because the lister
        // reads the state's whole set. It needs no edit fields, since onlyToggledFolder turns away
        // states with an inline edit.
        lister.rows.reserve(lister.count(children));
        lister.list(children, depth + 1);
        return WorkspacePanelVisibleRows::splicing(rows, *at + 1, 0, std::move(lister.rows));
    }
    // Rows are in depth-first order, so what the folder shows is the unbroken run of deeper rows
    // behind it. With depths 0 1 2 1 0 and the folder at row 0, `end` stops at 4 and 4 - 0 - 1 = 3
    // rows are taken out.
    qsizetype end = *at + 1;
    while (end < rows->size() && rows->at(end).depth() > depth)
        ++end;
    return WorkspacePanelVisibleRows::splicing(rows, *at + 1, end - *at - 1, {});
}

const Item* WorkspacePanelTreeService::findItem(const ItemID& id, const Items& items) const { return find(items, id); }

std::optional<Item> WorkspacePanelTreeService::item(const ItemID& id, const Items& items) const
{
    if (const Item* found = find(items, id))
        return *found;
    return std::nullopt;
}

std::optional<ItemID> WorkspacePanelTreeService::parentID(const ItemID& id, const Items& items) const { return findParent(items, id); }

bool WorkspacePanelTreeService::needsChildren(const ItemID& id, const State& state) const
{
    // Only notLoaded asks for a load, so markingLoading keeps a second one from being asked for
    // meanwhile. A failed load is stored as loaded with its failure and is not asked for again
    // here.
    const Item* found = find(state.rootItems, id);
    return found && found->folderLoadState == WorkspacePanelFolderLoadState::notLoaded;
}

std::optional<WorkspacePanelCommand> WorkspacePanelTreeService::commandForInlineEdit(const State& state) const
{
    if (!state.inlineEdit)
        return std::nullopt;
    const QString name = state.inlineEdit->trimmedDraftName();
    if (name.isEmpty())
        return std::nullopt;
    using Mode = WorkspacePanelInlineEditMode;
    const Mode& mode = state.inlineEdit->mode;
    if (const auto* file = mode.as<Mode::CreateFile>())
        return WorkspacePanelCommand::CreateFile { file->parent, name };
    if (const auto* folder = mode.as<Mode::CreateFolder>())
        return WorkspacePanelCommand::CreateFolder { folder->parent, name };
    // std::get throws for any other alternative, so a further mode would need its own branch
    // above.
    const auto& rename = std::get<Mode::Rename>(mode.value);
    // Letter case counts: a change of case alone is a rename.
    if (name == rename.originalName)
        return std::nullopt;
    return WorkspacePanelCommand::RenameItem { rename.item, name };
}

State WorkspacePanelTreeService::selecting(const ItemID& id, const State& state) const { return withSelection(state, id); }

State WorkspacePanelTreeService::movingSelection(int delta, const State& state) const
{
    // Lists the whole tab for one step; a caller that has the rows at hand saves this with the
    // other overload.
    return movingSelection(delta, state, *visibleRows(state));
}

State WorkspacePanelTreeService::movingSelection(int delta, const State& state, const WorkspacePanelVisibleRows& rows, qsizetype near) const
{
    const qsizetype count = rows.selectableCount();
    if (count == 0)
        return state;
    // The start for a selection without a row; a delta of 0 counts as down. Otherwise the step is
    // clamped: with 5 rows, going 4 down from index 2 gives 6 and lands on 4.
    qsizetype target = delta < 0 ? count - 1 : 0;
    if (const std::optional<ItemID> primary = state.selection.primaryID()) {
        if (const std::optional<qsizetype> current = rows.selectableIndex(*primary, near))
            target = std::clamp<qsizetype>(*current + delta, 0, count - 1);
    }
    return withSelection(state, rows.selectable(target).id());
}

State WorkspacePanelTreeService::togglingExpansion(const ItemID& id, const State& state) const
{
    const Item* found = find(state.rootItems, id);
    if (!found || !found->isFolder())
        return state;
    State toggled = state;
    // remove answers whether the id was there, so a single look-up closes an open folder or shows
    // that it has to be opened.
    if (!toggled.expandedIDs.remove(id))
        toggled.expandedIDs.insert(id);
    return toggled;
}

State WorkspacePanelTreeService::expandOrCollapseSelection(bool expand, const State& state) const
{
    // Expanding opens a closed folder and, on one already open, steps to its first child.
    // Collapsing closes an open folder and, on a closed one or a file, steps out to the parent. At
    // a file, an empty open folder or the top level the step has nowhere to go and the state is
    // returned as it is.
    const std::optional<ItemID> primary = state.selection.primaryID();
    const Item* selected = primary ? find(state.rootItems, *primary) : nullptr;
    if (!selected)
        return state;
    const bool open = selected->isFolder() && state.expandedIDs.contains(selected->id);
    if (expand) {
        if (!selected->isFolder())
            return state;
        if (open)
            return selected->children.isEmpty() ? state : withSelection(state, selected->children.constFirst().id);
        State expanded = state;
        expanded.expandedIDs.insert(selected->id);
        return expanded;
    }
    if (open) {
        State collapsed = state;
        collapsed.expandedIDs.remove(selected->id);
        return collapsed;
    }
    const std::optional<ItemID> parent = findParent(state.rootItems, selected->id);
    return parent ? withSelection(state, *parent) : state;
}

State WorkspacePanelTreeService::markingLoading(const ItemID& id, const State& state) const
{
    State marked = state;
    // Only the load state changes: the children and an earlier failure stay until settingChildren
    // replaces them.
    const bool changed = rewrite(marked.rootItems, id, [](Item& item) {
        if (!item.isFolder())
            return false;
        item.folderLoadState = WorkspacePanelFolderLoadState::loading;
        return true;
    });
    return changed ? marked : state;
}

State WorkspacePanelTreeService::settingChildren(const ItemID& folder, const Items& items, const State& state, const QString& failure) const
{
    State loaded = state;
    const bool changed = rewrite(loaded.rootItems, folder, [&](Item& item) {
        if (!item.isFolder())
            return false;
        // The list is replaced, not merged, so deeper children loaded earlier survive only if
        // `items` carries them. The ids are taken as given and must already follow from the
        // folder's id. An empty `failure` clears an earlier one.
        item.children = items;
        sortInDisplayOrder(item.children);
        item.folderLoadState = WorkspacePanelFolderLoadState::loaded;
        item.loadFailure = failure;
        return true;
    });
    return changed ? loaded : state;
}

State WorkspacePanelTreeService::startingNewFile(const ItemID& parent, const State& state) const
{
    return startingDraft(parent, WorkspacePanelItemKind::file, state);
}

State WorkspacePanelTreeService::startingNewFolder(const ItemID& parent, const State& state) const
{
    return startingDraft(parent, WorkspacePanelItemKind::folder, state);
}

State WorkspacePanelTreeService::startingRename(const ItemID& id, const State& state) const
{
    const Item* found = find(state.rootItems, id);
    if (!found)
        return state;
    State renaming = state;
    // The name is stored twice: as the draft that typing replaces, and as the original that
    // commandForInlineEdit compares the draft with.
    renaming.inlineEdit.emplace(found->id, found->name, WorkspacePanelInlineEditMode(WorkspacePanelInlineEditMode::Rename { found->id, found->name }));
    renaming.selection.selectedIDs = WorkspacePanelItemIDSet { id };
    renaming.selection.editingID = id;
    return renaming;
}

State WorkspacePanelTreeService::settingDraftName(const QString& text, const State& state) const
{
    if (!state.inlineEdit)
        return state;
    State named = state;
    // The text is kept just as typed; commandForInlineEdit does the trimming.
    named.inlineEdit->draftName = text;
    return named;
}

State WorkspacePanelTreeService::cancellingInlineEdit(const State& state) const
{
    State cancelled = state;
    // editingID names the row of the inline edit, so the two are cleared together.
    cancelled.selection.editingID.reset();
    cancelled.inlineEdit.reset();
    return cancelled;
}

WorkspacePanelDropPreviewState WorkspacePanelTreeService::dropPreview(const WorkspacePanelItemIDSet& dragged,
    const ItemID& destination, const State& state) const
{
    // The order of the checks decides which reason is given when several apply.
    if (dragged.isEmpty())
        return verdict(dragged, destination, "Nothing to move");
    const Item* target = find(state.rootItems, destination);
    if (!target || !target->isFolder())
        return verdict(dragged, destination, "Drop on a folder");
    if (dragged.contains(destination))
        return verdict(dragged, destination, "Cannot move into itself");
    for (const ItemID& id : dragged) {
        const Item* item = find(state.rootItems, id);
        // The destination is looked for in the dragged item's own subtree, so a dragged id that
        // names nothing blocks no drop.
        if (item && find(item->children, destination))
            return verdict(dragged, destination, "Cannot move into a child");
    }
    // Each root is its own file system: nothing moves from one to another.
    const qsizetype destinationRoot = rootIndex(state.rootItems, destination);
    for (const ItemID& id : dragged) {
        const qsizetype root = rootIndex(state.rootItems, id);
        // A root of -1 means the id names nothing, and it is passed over.
        if (root >= 0 && root != destinationRoot)
            return verdict(dragged, destination, "Cannot move between roots");
    }
    // One item from elsewhere is enough: dropping a/x and b/y on a is valid because b/y moves.
    // Only when each dragged item is already a child of the destination is there nothing to do.
    for (const ItemID& id : dragged) {
        if (findParent(state.rootItems, id) != destination)
            return verdict(dragged, destination, nullptr);
    }
    return verdict(dragged, destination, "Already in this folder");
}

State WorkspacePanelTreeService::previewingDrop(const WorkspacePanelItemIDSet& dragged, const ItemID& destination, const State& state) const
{
    State previewed = state;
    // This only records the verdict; `moving` does not read it and makes its own checks.
    previewed.dropPreview = dropPreview(dragged, destination, state);
    return previewed;
}

State WorkspacePanelTreeService::clearingDropPreview(const State& state) const
{
    State cleared = state;
    cleared.dropPreview.reset();
    return cleared;
}

State WorkspacePanelTreeService::inserting(const Item& item, const ItemID& folder, const State& state) const
{
    State inserted = state;
    // The result is ignored on purpose: if the child is already there the tree stays as it is, but
    // the folder still opens and the item is selected. The item's id must already be the folder's
    // id, a slash and its name, or later look-ups will not reach it.
    rewrite(inserted.rootItems, folder, [&](Item& parent) {
        if (hasChild(parent.children, item.id))
            return false;
        parent.children.append(item);
        sortInDisplayOrder(parent.children);
        return true;
    });
    inserted.expandedIDs.insert(folder);
    return withSelection(std::move(inserted), item.id);
}

State WorkspacePanelTreeService::renaming(const ItemID& id, const QString& name, const State& state) const
{
    // Only the last part of the id is replaced: a/b.txt renamed to c.txt becomes a/c.txt. An id
    // without a slash becomes the name itself.
    const qsizetype slash = id.rawValue.lastIndexOf(u'/');
    const ItemID renamed { slash < 0 ? name : id.rawValue.left(slash + 1) + name };
    if (!find(state.rootItems, id))
        return state;
    // Two siblings never share a name.
    if (renamed != id) {
        const std::optional<ItemID> parent = findParent(state.rootItems, id);
        // The inner find cannot miss, because the parent's id was just read from this same tree. A
        // top-level item has the other roots as its siblings.
        const Items& siblings = parent ? find(state.rootItems, *parent)->children : state.rootItems;
        if (hasChild(siblings, renamed))
            return state;
    }
    State result = state;
    rewrite(result.rootItems, id, [&](Item& item) {
        // The ids of the subtree come first and the name after, since reidentified copies the old
        // name along. If the id already ends in the new name, the subtree needs no new ids.
        if (renamed != id)
            item = reidentified(item, renamed);
        item.name = name;
        return true;
    });
    return withSelection(std::move(result), renamed);
}

State WorkspacePanelTreeService::removing(const WorkspacePanelItemIDSet& ids, const State& state) const
{
    if (ids.isEmpty())
        return state;
    State removed = state;
    // The order of the set does not matter: with a and a/b, once a is gone a/b is simply not
    // found.
    for (const ItemID& id : ids)
        removeItem(removed.rootItems, id);
    for (const ItemID& id : ids)
        removed.selection.selectedIDs.remove(id);
    return removed;
}

State WorkspacePanelTreeService::moving(const WorkspacePanelItemIDSet& ids, const ItemID& destination, const State& state) const
{
    if (ids.isEmpty())
        return state;
    const Item* target = find(state.rootItems, destination);
    if (!target || !target->isFolder() || ids.contains(destination))
        return state;
    for (const ItemID& id : ids) {
        // Only an item that exists can block the move; an id that merely looks like an ancestor of
        // the destination does not.
        if (destination.isInside(id) && find(state.rootItems, id))
            return state;
    }
    // The work is done on a copy, so the early returns below can still answer the old state after
    // items were taken out.
    State moved = state;
    Items taken;
    detach(moved.rootItems, ids, taken);
    if (taken.isEmpty())
        return state;
    // Looked up afresh because `target` points into the old tree, where the moved items are still
    // in place. An item already in the destination has been taken out here and does not clash with
    // itself. The destination is still there, as neither it nor an item around it could be among
    // the ids.
    const Item* remaining = find(moved.rootItems, destination);
    Q_ASSERT(remaining);
    Items arriving;
    WorkspacePanelItemIDSet newIDs;
    for (const Item& item : std::as_const(taken)) {
        const ItemID id = childID(destination, item.name);
        // Catches a clash with a child that stays and one between two arrivals: a/x and b/x moved
        // to c would both become c/x. The whole move is dropped, not just the one item.
        if (newIDs.contains(id) || hasChild(remaining->children, id))
            return state; // two children of one name
        newIDs.insert(id);
        arriving.append(reidentified(item, id));
    }
    // `remaining` must not be used after this, since the rewrite replaces the list it points into.
    rewrite(moved.rootItems, destination, [&](Item& folder) {
        folder.children.append(arriving);
        sortInDisplayOrder(folder.children);
        return true;
    });
    // The new ids are selected because the old ones may name nothing after the move.
    moved.selection.selectedIDs = newIDs;
    moved.expandedIDs.insert(destination);
    return moved;
}

} // namespace WorkspacePanelDomain
