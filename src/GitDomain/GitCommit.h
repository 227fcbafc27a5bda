#pragma once

#include <optional>

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace GitDomain {

// One commit of the log; its identity is `hash`.
struct GitCommit {
    QString hash;
    QStringList parents; // empty for a root commit
    QString authorName;
    QString authorEmail;
    std::optional<QDateTime> date; // committer time; always set for commits read from the log
    QString subject;
    QStringList refs; // one decoration item each, e.g. "HEAD -> main", "tag: 2.0"
    int filesChanged = 0;
    qint64 additions = 0;
    qint64 deletions = 0;

    const QString& id() const { return hash; }

    bool operator==(const GitCommit&) const = default;
};

} // namespace GitDomain
