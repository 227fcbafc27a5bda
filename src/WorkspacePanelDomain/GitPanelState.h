#pragma once

#include "GitDomain/GitDiffScope.h"
#include "GitDomain/GitDiffSnapshot.h"
#include "GitDomain/GitResourceGroup.h"
#include "GitDomain/GitWorkspaceSnapshot.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace WorkspacePanelDomain {

// The Source Control tab.
struct GitPanelState {
    // A git action that failed, shown beside its repository until the next action starts.
    struct Failure {
        // The repository the action ran in; absent when none was known.
        std::optional<GitDomain::GitRepositoryID> repositoryID;
        // What failed ("Push failed").
        QString message;
        // Why, in git's own words, one line each; empty when git said nothing.
        QString reason;

        // The message and the reason's first line, for a line of its own.
        QString summary() const { return reason.isEmpty() ? message : message + QStringLiteral(": ") + reason.section(u'\n', 0, 0); }
        // The message, then the whole reason below it.
        QString fullText() const { return reason.isEmpty() ? message : message + u'\n' + reason; }

        bool operator==(const Failure&) const = default;
    };

    // One repository's status: the one shown without `workspaceSnapshot`, else its first section's.
    std::optional<GitDomain::GitStatusSnapshot> snapshot;
    // Every repository of the workspace; when present the panel lists its sections.
    std::optional<GitDomain::GitWorkspaceSnapshot> workspaceSnapshot;
    QList<GitDomain::GitCommit> commits;
    QList<GitDomain::GitBranchNode> branches;
    QList<GitDomain::GitStashEntry> stashes;
    // The repository whose commit box is current; commits and the all-changes view go to it.
    std::optional<GitDomain::GitRepositoryID> selectedRepositoryID;
    // The selected changed file: its "group:path" id, and the repository of the section whose row
    // was selected. Two repositories may list the same id; the pair names one row.
    std::optional<QString> selectedResourceID;
    std::optional<GitDomain::GitRepositoryID> selectedResourceRepositoryID;
    std::optional<GitDomain::GitDiffSnapshot> selectedDiff;
    std::optional<GitDomain::GitDiffScope> selectedDiffScope;
    QString commitMessage;
    QHash<GitDomain::GitRepositoryID, QString> commitMessagesByRepository;
    bool isAmending = false;
    bool isBusy = false;
    std::optional<QString> statusMessage;
    std::optional<Failure> failure;
    // Repositories of the last load that git would not read, with its reason; shown until a load
    // reads them.
    QList<GitDomain::GitUnreadableRepository> unreadableRepositories;
    QSet<GitDomain::GitResourceGroup> collapsedGroups;
    QSet<GitDomain::GitRepositoryID> collapsedRepositoryIDs;

    bool operator==(const GitPanelState&) const = default;
};

} // namespace WorkspacePanelDomain
