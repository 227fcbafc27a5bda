#pragma once

#include <algorithm>

#include <QList>
#include <QString>

#include "GitDomain/GitBranchKind.h"

namespace GitDomain {

struct GitBranchNode;
// Lists of nodes compare through this rather than QList's own template, whose check for an
// element comparison fails on a type that holds a list of itself.
bool operator==(const QList<GitBranchNode>& a, const QList<GitBranchNode>& b);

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

inline bool operator==(const QList<GitBranchNode>& a, const QList<GitBranchNode>& b)
{
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin());
}

} // namespace GitDomain
