#pragma once

#include <QString>
#include <QUrl>

namespace GitDomain {

// A repository git found under a workspace's folders but would not read (an index it cannot
// parse, a folder owned by another user): where it is and why, in git's words, which for a
// folder of another owner end with the safe.directory command git names.
struct GitUnreadableRepository {
    QUrl folder;
    QString reason;

    bool operator==(const GitUnreadableRepository&) const = default;
};

} // namespace GitDomain
