#pragma once

#include <algorithm>
#include <optional>

#include <QList>
#include <QString>

#include "GitDomain/GitBranchNode.h"
#include "GitDomain/GitCommit.h"
#include "GitDomain/GitDiffSnapshot.h"
#include "GitDomain/GitStashEntry.h"
#include "GitDomain/GitStatusSnapshot.h"

namespace GitApplication {

// What a command produced; fields a command does not fill stay empty or absent.
struct GitCommandResult {
    std::optional<GitDomain::GitStatusSnapshot> snapshot; // the status read after the command
    std::optional<GitDomain::GitDiffSnapshot> diff;
    QList<GitDomain::GitCommit> commits;
    QList<GitDomain::GitBranchNode> branches;
    QList<GitDomain::GitStashEntry> stashes;
    std::optional<QString> message; // a commit's short hash

    // Written out: QList's own comparison is unavailable for the self-nesting branch nodes.
    bool operator==(const GitCommandResult& other) const
    {
        return snapshot == other.snapshot && diff == other.diff && commits == other.commits
            && std::equal(branches.begin(), branches.end(), other.branches.begin(), other.branches.end())
            && stashes == other.stashes && message == other.message;
    }
};

} // namespace GitApplication
