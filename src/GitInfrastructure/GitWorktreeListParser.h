#pragma once

#include <QList>
#include <QStringView>

#include "GitDomain/GitWorktreeListing.h"

namespace GitInfrastructure::GitWorktreeListParser {

// Reads `git worktree list --porcelain`: one block per working tree, the main one first.
QList<GitDomain::GitWorktreeListing> parse(QStringView text);

} // namespace GitInfrastructure::GitWorktreeListParser
