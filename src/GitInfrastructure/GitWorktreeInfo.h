#pragma once

#include <optional>

#include <QString>
#include <QUrl>

namespace GitInfrastructure {

// What a folder's checkout is: a linked worktree or the main one, on which branch, in which
// repository.
struct GitWorktreeInfo {
    bool isWorktree = false;
    std::optional<QString> branch;   // absent when detached
    std::optional<QString> repoName; // the top level's last component
    std::optional<QUrl> toplevel;

    bool operator==(const GitWorktreeInfo&) const = default;
};

} // namespace GitInfrastructure
