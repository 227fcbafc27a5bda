#pragma once

#include <optional>

#include <QString>

#include "GitDomain/GitRawValue.h"

namespace GitDomain {

// Kind of an unmerged path, after git's two-letter codes (our side first, then theirs).
enum class GitConflictKind { bothModified, bothAdded, bothDeleted, addedByUs, addedByThem, deletedByUs, deletedByThem, unknown };

QString rawValue(GitConflictKind kind);
template <>
std::optional<GitConflictKind> fromRawValue<GitConflictKind>(QStringView raw);

} // namespace GitDomain
