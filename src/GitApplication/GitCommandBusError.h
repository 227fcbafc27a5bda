#pragma once

#include <variant>

#include "GitDomain/GitError.h"

namespace GitApplication {

// Errors of the bus itself; only `emptyCommitMessage` is raised.
enum class GitCommandBusError { mutatingCommandNotImplemented, emptyCommitMessage };

// Why a command failed: the bus refused it, or a service operation failed (passed on unchanged).
struct GitCommandFailure {
    std::variant<GitCommandBusError, GitDomain::GitError> value;

    GitCommandFailure(GitCommandBusError error) : value(error) { }
    GitCommandFailure(GitDomain::GitError error) : value(std::move(error)) { }

    const GitCommandBusError* busError() const { return std::get_if<GitCommandBusError>(&value); }
    const GitDomain::GitError* gitError() const { return std::get_if<GitDomain::GitError>(&value); }

    bool operator==(const GitCommandFailure&) const = default;
};

} // namespace GitApplication
