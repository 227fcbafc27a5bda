#pragma once

#include <optional>

#include <QFuture>
#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include "GitInfrastructure/GitHubPR.h"

namespace GitInfrastructure::GitHubCLI {

struct Options {
    // The environment the tool is looked up in and runs with; by default the application's.
    std::optional<QProcessEnvironment> environment;
    double timeoutSeconds = 30;
};

// The GitHub command-line tool: the first executable "gh" on the search path, else
// /usr/local/bin/gh, else /usr/bin/gh; nothing when there is none.
std::optional<QUrl> executableURL(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The repository's open pull requests (at most 200) by head branch, the one listed later winning
// for a branch. Best effort: a missing tool, a failing run (not logged in, no GitHub remote, a
// folder that is gone, the time limit) or output that is not the expected JSON gives none.
QFuture<QHash<QString, GitHubPR>> openPullRequests(const QUrl& repository, const Options& options = {});

// The listing's JSON read strictly: every record needs all six keys with values of their types.
std::optional<QHash<QString, GitHubPR>> parsePullRequests(const QByteArray& json);

} // namespace GitInfrastructure::GitHubCLI
