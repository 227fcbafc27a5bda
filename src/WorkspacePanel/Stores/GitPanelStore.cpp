/*
 * Keeps the state of a Git panel that shows one repository or a workspace of several, and turns
 * user actions into Git commands on the bus. Statuses arrive through setWorkspaceSnapshot and
 * diffs through showDiff; both end the busy state that actions such as stage or commit begin.
 * Visible rows are worked out from the snapshots and the collapsed sets on each call, not stored.
 * An action on a resource finds its repository, makes that the selected one, publishes its status
 * text and then sends the command. The selection is a resource id paired with a repository id,
 * since a resource id alone need not be unique across repositories.
 */
#include "WorkspacePanel/Stores/GitPanelStore.h"

#include "AppMessaging/MainThread.h"
#include "WorkspacePanelDomain/WhitespaceTrimming.h"

#include <QDir>

#include <algorithm>

namespace WorkspacePanel {

using GitDomain::GitCommand;
using GitDomain::GitResourceGroup;
using GitDomain::GitStatusSnapshot;

namespace {

// The pointer leads into the given list, so it is good only while that list lives unchanged. Null
// when no resource has the id.
const GitChangedResource* findResource(const QList<GitChangedResource>& resources, const QString& id)
{
    const auto found = std::find_if(resources.cbegin(), resources.cend(), [&](const GitChangedResource& resource) { return resource.hasID(id); });
    return found == resources.cend() ? nullptr : &*found;
}

QStringList paths(const QList<GitChangedResource>& resources)
{
    QStringList list;
    list.reserve(resources.size());
    for (const GitChangedResource& resource : resources)
        list << resource.path;
    return list;
}

} // namespace

GitPanelStore::GitPanelStore(GitPanelState state, std::shared_ptr<WorkspacePanelCommandBus> commandBus, QObject* parent)
    : QObject(parent)
    , state_(std::move(state))
    , commandBus_(std::move(commandBus))
{
    Q_ASSERT(commandBus_);
}

void GitPanelStore::setState(GitPanelState state)
{
    Q_ASSERT(AppMessaging::isMainThread());
    // Setting an equal state is silent, so callers may write values without testing whether they
    // differ.
    if (state == state_)
        return;
    state_ = std::move(state);
    Q_EMIT stateChanged();
}

// Visits group by group in the order of allGitResourceGroups, and in snapshot order within a
// group. For x in group 2, y in group 1 and z in group 2 the calls are y, x, z. The collapsed
// groups are one set shared by all repositories. The callback must not change the state, because
// the snapshot being walked usually lives in it.
template <typename Add>
void GitPanelStore::forEachVisible(const GitStatusSnapshot& snapshot, Add&& add) const
{
    for (GitResourceGroup group : GitDomain::allGitResourceGroups) {
        if (state_.collapsedGroups.contains(group))
            continue;
        for (const GitChangedResource& resource : snapshot.resources) {
            if (resource.group == group)
                add(resource);
        }
    }
}

QList<GitChangedResource> GitPanelStore::visibleResources(const std::optional<GitStatusSnapshot>& snapshot) const
{
    QList<GitChangedResource> visible;
    if (!snapshot)
        return visible;
    visible.reserve(snapshot->resources.size());
    forEachVisible(*snapshot, [&](const GitChangedResource& resource) { visible.append(resource); });
    return visible;
}

// The workspace snapshot takes precedence; the single snapshot is used only without one, and its
// rows then carry no repository id. Code that compares rows with the selection relies on this.
QList<GitPanelResourceRow> GitPanelStore::visibleResources() const
{
    QList<GitPanelResourceRow> rows;
    if (!state_.workspaceSnapshot) {
        if (state_.snapshot) {
            rows.reserve(state_.snapshot->resources.size());
            forEachVisible(*state_.snapshot, [&](const GitChangedResource& resource) { rows.append({ std::nullopt, resource }); });
        }
        return rows;
    }
    const QList<GitDomain::GitRepositorySection>& sections = state_.workspaceSnapshot->sections;
    qsizetype count = 0;
    for (const GitDomain::GitRepositorySection& section : sections)
        count += section.snapshot.resources.size();
    // An upper limit that also counts collapsed entries, so appending does not reallocate.
    rows.reserve(count);
    for (const GitDomain::GitRepositorySection& section : sections) {
        // A collapsed repository hides all its rows, whatever its groups are set to.
        if (state_.collapsedRepositoryIDs.contains(section.id))
            continue;
        forEachVisible(section.snapshot, [&](const GitChangedResource& resource) { rows.append({ section.id, resource }); });
    }
    return rows;
}

// Tells where a resource belongs, or nothing if that is unknown. A repository given with the row
// is taken as it is. Otherwise the sections are searched in order and the first match wins: with
// the same id in A and B the answer is A, so callers that know the row should pass its repository.
GitPanelStore::Repository GitPanelStore::resourceRepository(const GitChangedResource& resource, const Repository& row) const
{
    if (row || !state_.workspaceSnapshot)
        return row;
    const QString id = resource.id();
    for (const GitDomain::GitRepositorySection& section : state_.workspaceSnapshot->sections) {
        if (findResource(section.snapshot.resources, id))
            return section.id;
    }
    return std::nullopt;
}

// Tells where a command should go: the resource's own repository, else the selected one. It can
// still be empty, and sendScoped then sends the command without a repository.
GitPanelStore::Repository GitPanelStore::repositoryID(const GitChangedResource& resource, const Repository& row) const
{
    if (Repository repository = resourceRepository(resource, row))
        return repository;
    return state_.selectedRepositoryID;
}

// The pointer leads into the state's workspace snapshot and must not be kept across a change of
// it.
const GitDomain::GitRepositorySection* GitPanelStore::section(const GitRepositoryID& id) const
{
    if (!state_.workspaceSnapshot)
        return nullptr;
    const QList<GitDomain::GitRepositorySection>& sections = state_.workspaceSnapshot->sections;
    const auto found = std::find_if(sections.cbegin(), sections.cend(), [&](const GitDomain::GitRepositorySection& s) { return s.id == id; });
    return found == sections.cend() ? nullptr : &*found;
}

// A repository without a draft gives an empty string, so switching to it empties the message
// field.
QString GitPanelStore::commitMessage(const GitRepositoryID& id) const { return state_.commitMessagesByRepository.value(id); }

void GitPanelStore::workIn(const Repository& repository)
{
    // Stopping when the repository is already selected matters: going on would replace the current
    // message with the stored draft.
    if (!repository || !state_.workspaceSnapshot || state_.selectedRepositoryID == repository)
        return;
    change([&](GitPanelState& s) {
        s.selectedRepositoryID = *repository;
        s.commitMessage = commitMessage(*repository);
    });
}

// Leaves isBusy alone; callers that want the panel busy set it before calling.
void GitPanelStore::sendScoped(const Repository& repository, GitCommand command)
{
    // A new action: the last failure has been seen and is no longer what the panel shows.
    change([](GitPanelState& s) { s.failure.reset(); });
    if (repository)
        commandBus_->send(WorkspacePanelCommand::GitRepository { *repository, std::move(command) });
    else
        commandBus_->send(WorkspacePanelCommand::Git { std::move(command) });
}

// For commands that name no repository. The busy state is published before sending, so an answer
// that arrives during send can clear it without being overwritten afterwards.
void GitPanelStore::sendGit(GitCommand command, const QString& status)
{
    change([&](GitPanelState& s) {
        s.isBusy = true;
        s.statusMessage = status;
        s.failure.reset();
    });
    commandBus_->send(WorkspacePanelCommand::Git { std::move(command) });
}

void GitPanelStore::refresh() { sendGit(GitCommand::Refresh {}, QStringLiteral("Refreshing...")); }
void GitPanelStore::sync() { sendGit(GitCommand::Sync {}, QStringLiteral("Syncing...")); }
void GitPanelStore::fetch() { sendGit(GitCommand::Fetch {}, QStringLiteral("Fetching...")); }
void GitPanelStore::pull() { sendGit(GitCommand::Pull {}, QStringLiteral("Pulling...")); }
void GitPanelStore::push() { sendGit(GitCommand::Push {}, QStringLiteral("Pushing...")); }
void GitPanelStore::stashChanges() { sendGit(GitCommand::StashPush { std::nullopt, true }, QStringLiteral("Stashing changes...")); }
void GitPanelStore::applyStash() { sendGit(GitCommand::StashPop { std::nullopt }, QStringLiteral("Applying stash...")); }

// The shared path of staging, unstaging and discarding. The first resource decides the repository
// for the whole list, so all of them must come from the same one. The callback wraps the collected
// paths in the wanted command.
void GitPanelStore::sendForResources(const QList<GitChangedResource>& resources, const Repository& row, const QString& status,
    const std::function<GitCommand(QStringList)>& command)
{
    // Needed before constFirst(), which requires a list with at least one entry.
    if (resources.isEmpty())
        return;
    const Repository repository = repositoryID(resources.constFirst(), row);
    // Given only the resource's own repository: if none is found, the command goes to the one
    // already selected and there is nothing to switch.
    workIn(resourceRepository(resources.constFirst(), row));
    change([&](GitPanelState& s) {
        s.isBusy = true;
        s.statusMessage = status;
    });
    sendScoped(repository, command(paths(resources)));
}

void GitPanelStore::stage(const GitChangedResource& resource, const Repository& row)
{
    sendForResources({ resource }, row, QStringLiteral("Staging %1...").arg(resource.path), [](QStringList p) { return GitCommand::Stage { p }; });
}

void GitPanelStore::unstage(const GitChangedResource& resource, const Repository& row)
{
    sendForResources({ resource }, row, QStringLiteral("Unstaging %1...").arg(resource.path), [](QStringList p) { return GitCommand::Unstage { p }; });
}

void GitPanelStore::discard(const GitChangedResource& resource, const Repository& row)
{
    sendForResources({ resource }, row, QStringLiteral("Rolling back %1...").arg(resource.path), [](QStringList p) { return GitCommand::Discard { p }; });
}

void GitPanelStore::stageResources(const QList<GitChangedResource>& resources, const Repository& row)
{
    sendForResources(resources, row, QStringLiteral("Staging %1 files...").arg(resources.size()), [](QStringList p) { return GitCommand::Stage { p }; });
}

void GitPanelStore::unstageResources(const QList<GitChangedResource>& resources, const Repository& row)
{
    sendForResources(resources, row, QStringLiteral("Unstaging %1 files...").arg(resources.size()), [](QStringList p) { return GitCommand::Unstage { p }; });
}

void GitPanelStore::commit()
{
    const Repository& repository = state_.selectedRepositoryID;
    // The end iterator stands for "no draft" when no repository is selected. What counts is
    // whether an entry exists, not its text: an empty draft is used as it is and does not fall
    // back to commitMessage.
    const auto entry = repository ? state_.commitMessagesByRepository.constFind(*repository) : state_.commitMessagesByRepository.cend();
    // Copied out here because the entry points into the state, which changes below. A message of
    // spaces and line breaks only becomes empty and is refused.
    const QString message = WorkspacePanelDomain::trimmingWhitespaceAndNewlines(
        entry != state_.commitMessagesByRepository.cend() ? *entry : state_.commitMessage);
    if (message.isEmpty()) {
        // Nothing is sent, so the panel is not marked busy; only the status text explains why.
        change([](GitPanelState& s) {
            s.statusMessage = QStringLiteral("Commit message is required");
            s.failure.reset();
        });
        return;
    }
    change([](GitPanelState& s) {
        s.isBusy = true;
        s.statusMessage = QStringLiteral("Committing...");
    });
    // The message is not cleared here, so the text is still there if the commit fails.
    sendScoped(repository, GitCommand::Commit { message, state_.isAmending });
}

void GitPanelStore::openDiff(const GitChangedResource& resource, const Repository& row)
{
    // Every group other than staged is shown with the unstaged scope.
    const GitDomain::GitDiffScope scope = resource.group == GitResourceGroup::staged ? GitDomain::GitDiffScope::staged(resource.path)
                                                                                     : GitDomain::GitDiffScope::unstaged(resource.path);
    workIn(resourceRepository(resource, row));
    change([&](GitPanelState& s) {
        s.selectedResourceID = resource.id();
        // Stores the resource's own repository without falling back to the selected one. The value
        // is later compared with the repository of the rows, which is empty for a single snapshot,
        // and a fallback id would match none of them.
        s.selectedResourceRepositoryID = resourceRepository(resource, row);
        s.selectedDiffScope = scope;
        s.statusMessage = QStringLiteral("Loading diff...");
    });
    sendScoped(repositoryID(resource, row), GitCommand::LoadDiff { scope });
}

void GitPanelStore::openAllChanges() { sendScoped(state_.selectedRepositoryID, GitCommand::LoadAllChanges { std::nullopt }); }

void GitPanelStore::revealInAllChanges(const GitChangedResource& resource, const Repository& row)
{
    workIn(resourceRepository(resource, row));
    change([&](GitPanelState& s) {
        s.selectedResourceID = resource.id();
        s.selectedResourceRepositoryID = resourceRepository(resource, row);
    });
    // The path singles out this resource, where openAllChanges passes none.
    sendScoped(repositoryID(resource, row), GitCommand::LoadAllChanges { resource.path });
}

void GitPanelStore::openFile(const GitChangedResource& resource, const Repository& row)
{
    workIn(resourceRepository(resource, row));
    change([&](GitPanelState& s) {
        s.selectedResourceID = resource.id();
        s.selectedResourceRepositoryID = resourceRepository(resource, row);
    });
    QString path = resource.path;
    const Repository repository = repositoryID(resource, row);
    // Resource paths are relative to their repository: root "/work/app" and "src/a.cpp" give
    // "/work/app/src/a.cpp". Without a known section or root the path is sent as it stands.
    if (const GitDomain::GitRepositorySection* found = repository ? section(*repository) : nullptr; found && found->snapshot.repository.rootURL)
        path = QDir(found->snapshot.repository.rootURL->toLocalFile()).filePath(resource.path);
    // Not a Git command, so it bypasses sendScoped and leaves a shown failure in place.
    commandBus_->send(WorkspacePanelCommand::OpenPath { path });
}

void GitPanelStore::moveSelection(int delta)
{
    // A local copy of the rows, so the target taken from it survives the state changes at the end.
    const QList<GitPanelResourceRow> rows = visibleResources();
    if (rows.isEmpty())
        return;
    // Both parts must match, or the same id in another repository could be taken for the selected
    // row.
    const auto selected = std::find_if(rows.cbegin(), rows.cend(), [&](const GitPanelResourceRow& row) {
        return row.repositoryID == state_.selectedResourceRepositoryID && state_.selectedResourceID && row.resource.hasID(*state_.selectedResourceID);
    });
    qsizetype current = selected - rows.cbegin();
    // With no visible selection the start lies just outside the list: for 5 rows, moving down goes
    // from -1 to 0 and moving up from 5 to 4.
    if (selected == rows.cend())
        current = delta > 0 ? -1 : rows.size();
    // The clamp stops at the ends without wrapping: from row 4 of 5, one more step down stays at
    // 4.
    const GitPanelResourceRow& target = rows.at(std::clamp<qsizetype>(current + delta, 0, rows.size() - 1));
    workIn(target.repositoryID);
    change([&](GitPanelState& s) {
        s.selectedResourceID = target.resource.id();
        s.selectedResourceRepositoryID = target.repositoryID;
    });
}

// Returns a copy, so callers can go on to change the state with it. Visible rows are searched
// first, then the unfiltered resources.
std::optional<GitPanelResourceRow> GitPanelStore::selectedResource() const
{
    if (!state_.selectedResourceID)
        return std::nullopt;
    const QString& id = *state_.selectedResourceID;
    const Repository& repository = state_.selectedResourceRepositoryID;
    for (const GitPanelResourceRow& row : visibleResources()) {
        if (row.repositoryID == repository && row.resource.hasID(id))
            return row;
    }
    // Hidden by a collapsed group or repository: its own repository's status still has it.
    const GitDomain::GitRepositorySection* owner = repository ? section(*repository) : nullptr;
    const QList<GitChangedResource>* resources = owner ? &owner->snapshot.resources : state_.snapshot ? &state_.snapshot->resources : nullptr;
    if (const GitChangedResource* found = resources ? findResource(*resources, id) : nullptr)
        return GitPanelResourceRow { repository, *found };
    // A new status does not clear the selected id, so an id can outlive its resource; callers then
    // do nothing.
    return std::nullopt;
}

void GitPanelStore::openSelectedResourceDiff()
{
    if (const std::optional<GitPanelResourceRow> selected = selectedResource())
        openDiff(selected->resource, selected->repositoryID);
}

void GitPanelStore::toggleStageSelectedResource()
{
    const std::optional<GitPanelResourceRow> selected = selectedResource();
    if (!selected)
        return;
    // Anything not staged gets staged, whichever group it is in.
    if (selected->resource.group == GitResourceGroup::staged)
        unstage(selected->resource, selected->repositoryID);
    else
        stage(selected->resource, selected->repositoryID);
}

void GitPanelStore::setSelectedGroupExpanded(bool expanded)
{
    // Collapsing hides the selected row itself, but selectedResource still finds it, so the same
    // selection can expand the group again.
    const std::optional<GitPanelResourceRow> selected = selectedResource();
    if (!selected)
        return;
    change([&](GitPanelState& s) {
        if (expanded)
            s.collapsedGroups.remove(selected->resource.group);
        else
            s.collapsedGroups.insert(selected->resource.group);
    });
}

void GitPanelStore::toggleGroupCollapsed(GitResourceGroup group)
{
    change([&](GitPanelState& s) {
        // remove() returns true if the group was in the set, which means it was collapsed and is
        // now open; otherwise it is added.
        if (!s.collapsedGroups.remove(group))
            s.collapsedGroups.insert(group);
    });
}

void GitPanelStore::toggleRepositoryCollapsed(const GitRepositoryID& id)
{
    change([&](GitPanelState& s) {
        if (!s.collapsedRepositoryIDs.remove(id))
            s.collapsedRepositoryIDs.insert(id);
    });
}

void GitPanelStore::selectRepository(const GitRepositoryID& id)
{
    // Unlike workIn this has no early exit: choosing the selected repository again reloads its
    // stored draft.
    change([&](GitPanelState& s) {
        s.selectedRepositoryID = id;
        s.commitMessage = commitMessage(id);
    });
}

void GitPanelStore::setCommitMessage(const QString& text)
{
    // The text goes to the field and to the selected repository's draft, because commit prefers
    // the draft. Without a selected repository commitMessage alone holds it.
    change([&](GitPanelState& s) {
        s.commitMessage = text;
        if (s.selectedRepositoryID)
            s.commitMessagesByRepository.insert(*s.selectedRepositoryID, text);
    });
}

void GitPanelStore::setCommitMessage(const QString& text, const GitRepositoryID& repository)
{
    // Repository, field and draft change together, so the text is not shown against another
    // repository.
    change([&](GitPanelState& s) {
        s.selectedRepositoryID = repository;
        s.commitMessage = text;
        s.commitMessagesByRepository.insert(repository, text);
    });
}

void GitPanelStore::setAmending(bool amending)
{
    change([&](GitPanelState& s) { s.isAmending = amending; });
}

void GitPanelStore::setWorkspaceSnapshot(const GitDomain::GitWorkspaceSnapshot& snapshot, const std::optional<QString>& statusMessage)
{
    // Points into the parameter, not the state, so it stays good through the changes below. Null
    // for a workspace without sections, which empties the single-repository fields.
    const GitDomain::GitRepositorySection* first = snapshot.sections.isEmpty() ? nullptr : &snapshot.sections.constFirst();
    change([&](GitPanelState& s) { s.workspaceSnapshot = snapshot; });
    change([&](GitPanelState& s) { s.snapshot = first ? std::optional(first->snapshot) : std::nullopt; });
    change([&](GitPanelState& s) { s.commits = first ? first->commits : QList<GitDomain::GitCommit> {}; });
    change([&](GitPanelState& s) { s.branches = first ? first->branches : QList<GitDomain::GitBranchNode> {}; });
    change([&](GitPanelState& s) { s.stashes = first ? first->stashes : QList<GitDomain::GitStashEntry> {}; });
    change([&](GitPanelState& s) {
        // section() reads the published state, so the new workspace snapshot has to be set by an
        // earlier change. A selected repository that still exists is kept; with B selected and new
        // sections A and C, the selection goes to A.
        if (!s.selectedRepositoryID || !section(*s.selectedRepositoryID))
            s.selectedRepositoryID = first ? std::optional(first->id) : std::nullopt;
    });
    change([](GitPanelState& s) { s.isBusy = false; });
    // An absent message clears the status text here, while showDiff keeps the current one.
    change([&](GitPanelState& s) { s.statusMessage = statusMessage; });
    change([&](GitPanelState& s) { s.unreadableRepositories = snapshot.unreadable; });
}

void GitPanelStore::showDiff(const GitDomain::GitDiffSnapshot& diff, const std::optional<GitDomain::GitDiffScope>& scope,
    const std::optional<QString>& statusMessage)
{
    change([&](GitPanelState& s) {
        s.selectedDiff = diff;
        // Taken over even when absent, so a diff without a scope clears the scope set by openDiff.
        s.selectedDiffScope = scope;
        s.isBusy = false;
        if (statusMessage)
            s.statusMessage = statusMessage;
    });
}

} // namespace WorkspacePanel
