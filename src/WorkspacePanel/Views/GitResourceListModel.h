#pragma once

#include "WorkspacePanel/Stores/GitPanelStore.h"
#include "WorkspacePanel/Views/WorkspacePanelListModel.h"

namespace WorkspacePanel {

// What a group's check boxes and its rows' last menu entry do.
enum class GitSectionMode {
    stage,
    unstage,
};

// One line of the source-control list: a repository's header (several repositories only), a
// group's header, or a changed file. Each carries the repository of its section, so what it does
// goes to that repository.
struct GitListRow {
    enum class Kind { repository, group, resource };

    Kind kind = Kind::resource;
    std::optional<GitRepositoryID> repositoryID;
    int sectionIndex = -1; // into the workspace snapshot's sections
    GitDomain::GitResourceGroup group = GitDomain::GitResourceGroup::changes;
    GitSectionMode mode = GitSectionMode::stage;
    GitChangedResource resource;            // a file's row
    QList<GitChangedResource> resources;    // a group's files

    bool operator==(const GitListRow&) const = default;
};

struct GitListRowTraits {
    static bool same(const GitListRow& a, const GitListRow& b)
    {
        return a.kind == b.kind && a.repositoryID == b.repositoryID && a.group == b.group
            && (a.kind != GitListRow::Kind::resource || a.resource.path == b.resource.path);
    }
    static bool equal(const GitListRow& a, const GitListRow& b) { return a == b; }
};

// The groups of one repository (Conflicts, Staged, Changes, Untracked, each only with files), or
// of each repository under its header; collapsed groups and repositories keep only their header.
class GitResourceListModel : public WorkspacePanelListModel<GitListRow, GitListRowTraits> {
    Q_OBJECT
public:
    explicit GitResourceListModel(const GitPanelStore& store, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    void update();
    // The row of the selected file, -1 when it has none (a collapsed group or repository).
    int selectedRow() const;
    bool isSelected(const GitListRow& row) const;

    static QString title(GitDomain::GitResourceGroup group);
    static QList<GitListRow> rows(const GitPanelState& state);

private:
    // What the lines follow: a change of selection, message or busy state leaves them as they are.
    struct Listed {
        std::optional<GitDomain::GitStatusSnapshot> snapshot;
        std::optional<GitDomain::GitWorkspaceSnapshot> workspaceSnapshot;
        QSet<GitDomain::GitResourceGroup> collapsedGroups;
        QSet<GitRepositoryID> collapsedRepositoryIDs;

        bool operator==(const Listed&) const = default;
    };

    const GitPanelStore& store_;
    std::optional<Listed> listed_;
};

} // namespace WorkspacePanel
