#pragma once

#include <QString>

#include "GitDomain/GitConflictKind.h"

namespace GitDomain {

// Conflict details of one unmerged path.
struct GitConflict {
    QString path;
    GitConflictKind kind = GitConflictKind::unknown;
    QString indexStatus;       // the code's first letter
    QString workingTreeStatus; // the code's second letter

    bool operator==(const GitConflict&) const = default;
};

} // namespace GitDomain
