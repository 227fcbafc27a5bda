/*
 * Bundles one repository's status, log, branch tree and stashes under its id, as plain values.
 */
#pragma once

#include <QList>

#include "GitDomain/GitBranchNode.h"
#include "GitDomain/GitCommit.h"
#include "GitDomain/GitRepositoryID.h"
#include "GitDomain/GitStashEntry.h"
#include "GitDomain/GitStatusSnapshot.h"

namespace GitDomain {

// One repository's block in a workspace's source-control view.
struct GitRepositorySection {
    GitRepositoryID id;
    GitStatusSnapshot snapshot;
    QList<GitCommit> commits;
    QList<GitBranchNode> branches;
    QList<GitStashEntry> stashes;

    // Compares the full contents, not just the id, down through the whole branch tree.
    bool operator==(const GitRepositorySection&) const = default;
};

} // namespace GitDomain
