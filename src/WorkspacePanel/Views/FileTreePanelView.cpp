/*
 * Joins the store to the file tree's widgets in a loop: clicks, keys and menu choices become store
 * calls, the store emits stateChanged, and the panel then refreshes the model, the inline editor
 * and the painting. Row values and actions are built on demand from the current state, so the
 * panel keeps no copy of the rows. What it does remember is the selection last shown and the row
 * it was found on, which decide when to scroll and where to start looking.
 */
#include "WorkspacePanel/Views/FileTreePanelView.h"

#include "WorkspacePanel/Views/FileTreeListModel.h"
#include "WorkspacePanel/Views/FileTreeListView.h"
#include "WorkspacePanel/Views/WorkspacePanelHeader.h"
#include "WorkspacePanel/Views/WorkspacePanelKeyboardFocus.h"
#include "WorkspacePanel/Views/WorkspacePanelKeys.h"
#include "WorkspacePanel/Views/WorkspacePanelScrolling.h"
#include "WorkspacePanel/Views/WorkspacePanelTheme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace WorkspacePanel {

using WorkspacePanelDomain::WorkspacePanelTreeService;

namespace {

constexpr int treeScrollDurationMs = 180;

} // namespace

QString deleteConfirmationTitle(const FileTreePanelStore& store, const WorkspacePanelItemIDSet& ids)
{
    // A count of 1 is the only one that needs a lookup. The id may no longer be in the tree, in
    // which case the question names neither kind nor name.
    if (ids.size() != 1)
        return QObject::tr("Delete %1 items?").arg(ids.size());
    const std::optional<WorkspacePanelItem> item = WorkspacePanelTreeService().item(*ids.cbegin(), store.state().rootItems);
    if (!item)
        return QObject::tr("Delete the selected item?");
    return item->isFolder() ? QObject::tr("Delete folder \u201c%1\u201d?").arg(item->name) : QObject::tr("Delete file \u201c%1\u201d?").arg(item->name);
}

