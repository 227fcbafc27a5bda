#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "GitDomain/GitBranchNode.h"

namespace GitInfrastructure::GitBranchTreeBuilder {

// The four roots of the branch tree: HEAD, then the Local, Remote and Tags folders, names
// nested under one folder node per "/"-component. A name starting "remotes/" is a remote
// branch, one starting "tags/" a tag, any other a local branch.
QList<GitDomain::GitBranchNode> build(const QStringList& refNames, const std::optional<QString>& currentBranch);

// The same tree from names already sorted into their groups (prefixes removed), so a local
// branch named "tags/x" stays local.
QList<GitDomain::GitBranchNode> build(const QStringList& localNames, const QStringList& remoteNames, const QStringList& tagNames,
                                      const std::optional<QString>& currentBranch);

} // namespace GitInfrastructure::GitBranchTreeBuilder
