#pragma once

#include <optional>

#include <QFuture>
#include <QString>
#include <QUrl>

#include "GitInfrastructure/LocalGitService.h"

namespace GitInfrastructure::GitRemoteWeb {

// The web page of a folder's repository, made from its "origin" remote; nothing when git fails,
// there is no origin or the remote has no web form. `options` as for `LocalGitService`.
QFuture<std::optional<QUrl>> remoteWebURL(const QUrl& folder, const LocalGitService::Options& options = {});

// The web page of one branch of that repository; the repository's page for a blank branch.
QFuture<std::optional<QUrl>> branchURL(const QUrl& folder, const QString& branch, const LocalGitService::Options& options = {});

// "https://", the host and the path of a remote in URL form (any scheme) or in the short
// "user@host:path" form, a trailing ".git" removed; user, password, port, query and fragment
// are dropped. Nothing for a remote without a host or without a path.
std::optional<QUrl> webURL(const QString& remote);

// The path that names a branch on the host's web pages: "/-/tree/" on GitLab, "/src/" on
// Bitbucket, "/tree/" elsewhere, then the branch percent-encoded for a URL path ("/" kept).
QString branchPath(const QString& host, const QString& branch);

// The branch page under a repository page; the repository page itself for a blank branch.
std::optional<QUrl> branchURLFromRepository(const QUrl& repository, const QString& branch);

} // namespace GitInfrastructure::GitRemoteWeb