FileTreePanelView::FileTreePanelView(FileTreePanelStore& store, WorkspacePanelFocus focus, WorkspacePanelViewServices services, QWidget* parent)
    : WorkspacePanelTabView(parent)
    , store_(store)
    , focus_(std::move(focus))
    , services_(std::move(services))
{
    Q_ASSERT(services_.timers && services_.confirmation);
    setObjectName(QStringLiteral("rightPanel.files"));
    WorkspacePanelTheme::followColorScheme(this);
    header_ = new WorkspacePanelHeader(
        tr("Files"), QStringLiteral("folder"), [this] { store_.beginNewFile(std::nullopt); }, [this] { store_.beginNewFolder(std::nullopt); }, this);
    // The model takes the store's rows as it is constructed, so the list built next starts out
    // filled.
    model_ = new FileTreeListModel(store_, this);
    list_ = new FileTreeListView(*this, *model_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(list_, 1);

    // The keyboard's arrival selects the first item when nothing is selected.
    keyboardFocus_ = new WorkspacePanelKeyboardFocus(this, list_, focus_, services_.timers, { true, [this] { store_.selectFirstItemIfNeeded(); }, {} });
    // Recorded before connecting, so the first state change does not scroll unless the selection
    // really differs from the one at start.
    shownSelection_ = store_.state().selection.selectedIDs;
    connect(&store_, &FileTreePanelStore::stateChanged, this, &FileTreePanelView::stateChanged);
    // An edit may already be under way in the store when the panel is built, and no signal would
    // announce it.
    list_->syncInlineEditor();
}

FileTreePanelView::~FileTreePanelView() = default;

FileTreeItemRow FileTreePanelView::row(int index) const
{
    const WorkspacePanelState& state = store_.state();
    const WorkspacePanelVisibleItem& item = model_->row(index);
    // The values are positional and must follow the field order of FileTreeItemRow: item,
    // selected, expanded, editing, drop preview. Three of them are bools, so a swap would compile
    // unnoticed.
    return FileTreeItemRow { item, state.selection.selectedIDs.contains(item.id()), state.expandedIDs.contains(item.id()),
        state.inlineEdit && state.inlineEdit->itemID == item.id(), state.dropPreview };
}

FileTreeItemRow::Actions FileTreePanelView::actions(const WorkspacePanelVisibleItem& row)
{
    // The id and row are captured by value because the actions can outlive the model row they were
    // made from, for instance while a context menu is open.
    const WorkspacePanelItemID id = row.id();
    // A new item goes into the row's folder, or the folder holding the row's file.
    const auto parentFolder = [this, id, folder = row.item().isFolder()]() -> std::optional<WorkspacePanelItemID> {
        if (folder)
            return id;
        // Looked up when the action runs, not when it is made, so it reflects the tree at that
        // moment. Without a parent the create actions do nothing, whereas the header's buttons
        // pass no folder on purpose.
        return WorkspacePanelTreeService().parentID(id, store_.state().rootItems);
    };
    FileTreePanelStore& store = store_;
    return FileTreeItemRow::Actions {
        .onSelect = [this, id] {
            store_.selectItem(id);
            if (focus_.onFocus)
                focus_.onFocus();
        },
        .onActivate = [&store, row] { store.activateRow(row); },
        .onDraftChange = [&store](const QString& text) { store.updateInlineEditName(text); },
        .onCommitDraft = [&store] { store.commitInlineEdit(); },
        .onCancelDraft = [&store] { store.cancelInlineEdit(); },
        .onCreateFile = [&store, parentFolder] {
            if (const auto parent = parentFolder())
                store.beginNewFile(parent);
        },
        .onCreateFolder = [&store, parentFolder] {
            if (const auto parent = parentFolder())
                store.beginNewFolder(parent);
        },
        .onRename = [&store, id] { store.beginRename(id); },
        // Only this row's item, whatever else is selected, after asking.
        .onDelete = [this, id] { confirmDelete({ id }); },
        .onBeginDrag = [&store, id] { store.beginDrag({ id }); },
        .onPreviewMove = [&store, id] { store.updateDropPreview(id); },
        .onCancelMovePreview = [&store, id] { store.clearDropPreview(id); },
        .onCommitMovePreview = [&store, id] { return store.performDrop(id); },
        .onReveal = [&store, id] { store.revealItem(id); },
        .onCopyPath = [&store, id] { store.copyPath(id); },
        .onOpenInTerminal = [&store, id] { store.openItemInTerminal(id); },
    };
}

// The callback holds copies of the ids and a guarded pointer to the store. A selection that
// changes while the question is open does not alter what is deleted, and an answer after the store
// is gone does nothing.
void FileTreePanelView::confirmDelete(const WorkspacePanelItemIDSet& ids)
{
    if (ids.isEmpty())
        return;
    // The service deletes from disk, not to a bin: ask first, and delete what was asked about.
    services_.confirmation->confirm(this, { deleteConfirmationTitle(store_, ids), tr("This can\u2019t be undone."), tr("Delete") },
        [store = QPointer<FileTreePanelStore>(&store_), ids] {
            if (store)
                store->deleteItems(ids);
        });
}

bool FileTreePanelView::handleKeyPress(const QKeyEvent& event)
{
    // The order of the checks matters: modified keys are turned away first, then an open edit
    // claims Escape and leaves the rest alone, so Backspace while naming an item can never reach
    // the delete case below.
    if (WorkspacePanelKeys::hasCommandModifier(event))
        return false;
    if (store_.state().inlineEdit) {
        if (event.key() != Qt::Key_Escape)
            return false;
        store_.cancelInlineEdit();
        return true;
    }
    switch (event.key()) {
    case Qt::Key_Escape:
        // Escape with no edit open does nothing but counts as handled, so it does not travel on to
        // the parent widget.
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // With nothing selected confirmDelete returns without asking, and the key is still
        // reported as handled.
        confirmDelete(store_.state().selection.selectedIDs);
        return true;
    default:
        return WorkspacePanelKeys::handleListKey(event,
            { [this](int delta) { store_.moveSelection(delta); }, [this](bool expand) { store_.expandOrCollapseSelection(expand); },
                [this] { store_.activateSelection(); } });
    }
}

void FileTreePanelView::stateChanged()
{
    // The model comes first, since the editor sync and the row lookup below both search its rows.
    model_->update();
    list_->syncInlineEditor();
    // Selection, expansion and drop preview are not part of the model's rows, so a change in them
    // alone needs this repaint to show.
    list_->viewport()->update();
    const WorkspacePanelItemIDSet& selection = store_.state().selection.selectedIDs;
    // Scrolling only on a changed selection leaves the user's scroll position alone when a folder
    // opens or a draft is typed.
    if (selection != shownSelection_) {
        shownSelection_ = selection;
        // The row of the first selected id, if it has one (not inside a closed folder).
        if (const std::optional<WorkspacePanelItemID> first = store_.state().selection.primaryID()) {
            // The search starts at the last found row: an arrow key from row 40 to 41 is found on
            // the second look. When the id has no row the remembered one stays as it was.
            if (const int row = model_->rowOf(*first, lastSelectedRow_); row >= 0) {
                lastSelectedRow_ = row;
                scrollToCentre(*list_, model_->index(row), treeScrollDurationMs);
            }
        }
    }
    refreshKeyboardFocus();
}

} // namespace WorkspacePanel
