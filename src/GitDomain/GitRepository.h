#pragma once

#include <optional>

#include <QString>
#include <QUrl>

#include "GitDomain/GitRepositoryState.h"

namespace GitDomain {

// Branch and HEAD summary of the repository a folder lies in.
struct GitRepository {
    QUrl workspaceURL;
    std::optional<QUrl> rootURL;
    std::optional<QString> currentBranch; // absent when HEAD is detached
    std::optional<QString> upstream;      // as git prints it, e.g. "origin/main"
    std::optional<QString> headCommit;
    int ahead = 0;
    int behind = 0;
    bool isDetached = false;
    GitRepositoryState state;

    bool operator==(const GitRepository&) const = default;
};

} // namespace GitDomain
