#pragma once

#include <QDateTime>
#include <QUrl>

#include "GitDomain/GitRepositoryWatchReason.h"

namespace GitDomain {

// One event of the repository monitor.
struct GitRepositoryWatchEvent {
    QUrl workspaceURL;
    GitRepositoryWatchReason reason = GitRepositoryWatchReason::initial;
    QDateTime observedAt;

    bool operator==(const GitRepositoryWatchEvent&) const = default;
};

} // namespace GitDomain
