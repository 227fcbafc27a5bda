#pragma once

#include <expected>
#include <variant>

#include <QFuture>
#include <QString>

#include "GitDomain/GitLaunchFailure.h"
#include "GitDomain/GitProcessError.h"

namespace GitDomain {

// Why a git operation failed: the run failed or was refused, or the program could not start.
struct GitError {
    std::variant<GitProcessError, GitLaunchFailure> value;

    GitError(GitProcessError error) : value(std::move(error)) { }
    GitError(GitLaunchFailure failure) : value(std::move(failure)) { }

    const GitProcessError* processError() const { return std::get_if<GitProcessError>(&value); }
    const GitLaunchFailure* launchFailure() const { return std::get_if<GitLaunchFailure>(&value); }
    // A text for the user: git's own error text, or the launch failure's.
    QString message() const;
    // Why it failed, in git's own words: the last lines of its error text that say something
    // (progress, hints, blank lines and the remote's address left out), at most `maximumLines`,
    // one per line, trimmed, the first "fatal:" or "error:" line among them even when more follow
    // it. Never empty.
    QString reason(int maximumLines = 4) const;

    bool operator==(const GitError&) const = default;
};

template <typename T>
using GitResult = std::expected<T, GitError>;

template <typename T>
using GitFuture = QFuture<GitResult<T>>;

} // namespace GitDomain
