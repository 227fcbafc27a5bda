#pragma once

#include "WorkspacePanel/Stores/GitPanelStoreInterface.h"
#include "WorkspacePanel/Stores/WorkspacePanelCommandBus.h"
#include "WorkspacePanelDomain/GitPanelResourceRow.h"
#include "WorkspacePanelDomain/GitPanelState.h"

#include <QObject>

#include <memory>

namespace WorkspacePanel {

using GitDomain::GitChangedResource;
using GitDomain::GitRepositoryID;
using WorkspacePanelDomain::GitPanelResourceRow;
using WorkspacePanelDomain::GitPanelState;

// The Source Control tab of one window. Each action sets the busy flag and status text it goes
// with, publishes, then sends its git command: for one repository (`gitRepository`) when it
// belongs to one, else as `git`. Refresh, sync, fetch, pull, push and the stash actions always go
// as `git`. The panel model runs git and answers with snapshots and diffs. Main thread only.
//
// Two repositories may list a changed file under the same "group:path" id, so an action on a
// file takes the repository of the section whose row it came from; without one (the
// one-repository layout) the first section listing the id, then the selected repository, stands in.
//
// The commit box follows the user: an action on a row of a repository's section (selecting,
// opening, staging, rolling back) makes that repository the one commits go to.
class GitPanelStore : public QObject, public Kavrello::GitPanelStoreInterface {
    Q_OBJECT
public:
    using Repository = std::optional<GitRepositoryID>;

    GitPanelStore(GitPanelState state, std::shared_ptr<WorkspacePanelCommandBus> commandBus, QObject* parent = nullptr);

    const GitPanelState& state() const { return state_; }
    void setState(GitPanelState state);
    WorkspacePanelCommandBus& commandBus() const { return *commandBus_; }

    // The resources of a status in list order (conflicts, staged, changes, untracked), without
    // collapsed groups.
    QList<GitChangedResource> visibleResources(const std::optional<GitDomain::GitStatusSnapshot>& snapshot) const;
    // The rows keys move over: each repository's, collapsed repositories left out.
    QList<GitPanelResourceRow> visibleResources() const;
    // The repository an action on the resource goes to (see the class comment).
    Repository repositoryID(const GitChangedResource& resource, const Repository& row = std::nullopt) const;
    const GitDomain::GitRepositorySection* section(const GitRepositoryID& id) const;
    QString commitMessage(const GitRepositoryID& id) const;

    // Busy, with a status text.
    void refresh();
    void sync();
    void fetch();
    void pull();
    void push();
    void stashChanges();
    void applyStash();
    void stage(const GitChangedResource& resource, const Repository& row = std::nullopt);
    void unstage(const GitChangedResource& resource, const Repository& row = std::nullopt);
    void discard(const GitChangedResource& resource, const Repository& row = std::nullopt);
    // To the repository of the first resource; nothing for none.
    void stageResources(const QList<GitChangedResource>& resources, const Repository& row = std::nullopt);
    void unstageResources(const QList<GitChangedResource>& resources, const Repository& row = std::nullopt);
    // The selected repository's message, trimmed; refused without one.
    void commit();

    // Diffs and files; these select the row.
    void openDiff(const GitChangedResource& resource, const Repository& row = std::nullopt);
    void openAllChanges();
    void revealInAllChanges(const GitChangedResource& resource, const Repository& row = std::nullopt);
    void openFile(const GitChangedResource& resource, const Repository& row = std::nullopt);

    // Keys and collapsing.
    void moveSelection(int delta) override;
    void openSelectedResourceDiff() override;
    void toggleStageSelectedResource();
    void setSelectedGroupExpanded(bool expanded) override;
    void toggleGroupCollapsed(GitDomain::GitResourceGroup group);
    void toggleRepositoryCollapsed(const GitRepositoryID& id);
    void selectRepository(const GitRepositoryID& id);

    void setCommitMessage(const QString& text);
    void setCommitMessage(const QString& text, const GitRepositoryID& repository);
    void setAmending(bool amending);

    // Results from the panel model. A snapshot is taken in field by field, one publish each.
    void setWorkspaceSnapshot(const GitDomain::GitWorkspaceSnapshot& snapshot, const std::optional<QString>& statusMessage);
    void showDiff(const GitDomain::GitDiffSnapshot& diff, const std::optional<GitDomain::GitDiffScope>& scope,
        const std::optional<QString>& statusMessage);

Q_SIGNALS:
    void stateChanged();

private:
    // The resource the selection names: among the visible rows, else in its repository's status.
    std::optional<GitPanelResourceRow> selectedResource() const;
    // Calls `add` with each resource of the status that is listed, in list order.
    template <typename Add>
    void forEachVisible(const GitDomain::GitStatusSnapshot& snapshot, Add&& add) const;
    Repository resourceRepository(const GitChangedResource& resource, const Repository& row) const;
    // The repository whose row the user touched becomes the selected one, its message current.
    void workIn(const Repository& repository);
    void sendGit(GitDomain::GitCommand command, const QString& status);
    void sendScoped(const Repository& repository, GitDomain::GitCommand command);
    void sendForResources(const QList<GitChangedResource>& resources, const Repository& row, const QString& status,
        const std::function<GitDomain::GitCommand(QStringList)>& command);
    template <typename Change>
    void change(Change&& change)
    {
        GitPanelState next = state_;
        change(next);
        setState(std::move(next));
    }

    GitPanelState state_;
    std::shared_ptr<WorkspacePanelCommandBus> commandBus_;
};

} // namespace WorkspacePanel
