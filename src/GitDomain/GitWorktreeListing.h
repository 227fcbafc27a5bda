#pragma once

#include <optional>

#include <QString>
#include <QUrl>

namespace GitDomain {

// One working tree of a repository as git's worktree list reports it.
struct GitWorktreeListing {
    QUrl path;
    std::optional<QString> head;
    std::optional<QString> branch; // without "refs/heads/"; absent when detached or bare
    bool isMain = false;
    bool isBare = false;
    bool isDetached = false;
    std::optional<QString> lockReason; // "locked" when git gives no reason

    // The folder's path, without the file scheme.
    QString id() const { return path.path(); }

    bool operator==(const GitWorktreeListing&) const = default;
};

} // namespace GitDomain
