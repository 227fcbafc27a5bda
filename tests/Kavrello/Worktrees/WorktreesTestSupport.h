/*
 * Gives the tree tests a repository whose git calls can be counted, and lookups that turn the
 * resulting rows into something easy to compare.
 */
#pragma once

#include "GitTestSupport/FakeGh.h"
#include "GitTestSupport/QtPrinting.h"
#include "GitTestSupport/GitTestRepository.h"
#include "GitTestSupport/RecordingGit.h"
#include "Kavrello/Worktrees/WorktreesPanelStore.h"

#include <QDir>

namespace WorktreesTesting {

// A repository with git run through a recording wrapper and the fake `gh` on the path.
struct GitWorld {
    // Must stay ahead of the recorder, whose initialiser asks it for the sandbox path.
    GitTestSupport::GitTestRepository repository;
    GitTestSupport::RecordingGit recorder { repository.sandbox() };
    GitTestSupport::FakeGh gh;

    Kavrello::WorktreesPanelStore::GitAccess access(const QString& ghMode = "empty") const
    {
        return { { recorder.executable(), repository.environment() }, gh.options(ghMode) };
    }
    QString canonical(const QString& path) const { return QDir(path).canonicalPath(); }
};

// Rows are keyed by branch name alone, so with several repositories a later "main" would replace
// an earlier one.
inline QHash<QString, Kavrello::BranchNodeVM> byBranch(const QList<Kavrello::BranchNodeVM>& nodes)
{
    QHash<QString, Kavrello::BranchNodeVM> map;
    for (const Kavrello::BranchNodeVM& node : nodes)
        map.insert(node.branch, node);
    return map;
}

inline QStringList branchNames(const QList<Kavrello::BranchNodeVM>& nodes)
{
    QStringList names;
    for (const Kavrello::BranchNodeVM& node : nodes)
        names << node.branch;
    return names;
}

} // namespace WorktreesTesting
