/*
 * Turns the full list of branch rows in allNodes_ into the rows on show, and moves the selection
 * through them. A new search text or a toggled branch goes through applyFilter, which hands its
 * result to setNodes. The selection is kept as an id, not an index, so it outlives a rebuilt list
 * and is looked up in nodes_ again for each step. The id may name a row that is not on show;
 * selectedNode then gives nothing.
 */
#include "Kavrello/Worktrees/WorktreesPanelStore.h"

namespace Kavrello {

namespace {

QString trimmedSpacesAndTabs(const QString& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

} // namespace

void WorktreesPanelStore::setSearchQuery(const QString& query)
{
    if (query == searchQuery_)
        return;
    searchQuery_ = query;
    Q_EMIT searchQueryChanged();
    applyFilter();
}

void WorktreesPanelStore::setSelectedID(const std::optional<QString>& id)
{
    if (id == selectedID_)
        return;
    selectedID_ = id;
    Q_EMIT selectionChanged();
}

std::optional<BranchNodeVM> WorktreesPanelStore::selectedNode() const
{
    if (!selectedID_)
        return std::nullopt;
    for (const BranchNodeVM& node : nodes_) {
        if (node.id() == *selectedID_)
            return node;
    }
    return std::nullopt;
}

// A search ignores the tree: matches from every level come out flat at depth 0, even from under
// collapsed branches. Without one, a collapsed row stays and the deeper rows after it go: of
// depths 0, 1 (collapsed), 2, 1 only the 2 is left out. Hidden rows keep their own collapsed state
// for when the outer one opens.
void WorktreesPanelStore::applyFilter()
{
    const QString query = trimmedSpacesAndTabs(searchQuery_).toLower();
    QList<BranchNodeVM> shown;
    if (!query.isEmpty()) {
        for (const BranchNodeVM& node : std::as_const(allNodes_)) {
            if (node.branch.toLower().contains(query)) {
                shown.append(node);
                shown.last().depth = 0;
            }
        }
        setNodes(std::move(shown));
        return;
    }
    // Hiding ends at the first row as shallow as the collapsed one, and at another repository's
    // first row: a collapsed trunk never hides the flat list of the repository after it.
    std::optional<qint64> hidingDepth;
    QUrl hidingRepository;
    for (const BranchNodeVM& node : std::as_const(allNodes_)) {
        if (hidingDepth) {
            if (node.depth > *hidingDepth && node.repoPath == hidingRepository)
                continue;
            hidingDepth.reset();
        }
        shown.append(node);
        if (node.hasChildren && collapsedBranches_.contains(node.id())) {
            hidingDepth = node.depth;
            hidingRepository = node.repoPath;
        }
    }
    setNodes(std::move(shown));
}

void WorktreesPanelStore::toggle(const BranchNodeVM& node)
{
    const QString id = node.id();
    if (!collapsedBranches_.remove(id))
        collapsedBranches_.insert(id);
    Q_EMIT collapsedChanged();
    applyFilter();
}

// Keeps a selection that is still on show; otherwise takes the first row, or none when the list is
// empty.
void WorktreesPanelStore::ensureSelection()
{
    if (selectedNode())
        return;
    setSelectedID(nodes_.isEmpty() ? std::nullopt : std::optional<QString>(nodes_.first().id()));
}

void WorktreesPanelStore::moveSelection(int step)
{
    if (nodes_.isEmpty())
        return;
    qsizetype index = -1;
    if (selectedID_) {
        for (qsizetype i = 0; i < nodes_.size(); ++i) {
            if (nodes_[i].id() == *selectedID_) {
                index = i;
                break;
            }
        }
    }
    // With no selected row on show, a step back enters at the last row and any other step at the
    // first.
    if (index < 0) {
        setSelectedID((step < 0 ? nodes_.last() : nodes_.first()).id());
        return;
    }
    // Clamping stops at the ends: from index 4 of 5 rows, a step of 1 stays at 4 and signals
    // nothing.
    setSelectedID(nodes_[std::clamp<qsizetype>(index + step, 0, nodes_.size() - 1)].id());
}

// Closing acts on an open branch first; from a closed one or a leaf it goes to the parent. Opening
// opens a closed branch, and on an open one moves to the next row.
void WorktreesPanelStore::stepDisclosure(bool expand)
{
    const std::optional<BranchNodeVM> node = selectedNode();
    if (!node)
        return;
    const bool collapsed = collapsedBranches_.contains(node->id());
    if (!expand) {
        if (node->hasChildren && !collapsed)
            toggle(*node);
        else
            selectParent(*node);
        return;
    }
    if (!node->hasChildren)
        return;
    if (collapsed)
        toggle(*node);
    else
        moveSelection(1);
}

void WorktreesPanelStore::selectParent(const BranchNodeVM& node)
{
    const QString id = node.id();
    for (qsizetype i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].id() != id)
            continue;
        // The parent is the nearest earlier row of smaller depth. Search matches are all at depth
        // 0, so among them the selection stays.
        for (qsizetype before = i - 1; before >= 0; --before) {
            if (nodes_[before].depth < nodes_[i].depth) {
                setSelectedID(nodes_[before].id());
                return;
            }
        }
        return;
    }
}

std::optional<QString> WorktreesPanelStore::diffBase(const BranchNodeVM& node)
{
    if (node.pr)
        return node.pr->baseRefName;
    return node.parentBranch;
}

// A trunk is only opened or closed; any other branch opens a diff, provided diffBase finds
// something to compare with.
void WorktreesPanelStore::activateSelection()
{
    const std::optional<BranchNodeVM> node = selectedNode();
    if (!node)
        return;
    if (node->isTrunk) {
        if (node->hasChildren)
            toggle(*node);
        return;
    }
    if (const std::optional<QString> base = diffBase(*node))
        actions.openDiff(node->branch, *base, node->repoPath);
}

} // namespace Kavrello
