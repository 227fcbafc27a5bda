#pragma once

#include <QString>

#include "GitDomain/GitChangeStatus.h"

namespace GitDomain {

// The git mark of one item of a file tree.
struct GitDecoration {
    QString badge;
    GitChangeStatus status = GitChangeStatus::modified;
    bool containsChanges = false;

    bool operator==(const GitDecoration&) const = default;
};

} // namespace GitDomain
