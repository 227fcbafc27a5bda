/*
 * Flattens the store's git state into one list of rows: a header for each repository when there
 * are several, then group headers with their files. update() rebuilds the rows only when something
 * they are made from has changed. Selection and failures are not stored in the rows but read from
 * the store when asked for, so the view must repaint when those change.
 */
#include "WorkspacePanel/Views/GitResourceListModel.h"

#include "WorkspacePanelDomain/AccessibilityToken.h"

namespace WorkspacePanel {

using GitDomain::GitResourceGroup;
using GitDomain::GitStatusSnapshot;

namespace {

// Appends one repository's groups; a null snapshot adds nothing. With two staged files, one
// untracked file and Staged collapsed, it adds three rows: the Staged header, the Untracked header
// and the untracked file. Collapsing goes by group alone, so a collapsed group is closed in every
// repository.
void appendGroups(QList<GitListRow>& rows, const GitStatusSnapshot* snapshot, const GitPanelState& state,
    const std::optional<GitRepositoryID>& repository, int sectionIndex)
{
    if (!snapshot)
        return;
    for (const GitResourceGroup group : GitDomain::allGitResourceGroups) {
        // The mode says what the group's button does: staged files can be unstaged, all others
        // staged. File rows take it from their header.
        GitListRow header { GitListRow::Kind::group, repository, sectionIndex, group,
            group == GitResourceGroup::staged ? GitSectionMode::unstage : GitSectionMode::stage };
        for (const GitChangedResource& resource : snapshot->resources) {
            if (resource.group == group)
                header.resources.append(resource);
        }
        // A group without files shows nothing, not even its header.
        if (header.resources.isEmpty())
            continue;
        // The header carries all its files even when collapsed, because the collapse test comes
        // after it is added.
        rows.append(header);
        if (state.collapsedGroups.contains(group))
            continue;
        for (const GitChangedResource& resource : std::as_const(header.resources))
            rows.append(GitListRow { GitListRow::Kind::resource, repository, sectionIndex, group, header.mode, resource });
    }
}

} // namespace

GitResourceListModel::GitResourceListModel(const GitPanelStore& store, QObject* parent)
    : WorkspacePanelListModel(parent)
    , store_(store)
{
    update();
}

QString GitResourceListModel::title(GitResourceGroup group)
{
    switch (group) {
    case GitResourceGroup::conflicts:
        return QStringLiteral("Conflicts");
    case GitResourceGroup::staged:
        return QStringLiteral("Staged");
    case GitResourceGroup::changes:
        return QStringLiteral("Changes");
    case GitResourceGroup::untracked:
        // Leaves the switch for the return below, so the function returns a title on every path.
        break;
    }
    return QStringLiteral("Untracked");
}

QList<GitListRow> GitResourceListModel::rows(const GitPanelState& state)
{
    QList<GitListRow> rows;
    if (!state.workspaceSnapshot) {
        // Without a workspace there is no repository to name: the rows carry no repository ID and
        // section index -1.
        appendGroups(rows, state.snapshot ? &*state.snapshot : nullptr, state, std::nullopt, -1);
        return rows;
    }
    const auto& sections = state.workspaceSnapshot->sections;
    for (int i = 0; i < sections.size(); ++i) {
        const GitDomain::GitRepositorySection& section = sections.at(i);
        // A repository's header is listed even when it is collapsed or has no changed files.
        rows.append(GitListRow { GitListRow::Kind::repository, section.id, i });
        if (!state.collapsedRepositoryIDs.contains(section.id))
            appendGroups(rows, &section.snapshot, state, section.id, i);
    }
    return rows;
}

void GitResourceListModel::update()
{
    const GitPanelState& state = store_.state();
    // Holds exactly the parts of the state that rows() reads. If rows() comes to depend on
    // anything more, it must be added here, or a change to it will not reach the list.
    Listed listed { state.snapshot, state.workspaceSnapshot, state.collapsedGroups, state.collapsedRepositoryIDs };
    if (listed == listed_)
        return;
    // Stored before the rows are replaced, so an update() reached from within replaceRows() finds
    // nothing new to do.
    listed_ = std::move(listed);
    replaceRows(rows(state));
}

// The same path can be changed in two repositories, so a selection with a repository ID matches
// only that repository's row. Without an ID the resource alone decides.
bool GitResourceListModel::isSelected(const GitListRow& row) const
{
    const GitPanelState& state = store_.state();
    return row.kind == GitListRow::Kind::resource && state.selectedResourceID && row.resource.hasID(*state.selectedResourceID)
        && (!state.selectedResourceRepositoryID || state.selectedResourceRepositoryID == row.repositoryID);
}

// Gives the first match, or -1 when nothing is selected or the selected file has no row, as in a
// collapsed group.
int GitResourceListModel::selectedRow() const
{
    if (!store_.state().selectedResourceID)
        return -1;
    for (int i = 0; i < rowCount(); ++i) {
        if (isSelected(row(i)))
            return i;
    }
    return -1;
}

QVariant GitResourceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const GitListRow& line = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return line.kind == GitListRow::Kind::resource ? line.resource.path : title(line.group);
    case Qt::AccessibleTextRole:
        switch (line.kind) {
        case GitListRow::Kind::resource:
            return QStringLiteral("rightPanel.sourceControl.resource.") + WorkspacePanelDomain::accessibilityToken(line.resource.path);
        case GitListRow::Kind::group:
            return QStringLiteral("rightPanel.sourceControl.group.") + GitDomain::rawValue(line.group) + QStringLiteral(".disclosure");
        case GitListRow::Kind::repository:
            return line.repositoryID ? QStringLiteral("rightPanel.sourceControl.repository.") + line.repositoryID->rawValue : QString();
        }
        return {};
    case Qt::AccessibleDescriptionRole:
        if (line.kind == GitListRow::Kind::resource)
            return isSelected(line) ? QStringLiteral("selected") : QStringLiteral("notSelected");
        // Names what activating the header would do, so an open Staged group reads "Collapse
        // Staged".
        if (line.kind == GitListRow::Kind::group)
            return store_.state().collapsedGroups.contains(line.group) ? QObject::tr("Expand %1").arg(title(line.group))
                                                                      : QObject::tr("Collapse %1").arg(title(line.group));
        // A repository's header tells what failed there, and git's reason.
        if (const auto& failure = store_.state().failure; failure && failure->repositoryID == line.repositoryID)
            return failure->fullText();
        return {};
    case Qt::ToolTipRole:
        // The header's line is cut to its width: the whole of git's reason is here.
        if (const auto& failure = store_.state().failure; failure && line.kind == GitListRow::Kind::repository && failure->repositoryID == line.repositoryID)
            return failure->fullText();
        return {};
    default:
        return {};
    }
}

} // namespace WorkspacePanel
