#pragma once

#include <QByteArray>
#include <QFuture>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "GitDomain/GitError.h"

namespace GitInfrastructure {

// Runs git (or another command-line tool) to completion without a shell: in its own session
// with standard input from /dev/null, both output streams drained together under byte caps, a
// timeout, and at most eight runs at once (the platform's shared process runner). On a timeout
// or a cap the whole process group gets SIGTERM and, two seconds later, SIGKILL; every child is
// reaped. A non-zero exit status is an ordinary result: callers decide what it means.
class GitProcessRunner {
public:
    struct Output {
        QByteArray stdout;
        QByteArray stderr;
        // The exit code; 128 plus the signal number when a signal ended the process.
        int exitCode = 0;
        bool operator==(const Output&) const = default;
    };

    struct Request {
        QString executable;
        QStringList arguments;
        QString workingDirectory;
        // The run's whole environment, as given; `GitEnvironment::forGit` makes git's.
        QProcessEnvironment environment;
        double timeoutSeconds = 30;
        qsizetype maxOutputBytes = 20971520;
        qsizetype maxErrorBytes = 1048576;
    };

    // Queues the run; the future finishes with its output or why it failed: `GitProcessError`
    // with exit code -1 for a missing working folder, a timeout or a cap, `GitLaunchFailure`
    // when the program cannot start.
    static GitDomain::GitFuture<Output> run(Request request);
};

// The git program: /usr/local/bin/git when it is there and executable, else /usr/bin/git.
QUrl gitExecutableURL();

} // namespace GitInfrastructure
