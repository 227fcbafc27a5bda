#pragma once

#include <QList>
#include <QString>

#include "GitDomain/GitBranchKind.h"

namespace GitDomain {

// One node of the branch tree; `id` is unique among siblings only. Equality covers the subtree.
struct GitBranchNode {
    QString id;
    QString name;     // the last "/"-component of a leaf, a folder's own component
    QString fullName; // a leaf's full name; the current branch or "HEAD" for the HEAD node
    GitBranchKind kind = GitBranchKind::local;
    bool isCurrent = false;
    QList<GitBranchNode> children;

    bool operator==(const GitBranchNode&) const = default;
};

} // namespace GitDomain
