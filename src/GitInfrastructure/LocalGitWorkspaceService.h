#pragma once

#include <memory>
#include <optional>

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include "GitDomain/GitRepositoryID.h"
#include "GitDomain/GitWorkspaceSnapshot.h"
#include "GitInfrastructure/LocalGitService.h"

namespace GitInfrastructure {

// The git repositories under a workspace's folders: each root and each of its immediate
// subfolders is probed with git, and every distinct repository found gets a section with its
// status, branches, 20 newest commits and stashes. Probes and sections all start at once and
// queue in the process runner, whose bound keeps a root with hundreds of subfolders from running
// out of descriptors. Nothing is kept between calls; every operation runs off the caller's thread
// and never fails: what cannot be read shrinks the result.
class LocalGitWorkspaceService {
public:
    explicit LocalGitWorkspaceService(const QList<QUrl>& workspaceURLs, LocalGitService::Options options = {});

    const QList<QUrl>& workspaceURLs() const { return workspaceURLs_; }

    // Every active repository's section, sorted by its folder in file-browser order, and the
    // repositories git refused to read, with its reason.
    QFuture<GitDomain::GitWorkspaceSnapshot> snapshot() const;
    // The repositories' top-level folders, sorted the same way, without sections.
    QFuture<QList<QUrl>> repositoryRoots() const;
    // A service for the repository whose section has that id, if there is one.
    QFuture<std::optional<std::shared_ptr<LocalGitService>>> service(const GitDomain::GitRepositoryID& id) const;

    // Subfolder names never probed.
    static const QSet<QString>& excludedDirectoryNames();
    // FNV-1a 64 of the path's UTF-8 bytes in lowercase hexadecimal: stable across runs and machines.
    static GitDomain::GitRepositoryID repositoryID(const QString& path);
    // The folder's path with "." and ".." components and repeated or trailing "/" removed,
    // lexically (links are not followed).
    static QString standardizedPath(const QUrl& url);
    // Standardized folders (lexically cleaned), each path once, in the given order.
    static QList<QUrl> uniqueStandardized(const QList<QUrl>& urls);
    // The folder's immediate subfolders that are real folders, not links, and not excluded.
    static QList<QUrl> childDirectories(const QUrl& folder);

private:
    QList<QUrl> candidateDirectories() const;
    // A repository's top level, with its refs when the probe listed them, or git's reason when it
    // refused the repository.
    struct ProbedRoot {
        QUrl root;
        std::optional<QString> refs;
        std::optional<QString> refusal;
    };
    // The repository a failed probe of `candidate` found and git refused; none when the folder
    // simply holds no repository or git could not run.
    static std::optional<ProbedRoot> refusal(const QUrl& candidate, const GitDomain::GitError& error);
    // Sorted by folder; `withRefs` has the probes list the refs too.
    QList<ProbedRoot> findRepositoryRoots(bool withRefs) const;
    GitDomain::GitWorkspaceSnapshot buildSnapshot() const;

    QList<QUrl> workspaceURLs_;
    LocalGitService::Options options_;
};

} // namespace GitInfrastructure
