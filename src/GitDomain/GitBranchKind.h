#pragma once

#include <optional>

#include <QString>

#include "GitDomain/GitRawValue.h"

namespace GitDomain {

// Kind of a node of the branch tree; `folder` groups names that share a "/"-component.
enum class GitBranchKind { head, local, remote, tag, folder };

QString rawValue(GitBranchKind kind);
template <>
std::optional<GitBranchKind> fromRawValue<GitBranchKind>(QStringView raw);

} // namespace GitDomain
