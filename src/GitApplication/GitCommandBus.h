#pragma once

#include <expected>
#include <memory>

#include <QFuture>

#include "GitApplication/GitCommandBusError.h"
#include "GitApplication/GitCommandResult.h"
#include "GitDomain/GitCommand.h"
#include "GitDomain/GitService.h"

namespace GitApplication {

using GitCommandOutcome = std::expected<GitCommandResult, GitCommandFailure>;

// Runs the source-control panel's commands on one git service: each command's operations one
// after another, the first failure ending it unchanged (what was done stays done); a command
// that changes the repository ends with a fresh status, stash commands with the stash list too.
// Calls run off the caller's thread and are not serialised against each other.
class GitCommandBus {
public:
    explicit GitCommandBus(std::shared_ptr<GitDomain::GitService> service);

    const std::shared_ptr<GitDomain::GitService>& service() const { return service_; }

    // A blank commit message fails with `emptyCommitMessage` before any git runs; otherwise the
    // message reaches the service as given.
    QFuture<GitCommandOutcome> execute(GitDomain::GitCommand command) const;

private:
    std::shared_ptr<GitDomain::GitService> service_;
};

} // namespace GitApplication
