/*
 * Derives a session's folder and branch labels, taking declared work before what the checkout
 * tells.
 */
#include "Kavrello/Agents/AgentSession.h"

#include <QFileInfo>

namespace Kavrello {

namespace {

QString lastComponent(const QUrl& url)
{
    QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    // QFileInfo finds no file name in "/srv/app/", so trailing slashes go first; a lone "/" stays.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return QFileInfo(path).fileName();
}

} // namespace

QString AgentSession::folderName() const
{
    if (work)
        return lastComponent(work->repo);
    if (worktree && worktree->toplevel)
        return lastComponent(*worktree->toplevel);
    return lastComponent(cwd);
}

std::optional<QString> AgentSession::branchName() const
{
    // Work declared without a branch falls through to the worktree.
    if (work && !work->branch.isEmpty())
        return work->branch;
    if (worktree && worktree->isWorktree)
        return worktree->branch ? worktree->branch : worktree->repoName;
    return std::nullopt;
}

} // namespace Kavrello
