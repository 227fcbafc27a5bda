#pragma once

#include <QByteArrayView>

namespace FileSystemInfrastructure {

// True when the folder is a checkout that git linked to a repository as one of its worktrees:
// its ".git" is a file whose "gitdir:" line names a folder under the repository's "worktrees".
// Such a folder is a workspace of its own, wherever it lies. A submodule's ".git" file names
// "modules" instead and is not one. Costs one attribute read, and one small read when ".git" is a
// file.
bool isLinkedWorktree(QByteArrayView folderPath);

} // namespace FileSystemInfrastructure
